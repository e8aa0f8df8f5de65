#pragma once

#include <QStringList>

// The gauging screens' SQL texts, as lines ready for a query's SQL list. The texts
// live in resources beside this unit, written with every segment switched on.

QStringList ConsultaAfericoes(); // the gauging list (also the sheet and the single-record refresh)
QStringList ConsultaEmpresas();  // the companies the user may see, with their display names
QStringList ConsultaParametros(); // a company's six range bounds

// The questions across gaugings. History and due list classify each row by the
// gauging list itself, put in narrowed to the row: set `ultima_placa` to 0 and
// switch the segment F_PLACA off.
QStringList ConsultaHistorico();       // :equipamento, :de, :ate (end excluded)
QStringList ConsultaVencimentos();     // :empresa

// The statements that write a gauging back: each column from the parameter of its
// name; modify and delete find the row by the key as it was read (:old_…).
QStringList InsereAfericao();
QStringList AlteraAfericao();
QStringList ExcluiAfericao();
