#pragma once

#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
public:
    // Its caption is shown as written, never as markup: some captions are data.
    explicit TLabel(const QString &caption = {}, QWidget *parent = nullptr) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(caption);
    }
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
};
