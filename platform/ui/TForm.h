#pragma once

#include "TApplication.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

// A top-level window of the module. Its owner decides its lifetime: a widget
// owner makes it a window owned by that widget; any other owner frees it when the
// owner goes. Closing only hides it, or ends its modal display.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QObject *owner = nullptr);
    ~TForm() override;

    int ShowModal();          // waits until the form is closed; returns ModalResult
    void Show();
    void Close();             // hides; a modal display ends with mrCancel unless a result is set
    void Release() { deleteLater(); }

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result); // ends a modal display when not mrNone
    bool Modal() const { return loop_ != nullptr; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int modalResult_ = mrNone;
    QEventLoop *loop_ = nullptr;
};
