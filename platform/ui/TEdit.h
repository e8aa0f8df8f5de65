#pragma once

#include "TForm.h"

#include <QLineEdit>

// A plain one-line edit with the events the screens bind.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    QString Text() const { return text(); }
    void SetText(const QString &t) { setText(t); }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};
