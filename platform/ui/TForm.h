#pragma once

#include "TApplication.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>

using TNotifyEvent = std::function<void(QObject *Sender)>;
enum class TCloseAction { caNone, caHide, caFree };
// Action starts as caHide; caNone keeps the window open.
using TCloseEvent = std::function<void(QObject *Sender, TCloseAction &Action)>;
// Key is the typed character; a handler sets it to 0 to swallow the key.
using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

// A top-level window of the module. Its owner decides its lifetime: a widget
// owner makes it a window owned by that widget; any other owner frees it when
// the owner goes. Closing only hides it, or ends its modal display. Event
// handlers run through the application object's dispatch.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QObject *owner = nullptr);
    ~TForm() override;

    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TNotifyEvent OnActivate;
    TKeyPressEvent OnKeyPress;
    bool KeyPreview = false; // the form sees every key before the focused control

    int ShowModal(); // waits until the form is closed; returns ModalResult
    void Show();
    void Close(); // hides; a modal display ends with mrCancel unless a result is set
    void Release() { deleteLater(); }

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result); // ends a modal display when not mrNone
    bool Modal() const { return loop_ != nullptr; }

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    void SetClientSize(int width, int height) { resize(width, height); }

    QWidget *ActiveControl() const; // the focused control inside the form
    void SetActiveControl(QWidget *control);
    void SelectNext(); // focus to the next control in tab order

    // An owned component by name (controls and non-visual components alike).
    QObject *FindComponent(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool keyPress(QKeyEvent *event); // true when a handler swallowed the key
    int modalResult_ = mrNone;
    QEventLoop *loop_ = nullptr;
};
