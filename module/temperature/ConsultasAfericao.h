#pragma once

#include <QStringList>

// The gauging screens' SQL texts, as lines ready for a query's SQL list. The texts
// live in resources beside this unit, written with every segment switched on.

QStringList ConsultaAfericoes(); // the gauging list (also the sheet and the single-record refresh)
QStringList ConsultaEmpresas();  // the companies the user may see, with their display names
QStringList ConsultaParametros(); // a company's six range bounds

// The statements that write a gauging back: each column from the parameter of its
// name; modify and delete find the row by the key as it was read (:old_…).
QStringList InsereAfericao();
QStringList AlteraAfericao();
QStringList ExcluiAfericao();
