#include "TDBEdit.h"

#include "ScopeExit.h"

#include <QKeyEvent>
#include <utility>

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), link_(new TFieldDataLink(this))
{
    link_->ShowField = [this](TField *f) {
        // No more characters can be typed than the column holds, as the field says.
        constexpr int kNoLimit = 32767; // QLineEdit's own
        const int most = f && f->DataType() == TFieldType::ftString && f->Size > 0 ? f->Size : kNoLimit;
        if (most != maxLength()) // setting it lays the text out again, even when unchanged
            setMaxLength(most);
        const QString shown = f ? f->AsString() : QString();
        if (shown == text())
            return; // the caret stays where the user left it
        const QSignalBlocker quiet(this);
        setText(shown);
    };
    link_->WriteField = [this](TField *f) { f->SetAsString(text()); };
    connect(this, &QLineEdit::textEdited, this, [this] { link_->Modified(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            DispatchEvent(this, [this] { OnChange(this); });
    });
}

void TDBEdit::keyPressEvent(QKeyEvent *e)
{
    // A key that would change the text first puts the dataset in edit mode.
    const bool changes = !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete
                         || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    if (changes && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Escape
        && e->key() != Qt::Key_Tab) {
        bool allowed = false;
        DispatchEvent(this, [&] { allowed = link_->BeginEdit(); });
        if (!allowed)
            return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    entered_ = true;
    if (OnEnter)
        DispatchEvent(this, [this] { OnEnter(this); });
}

void TDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The focus only passed through here on its way back to a field that
    // refused its text: this field was never entered, so it is not left.
    if (!std::exchange(entered_, false))
        return;
    // Another window or a pop-up taking the focus does not move the user out of
    // the field: a text already refused waits there for the user.
    const bool leavesField = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (!leavesField && link_->IsRefused())
        return;
    bool written = false;
    DispatchEvent(this, [&] {
        // A text the field cannot take keeps the focus until it is mended,
        // all of it selected, and the field's exit handler does not run.
        ScopeExit keepFocus([&] {
            if (leavesField) {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            }
        });
        link_->Flush();
        keepFocus.Dismiss();
        written = true;
    });
    if (written && OnExit)
        DispatchEvent(this, [this] { OnExit(this); });
}
