/*
 * Builds menu items whose clicks run OnClick through DispatchEvent, and menus that pop up on
 * right-click of the widgets they are attached to. Items are also added to each attached widget,
 * so their shortcuts act in that widget's window.
 */
#include "TPopupMenu.h"

TMenuItem::TMenuItem(const QString &name, const QString &caption, const QKeySequence &shortcut, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    setShortcut(shortcut);
    // With WindowShortcut the shortcut fires whenever the attached widget's window is active, not
    // only while the menu is open.
    setShortcutContext(Qt::WindowShortcut);
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            DispatchEvent(this, [this] { OnClick(this); });
    });
}

void TMenuItem::Click()
{
    if (isEnabled() && OnClick)
        OnClick(this);
}

TMenuItem *TPopupMenu::AddItem(const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    auto *item = new TMenuItem(name, caption, shortcut, this);
    addAction(item);
    // An item added after the menu was attached acts there too.
    for (QWidget *widget : attached_)
        if (widget)
            widget->addAction(item);
    return item;
}

void TPopupMenu::AttachTo(QWidget *widget)
{
    // Copies only the actions that exist now; AddItem adds later items to every widget still in
    // attached_.
    widget->addActions(actions());
    attached_.append(widget);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in widget coordinates; mapToGlobal turns it into the screen point
    // popup needs.
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint &pos) { popup(widget->mapToGlobal(pos)); });
}
