#pragma once

#include "TForm.h"
#include "TSpeedButton.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <functional>

// Keyboard and event plumbing shared by the lookup and filter dialogs.

// A button clicked from code runs its handler even while disabled: only the
// mouse is kept off a disabled button.
inline void ClicaBotao(TSpeedButton *botao)
{
    if (botao->OnClick)
        botao->OnClick(botao);
}

// Enter as the shortcut of a control's own context menu. While the focus is in
// the control (or in a control inside it, for a panel), Enter runs the given
// action and no shortcut of the window fires: the control's menu comes before
// the form's, so Enter in a search box searches while Enter elsewhere accepts.
class TAtalhoEnter : public QObject {
public:
    TAtalhoEnter(QWidget *control, QObject *sender, std::function<void()> acao)
        : QObject(control), sender_(sender), acao_(std::move(acao))
    {
        vigia(control);
        for (QWidget *filho : control->findChildren<QWidget *>())
            vigia(filho);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (!enter || (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key stays with the control: no window shortcut
            return true;
        }
        DispatchEvent(sender_, acao_);
        return true;
    }

private:
    void vigia(QWidget *w)
    {
        if (w->focusPolicy() != Qt::NoFocus && !w->isWindow())
            w->installEventFilter(this);
    }

    QObject *sender_;
    std::function<void()> acao_;
};

// Key-down events of one control as a handler with the virtual key code (13 for
// Enter); a handler that sets the key to 0 swallows it.
class TTeclaAbaixo : public QObject {
public:
    TTeclaAbaixo(QWidget *control, std::function<void(int &)> handler) : QObject(control), handler_(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(event);
        int key = (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) ? 13 : tecla->key();
        bool engolida = false;
        DispatchEvent(watched, [&] {
            handler_(key);
            engolida = key == 0;
        });
        return engolida;
    }

private:
    std::function<void(int &)> handler_;
};

// Hands the events of the controls it watches to a function; the events go on
// to the controls unchanged.
class TObservaEventos : public QObject {
public:
    TObservaEventos(QObject *parent, std::function<void(QObject *, QEvent *)> handler)
        : QObject(parent), handler_(std::move(handler))
    {
    }
    void Observa(QWidget *control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        handler_(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> handler_;
};
