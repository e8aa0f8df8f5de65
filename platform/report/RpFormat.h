#pragma once

#include <QDateTime>
#include <QString>

class TField;

// Display formats of report texts, in the notation the report designs use.
namespace Rp {

// A number through a picture such as "0.0 Cº" or "#,##0.00": '0' a digit always
// shown, '#' a digit shown when significant, '.' the decimal separator, ',' in
// the integer part thousands separators; text before and after the digits, and
// anything quoted, is copied. Up to three sections separated by ';' give the
// positive, negative and zero forms. Separators come from FormatSettings().
QString FormatFloat(const QString &format, double value);

// A date and time through a picture such as "dd/mm/yyyy hh:nn": d dd ddd dddd,
// m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz;
// anything quoted is copied.
QString FormatDateTime(const QString &format, const QDateTime &value);

// The text of a field's current value, through a display format when given.
QString FieldText(const TField *field, const QString &displayFormat);

} // namespace Rp
