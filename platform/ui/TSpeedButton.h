#pragma once

#include "TForm.h"

#include <QToolButton>

// The framework's tool-bar button: flat, picture above the caption, bold navy
// "MS Sans Serif" text, hint shown. Clicking runs OnClick through the application
// object; Click() does the same from code (a menu item clicking its button).
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    TNotifyEvent OnClick;
    void Click();

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    void SetHint(const QString &hint) { setToolTip(hint); }
    // Two glyph images: enabled and disabled.
    void SetGlyph(const QIcon &glyph) { setIcon(glyph); }
};
