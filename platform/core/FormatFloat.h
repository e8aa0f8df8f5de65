#pragma once

#include <QString>

// A number through a display format such as "0.0 Cº", "#,##0.00" or "Total:,0":
// '0' a digit always shown, '#' a digit shown when significant, '.' the decimal
// separator, ',' anywhere in the number switches thousands grouping on; text
// before and after the number, and anything quoted, is copied as written. Up to
// three sections separated by ';' give the positive, negative and zero forms; a
// negative value whose digits all round away prints without its sign. An empty
// format gives the number as a field shows it (as printf's "%.15g").
// Separators come from FormatSettings().
QString FormatFloat(const QString &format, double value);
