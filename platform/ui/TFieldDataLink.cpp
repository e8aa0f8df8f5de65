/*
 * Keeps a control in step with one field. Data changes show the field again unless an edit is
 * pending or being written. State changes rebind the dataset's UpdateRecord signal, which flushes
 * a pending edit through WriteField. Modified, Flush and Reset set and clear the modified and
 * refused flags.
 */
#include "TFieldDataLink.h"

#include "ScopeExit.h"

TFieldDataLink::TFieldDataLink(QObject *control) : QObject(control) {}

void TFieldDataLink::SetDataSource(TDataSource *source)
{
    // Old connections are dropped first, so the control never follows two sources.
    disconnect(data_);
    disconnect(state_);
    disconnect(update_);
    source_ = source;
    if (source) {
        data_ = connect(source, &TDataSource::DataChange, this, [this] {
            if (!writing_ && !modified_)
                Reset();
        });
        state_ = connect(source, &TDataSource::StateChange, this, [this] {
            bindDataSet();
            // Back in browse mode, the pending edit is dropped, so Reset shows the stored value.
            if (source_ && source_->State() == TDataSetState::dsBrowse)
                modified_ = false;
            Reset();
        });
        bindDataSet();
    }
    Reset();
}

void TFieldDataLink::bindDataSet()
{
    disconnect(update_);
    if (source_ && source_->DataSet())
        update_ = connect(source_->DataSet(), &TDataSet::UpdateRecord, this, [this] { Flush(); });
}

TField *TFieldDataLink::Field() const
{
    if (!source_ || !source_->DataSet() || !source_->DataSet()->Active() || FieldName.isEmpty())
        return nullptr;
    return source_->DataSet()->FindField(FieldName);
}

bool TFieldDataLink::BeginEdit()
{
    // With no field, the change is refused, and the controls then drop the key.
    if (ReadOnly || !Field())
        return false;
    return source_->Edit();
}

void TFieldDataLink::Flush()
{
    if (!modified_ || !WriteField)
        return;
    TField *f = Field();
    if (!f)
        return;
    writing_ = true;
    // If WriteField throws, the edit stays pending and is marked refused, and the exception
    // reaches the caller.
    ScopeExit refused([this] { // the field did not take the text
        writing_ = false;
        refused_ = true;
    });
    WriteField(f);
    refused.Dismiss();
    writing_ = false;
    modified_ = false;
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    refused_ = false;
    if (ShowField)
        ShowField(Field());
}
