#pragma once

#include "TFieldDataLink.h"
#include "TForm.h"

#include <QLineEdit>

// A one-line edit bound to a field. Typing puts the dataset in edit mode; the
// text is written to the field when the control is left or the record posted.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    TFieldDataLink *DataLink() const { return link_; }
    void SetDataSource(TDataSource *s) { link_->SetDataSource(s); }
    void SetDataField(const QString &name)
    {
        link_->FieldName = name;
        link_->Reset();
    }
    TField *Field() const { return link_->Field(); }
    void SetReadOnly(bool readOnly)
    {
        link_->ReadOnly = readOnly;
        setReadOnly(readOnly);
    }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TFieldDataLink *link_;
    bool entered_ = false;
};
