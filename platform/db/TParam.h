#pragma once

#include "TDateTime.h"
#include "TFieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>
#include <memory>

// One named query parameter. Setting a value through an As... accessor also sets
// the type the value is sent with.
class TParam {
public:
    explicit TParam(const QString &name) : name_(name) {}

    const QString &Name() const { return name_; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType t) { dataType_ = t; }

    const QVariant &Value() const { return value_; }
    bool IsNull() const { return value_.isNull() || !value_.isValid(); }
    void Clear() { value_ = QVariant(); }

    void SetAsFloat(double v)
    {
        dataType_ = TFieldType::ftFloat;
        value_ = v;
    }
    void SetAsInteger(int v)
    {
        dataType_ = TFieldType::ftInteger;
        value_ = v;
    }
    void SetAsString(const QString &v)
    {
        dataType_ = TFieldType::ftString;
        value_ = v;
    }
    void SetAsDateTime(TDateTime v)
    {
        dataType_ = TFieldType::ftDateTime;
        value_ = v;
    }
    void SetAsBoolean(bool v)
    {
        dataType_ = TFieldType::ftBoolean;
        value_ = v;
    }
    void SetAsBlob(const QByteArray &v)
    {
        dataType_ = TFieldType::ftBlob;
        value_ = v;
    }
    // Keeps the declared type when there is one, else takes the variant's own.
    void SetValue(const QVariant &v);

    double AsFloat() const { return value_.toDouble(); }
    QString AsString() const { return value_.toString(); }

private:
    QString name_;
    TFieldType dataType_ = TFieldType::ftUnknown;
    QVariant value_;
};

// The parameter list of a query, rebuilt from the SQL text whenever it changes.
class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam &operator[](int i) { return *items_.at(i); }
    const TParam &operator[](int i) const { return *items_.at(i); }

    TParam *FindParam(const QString &name) const;
    TParam &ParamByName(const QString &name) const; // raises when absent

    // New list for these names; a parameter of the same name keeps its type and value.
    void Rebuild(const QStringList &names);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};
