/*
 * SetValue infers a parameter's type from the variant it gets, but only while no type has been set
 * yet. TParams looks parameters up by name without regard to case. Rebuild carries type and value
 * across when the SQL text changes.
 */
#include "TParam.h"
#include "EDatabaseError.h"

void TParam::SetValue(const QVariant &v)
{
    value_ = v;
    // A null value leaves the type unknown, so a later value can still set it.
    if (dataType_ != TFieldType::ftUnknown || v.isNull())
        return;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // 64-bit integers are typed as float, not as integer.
        dataType_ = TFieldType::ftFloat;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        dataType_ = TFieldType::ftInteger;
        break;
    case QMetaType::Bool:
        dataType_ = TFieldType::ftBoolean;
        break;
    case QMetaType::QByteArray:
        dataType_ = TFieldType::ftBlob;
        break;
    case QMetaType::QDateTime:
        dataType_ = TFieldType::ftDateTime;
        // Dates are stored as TDateTime numbers, the same form that SetAsDateTime stores.
        value_ = DateTimeUtil::fromQDateTime(v.toDateTime());
        break;
    default:
        dataType_ = TFieldType::ftString;
        break;
    }
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : items_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

void TParams::Rebuild(const QStringList &names)
{
    std::vector<std::unique_ptr<TParam>> fresh;
    for (const QString &n : names) {
        auto p = std::make_unique<TParam>(n);
        // The lookup still searches the old list, since items_ is replaced only after the loop.
        if (TParam *old = FindParam(n)) {
            // The type is copied first so that SetValue keeps it instead of inferring a new one.
            p->SetDataType(old->DataType());
            p->SetValue(old->Value());
        }
        fresh.push_back(std::move(p));
    }
    items_ = std::move(fresh);
}
