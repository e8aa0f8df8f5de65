/*
 * Reads the session's insert, update and delete denials through one query on DUAL, which
 * preparaConsulta builds. The query is opened alone, opened together with a query the caller opens
 * first, or requested ahead of time.
 */
#include "Permissoes.h"

#include "TQuery.h"

namespace {

void preparaConsulta(TQuery &q)
{
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL().Add(QStringLiteral("SELECT NVL(veran.pkg_veran.get_NO_INSERT,0) NO_INSERT, "
                               "NVL(veran.pkg_veran.get_NO_UPDATE,0) NO_UPDATE, "
                               "NVL(veran.pkg_veran.get_NO_DELETE,0) NO_DELETE from DUAL"));
}

} // namespace

void LePermissoesAdiante()
{
    TQuery q;
    preparaConsulta(q);
    q.ReadAhead();
}

TPermissoes LePermissoes(TQuery *antes)
{
    TQuery q;
    preparaConsulta(q);
    if (antes)
        TQuery::OpenTogether({antes, &q});
    else
        q.Open();
    auto nega = [&q](const char *coluna) {
        TField *f = q.FieldByName(QLatin1String(coluna));
        // Only an integer 1 denies. NULL or any other value allows.
        return !f->IsNull() && f->AsInteger() == 1;
    };
    return {nega("NO_INSERT"), nega("NO_UPDATE"), nega("NO_DELETE")};
}
