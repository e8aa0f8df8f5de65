/*
 * Turns grid cell values into the text and pictures a column shows. cxValuesEqual decides whether
 * two values match: two nulls are equal, two numbers are equal when close, and anything else is
 * compared as text. The image combo box properties use it to find the item for a value. From that
 * item they get the image index, the picture and the description.
 */
#include "TcxEditProperties.h"

#include "FormatSettings.h"
#include "TField.h"
#include "TImageList.h"

#include <QDateTime>
#include <cmath>

namespace {

// Reads a variant as a double. Numeric types convert directly; a string counts only when its
// trimmed text parses fully (" 2.5 " gives 2.5, "2a" fails). Any other type, booleans and dates
// included, is not a number.
bool asNumber(const QVariant &v, double &out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

bool cxValuesEqual(const QVariant &a, const QVariant &b)
{
    // An invalid or null variant counts as null, and a null equals only another null, never a
    // value such as 0.
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    double x = 0, y = 0;
    if (asNumber(a, x) && asNumber(b, y))
        return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x));
    // Mixed cases, such as a number against non-numeric text, fall back to comparing the text
    // forms.
    return a.toString() == b.toString();
}

QString TcxCustomEditProperties::DisplayText(const QVariant &value, const TField *field) const
{
    // With a field, the field's own formatting decides the text; without one, a null value shows
    // as empty.
    if (field)
        return field->TextOf(value);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QString TcxDateEditProperties::DisplayText(const QVariant &value, const TField *) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // A date-time value is cut to its date so the time never shows; a value that converts to no
    // valid date shows empty.
    const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
    return date.isValid() ? date.toString(FormatSettings().QtShortDateFormat()) : QString();
}

void TcxImageComboBoxProperties::AddItem(const QVariant &value, int imageIndex, const QString &description)
{
    Items.append({value, imageIndex, description});
}

const TcxImageComboBoxItem *TcxImageComboBoxProperties::ItemFor(const QVariant &value) const
{
    // A linear search where the first matching item wins when values repeat.
    for (const TcxImageComboBoxItem &item : Items)
        if (cxValuesEqual(item.Value, value))
            return &item;
    return nullptr;
}

int TcxImageComboBoxProperties::ImageIndexOf(const QVariant &value) const
{
    const TcxImageComboBoxItem *item = ItemFor(value);
    return item ? item->ImageIndex : -1;
}

QString TcxImageComboBoxProperties::DisplayText(const QVariant &value, const TField *) const
{
    const TcxImageComboBoxItem *item = ItemFor(value);
    // Text appears only when descriptions are on and an item matches; otherwise the cell has only
    // its picture.
    return item && ShowDescriptions ? item->Description : QString();
}

QImage TcxImageComboBoxProperties::ImageFor(const QVariant &value) const
{
    const int i = ImageIndexOf(value);
    // No image list, no matching item (index -1) or an index past the list's end all give a null
    // image.
    if (!Images || i < 0 || i >= Images->Count())
        return {};
    return Images->Images.at(i);
}
