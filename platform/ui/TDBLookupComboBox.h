#pragma once

#include "TFieldDataLink.h"
#include "TForm.h"

#include <QComboBox>
#include <QVariant>

// Offers the records of a list source by their list field and stands for the
// chosen record's key: KeyValue, and the bound field when a data source is set.
// The list source's current record follows the record the box shows.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    void SetListSource(TDataSource *list);
    QString KeyField;
    QString ListField;
    void SetDataSource(TDataSource *s) { link_->SetDataSource(s); }
    void SetDataField(const QString &name)
    {
        link_->FieldName = name;
        link_->Reset();
    }

    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);
    TNotifyEvent OnClick; // a record was chosen

    void Reload(); // reads the list source's records again

private:
    void moveListTo(int index);
    TFieldDataLink *link_;
    QPointer<TDataSource> list_;
    bool loading_ = false;
};
