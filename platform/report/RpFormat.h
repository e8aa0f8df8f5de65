#pragma once

#include <QDateTime>
#include <QString>

class TField;

// Display formats of report texts, in the notation the report designs use
// (numbers: FormatFloat).
namespace Rp {

// A date and time through a picture such as "dd/mm/yyyy hh:nn": d dd ddd dddd,
// m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz;
// anything quoted is copied.
QString FormatDateTime(const QString &format, const QDateTime &value);

// The text of a field's current value, through a display format when given.
QString FieldText(const TField *field, const QString &displayFormat);

} // namespace Rp
