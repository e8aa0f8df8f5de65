#include "TForm.h"

#include <QCloseEvent>

TForm::TForm(QObject *owner) : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto *w = qobject_cast<QWidget *>(owner))
        setParent(w, Qt::Window);
    else if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
}

TForm::~TForm()
{
    if (loop_)
        loop_->quit();
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    QPointer<TForm> alive(this);
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return mrCancel;
    loop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Close() { close(); }

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && loop_)
        loop_->quit();
}

void TForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (loop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        loop_->quit();
    }
}
