#pragma once

#include "TDateTime.h"
#include "TFieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class TDataSet;

// A column of a dataset. Reads and writes go to the dataset's current record (or
// its edit buffer while editing or inserting).
class TField {
public:
    TField(TDataSet *dataSet, int index, const QString &name, TFieldType type);

    TDataSet *DataSet() const { return dataSet_; }
    int Index() const { return index_; }
    const QString &FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    bool IsBlob() const { return type_ == TFieldType::ftBlob; }

    QString DisplayLabel;
    QString DisplayFormat;
    bool Visible = true;
    int Size = 0; // characters a text column holds; 0: no limit known

    QVariant Value() const;    // dates as QDateTime; null as an invalid QVariant
    QVariant OldValue() const; // the value as read from the database
    QVariant NewValue() const { return Value(); }
    bool IsNull() const;

    QString AsString() const;
    double AsFloat() const;
    int AsInteger() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

    void SetValue(const QVariant &v);
    void SetAsString(const QString &v);
    void SetAsFloat(double v);
    void SetAsInteger(int v) { SetAsFloat(v); }
    void SetAsDateTime(TDateTime v);
    void SetAsBytes(const QByteArray &v) { SetValue(v); }
    void Clear() { SetValue(QVariant()); }

    // Blob content changed in the current edit.
    bool Modified() const;

    // Text form of a value of this field's type, as shown and compared.
    QString TextOf(const QVariant &v) const;

private:
    QVariant coerce(const QVariant &v) const;

    TDataSet *dataSet_;
    int index_;
    QString name_;
    TFieldType type_;
};
