/*
 * Binds the check box to a field through a TFieldDataLink. The field's exact text selects the
 * check state, and a user click writes ValueChecked or ValueUnchecked to the field at once.
 */
#include "TDBCheckBox.h"

#include "TApplication.h"

TDBCheckBox::TDBCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), link_(new TFieldDataLink(this))
{
    link_->ShowField = [this](TField *f) {
        const QSignalBlocker quiet(this);
        setChecked(f && f->AsString() == ValueChecked);
    };
    link_->WriteField = [this](TField *f) { f->SetAsString(isChecked() ? ValueChecked : ValueUnchecked); };
}

void TDBCheckBox::nextCheckState()
{
    DispatchEvent(this, [this] {
        // A refused edit leaves the check state unchanged.
        if (!link_->BeginEdit())
            return;
        QCheckBox::nextCheckState();
        link_->Modified();
        link_->Flush();
    });
}
