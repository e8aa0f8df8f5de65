/*
 * A field reads and writes one column of its dataset through the column index, so it holds no
 * value of its own. Value and OldValue fetch the dataset's current and original values. SetValue
 * passes each value through coerce before handing it to the dataset, so stored values always take
 * the field type's variant form. The As... readers and TextOf convert that stored form back,
 * reading number and date text through the format settings.
 */
#include "TField.h"

#include "EDatabaseError.h"
#include "FormatFloat.h"
#include "FormatSettings.h"
#include "TDataSet.h"

#include <cmath>

TField::TField(TDataSet *dataSet, int index, const QString &name, TFieldType type)
    : DisplayLabel(name), dataSet_(dataSet), index_(index), name_(name), type_(type)
{
}

QVariant TField::Value() const { return dataSet_->CurrentValue(index_); }

QVariant TField::OldValue() const { return dataSet_->OriginalValue(index_); }

bool TField::IsNull() const
{
    const QVariant v = Value();
    // Both an invalid variant and a null one count as null, matching the checks in TextOf and
    // coerce.
    return !v.isValid() || v.isNull();
}

QString TField::TextOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const TFormatSettings &fs = FormatSettings();
    switch (type_) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger: {
        // Integer columns take the same float formatting as float columns, because coerce stores
        // both as double.
        return FormatFloat(QString(), v.toDouble());
    }
    case TFieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        QString s = dt.date().toString(fs.QtShortDateFormat());
        // A time of exactly midnight is left out: a value at 00:00:00 shows only the date, while
        // 14:30:05 adds " 14:30:05" after it.
        if (dt.time() != QTime(0, 0))
            s += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return s;
    }
    case TFieldType::ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftBlob:
        // Each byte of the blob becomes one character, with no decoding.
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

QString TField::AsString() const { return TextOf(Value()); }

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (type_ == TFieldType::ftDateTime && v.isValid())
        return DateTimeUtil::fromQDateTime(v.toDateTime());
    if (type_ == TFieldType::ftString && v.isValid()) {
        bool ok = false;
        QString s = v.toString().trimmed();
        // The locale's decimal separator is swapped for a point before parsing: with ',' as
        // separator, "1,5" reads as 1.5. A blank text fails to parse and raises here.
        s.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
        const double d = s.toDouble(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
        return d;
    }
    // Other types convert directly; a null value gives 0.
    return v.toDouble();
}

int TField::AsInteger() const
{
    const double d = AsFloat();
    // Rounds half away from zero: 2.5 becomes 3.0 and gives 3, while -2.5 becomes -3.0 and gives
    // -3.
    return int(d < 0 ? d - 0.5 : d + 0.5);
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QDateTime)
        return DateTimeUtil::fromQDateTime(v.toDateTime());
    // A value that is not a QDateTime is taken to be a TDateTime number already.
    return v.toDouble();
}

bool TField::AsBoolean() const { return Value().toBool(); }

QByteArray TField::AsBytes() const { return Value().toByteArray(); }

bool TField::Modified() const { return dataSet_->BlobModified(index_); }

QVariant TField::coerce(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type_) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
        if (v.typeId() == QMetaType::QString) {
            // Unlike AsFloat, a blank text clears a numeric field instead of raising.
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            QString s = v.toString().trimmed();
            s.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok)
                throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.toString()));
            // Integer fields are stored as double too, so TextOf and AsFloat treat both the same.
            return d;
        }
        return v.toDouble();
    case TFieldType::ftDateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            // Only a date in the short date format is accepted; the time is set to midnight.
            const QDate d = QDate::fromString(v.toString().trimmed(), FormatSettings().QtShortDateFormat());
            if (!d.isValid())
                throw EDatabaseError(QStringLiteral("'%1' não é uma data válida").arg(v.toString()));
            return QDateTime(d, QTime(0, 0));
        }
        // Any other variant is read as a TDateTime number.
        return DateTimeUtil::toQDateTime(v.toDouble());
    case TFieldType::ftBoolean:
        return v.toBool();
    case TFieldType::ftBlob:
        return v.toByteArray();
    default:
        return v.toString();
    }
}

void TField::SetValue(const QVariant &v) { dataSet_->SetFieldValue(index_, coerce(v)); }

void TField::SetAsString(const QString &v) { SetValue(v); }

void TField::SetAsFloat(double v) { SetValue(v); }

// The QDateTime passes through coerce unchanged, since it already has the date type.
void TField::SetAsDateTime(TDateTime v) { SetValue(DateTimeUtil::toQDateTime(v)); }
