#include "TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QWindow>
#include <QKeyEvent>

TForm::TForm(QObject *owner) : QWidget(nullptr)
{
    // Closing a module window never ends the host's event loop.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (auto *w = qobject_cast<QWidget *>(owner))
        setParent(w, Qt::Window);
    else if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    qApp->installEventFilter(this);
}

TForm::~TForm()
{
    if (loop_)
        loop_->quit();
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    QEventLoop loop;
    loop_ = &loop;
    QPointer<TForm> alive(this);
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!alive)
        return mrCancel;
    raise(); // a form shown before comes back in front of the windows opened since
    activateWindow();
    // The show handlers may already have closed the form or set its result.
    if (isVisible() && modalResult_ == mrNone)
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

QWidget *TForm::ActiveControl() const
{
    QWidget *focus = QApplication::focusWidget();
    return (focus && focus->window() == this) ? focus : nullptr;
}

void TForm::SetActiveControl(QWidget *control)
{
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

void TForm::SelectNext() { focusNextPrevChild(true); }

QObject *TForm::FindComponent(const QString &name) const { return findChild<QObject *>(name); }

void TForm::closeEvent(QCloseEvent *event)
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        // A handler that fails keeps the window open; its error is shown.
        bool failed = true;
        DispatchEvent(this, [&] {
            OnClose(this, action);
            failed = false;
        });
        if (failed)
            action = TCloseAction::caNone;
    }
    if (action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
    if (action == TCloseAction::caFree)
        deleteLater();
    if (loop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        loop_->quit();
    }
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (OnShow && !event->spontaneous())
        DispatchEvent(this, [this] { OnShow(this); });
}

bool TForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && OnActivate)
        DispatchEvent(this, [this] { OnActivate(this); });
    return QWidget::event(event);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!KeyPreview || !OnKeyPress || event->type() != QEvent::KeyPress)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != this || !target->hasFocus())
        return false;
    return keyPress(static_cast<QKeyEvent *>(event));
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10, which no control took, opens the focused control's context
    // menu, as the Menu key does: keyboards without that key have this one.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && windowHandle()) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QCoreApplication::sendEvent(windowHandle(), &menu);
        return;
    }
    // Without key preview the form sees only the keys its controls left alone.
    if (!KeyPreview && OnKeyPress && keyPress(event))
        return;
    QWidget::keyPressEvent(event);
}

bool TForm::keyPress(QKeyEvent *key)
{
    QChar ch;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        ch = QChar(13);
    else if (key->key() == Qt::Key_Escape)
        ch = QChar(27);
    else if (!key->text().isEmpty())
        ch = key->text().at(0);
    else
        return false;
    DispatchEvent(this, [&] { OnKeyPress(this, ch); });
    return ch.isNull();
}
