/*
 * Binds a plain-text editor to a field. Every text change marks the link modified, and keys that
 * type or delete first ask the link for edit mode. Leaving the editor writes the pending text and
 * then runs OnExit.
 */
#include "TDBMemo.h"

#include <QKeyEvent>

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent), link_(new TFieldDataLink(this))
{
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    link_->ShowField = [this](TField *f) {
        // Every change of the record reaches every control: relaying out an
        // unchanged text would cost more than the change itself.
        const QString text = f ? f->AsString() : QString();
        if (text == toPlainText())
            return;
        const QSignalBlocker quiet(this);
        setPlainText(text);
    };
    link_->WriteField = [this](TField *f) { f->SetAsString(toPlainText()); };
    // ShowField blocks signals, so only the user's changes, not a shown record, mark the link
    // modified.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { link_->Modified(); });
}

void TDBMemo::keyPressEvent(QKeyEvent *e)
{
    if (!e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        bool allowed = false;
        DispatchEvent(this, [&] { allowed = link_->BeginEdit(); });
        if (!allowed)
            return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    // A failed write is reported by DispatchEvent, and OnExit still runs after it.
    DispatchEvent(this, [this] { link_->Flush(); });
    if (OnExit)
        DispatchEvent(this, [this] { OnExit(this); });
}
