#pragma once

#include "TForm.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

// A context-menu item; its shortcut acts anywhere on the window the menu is
// attached to.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(const QString &name, const QString &caption, const QKeySequence &shortcut, QObject *parent);
    TNotifyEvent OnClick;
    void Click();
};

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr) : QMenu(parent) {}

    TMenuItem *AddItem(const QString &name, const QString &caption, const QKeySequence &shortcut = {});
    // Shows the menu on right-click of the widget and lets its shortcuts act
    // anywhere in its window, those of items added later included.
    void AttachTo(QWidget *widget);

private:
    QList<QPointer<QWidget>> attached_;
};
