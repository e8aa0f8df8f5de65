/*
 * Forwards text changes, focus entry and focus exit to OnChange, OnEnter and OnExit, each run
 * through DispatchEvent.
 */
#include "TEdit.h"

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            DispatchEvent(this, [this] { OnChange(this); });
    });
}

void TEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (OnEnter)
        DispatchEvent(this, [this] { OnEnter(this); });
}

void TEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (OnExit)
        DispatchEvent(this, [this] { OnExit(this); });
}
