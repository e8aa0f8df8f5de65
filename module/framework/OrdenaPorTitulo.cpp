/*
 * Rewrites a list query's ORDER BY section after a title click and reopens it, keeping the text
 * before the last ORDER BY marker and adding a WHERE marker when needed.
 */
#include "OrdenaPorTitulo.h"

#include "SecoesSQL.h"
#include "TQuery.h"
#include "TScreenCursor.h"

void OrdenaPorTitulo(TQuery *query, const QString &linhaOrderBy, bool whereQuandoSemOrderBy)
{
    TScreenCursor espera(TCursor::crSQLWait);
    QStringList linhas = query->SQL().Lines();
    const bool temWhere = query->SQL().Text().contains(SecoesSQL::MarcadorWhere);
    int marcador = SecoesSQL::UltimaLinhaCom(linhas, SecoesSQL::MarcadorOrderBy);
    // A marker on the first line counts as absent, so nothing is cut and, in detail mode, a WHERE
    // marker is added.
    if (marcador == 0)
        marcador = -1;
    if (marcador > 0)
        linhas = linhas.mid(0, marcador);
    if (whereQuandoSemOrderBy ? marcador < 0 : !temWhere)
        linhas << SecoesSQL::MarcadorWhere;
    linhas << SecoesSQL::MarcadorOrderBy << linhaOrderBy;
    query->SQL().Assign(linhas);
    query->Open();
}
