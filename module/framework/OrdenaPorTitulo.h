#pragma once

#include <QString>

class TQuery;

// Title-click sorting of a list query through its section markers: drops the
// last "/* Clausula ORDER BY */" line (one on the first line does not count) and
// everything after it, adds "/* Clausula WHERE */" when needed, then the ORDER BY
// marker and the given ORDER BY line, and reopens the query under the SQL-wait
// cursor. The WHERE marker is added when the text has none (list forms) or,
// for detail forms, when no ORDER BY marker was found.
void OrdenaPorTitulo(TQuery *query, const QString &linhaOrderBy, bool whereQuandoSemOrderBy);
