#include "SessaoDoHost.h"

#include "Exception.h"

#include <QString>

namespace {

struct Leitura {
    QString processo;
    bool temPapel = false;
};

Leitura le(PGconn *conexao, const char *sql)
{
    PGresult *r = PQexec(conexao, sql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
        const QString mensagem = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw Exception(QStringLiteral("DBSync: não foi possível verificar a sessão do host: ") + mensagem);
    }
    Leitura l{QString::fromLatin1(PQgetvalue(r, 0, 0)), PQnfields(r) > 1 && PQgetvalue(r, 0, 1)[0] == 't'};
    PQclear(r);
    return l;
}

} // namespace

void VerificaSessaoDoHost(PGconn *conexao)
{
    // Each statement is a transaction of its own: a transaction pooler may
    // hand the second one to another server process.
    const Leitura primeira = le(conexao, "select pg_backend_pid(), pg_has_role('veran_user', 'USAGE')");
    const Leitura segunda = le(conexao, "select pg_backend_pid()");
    const QString motivo = QStringLiteral(
        " atrás de um pooler em modo transação a sessão do host não passa de uma transação à seguinte;"
        " os hosts precisam do modo sessão");
    if (primeira.processo != segunda.processo)
        throw Exception(QStringLiteral("DBSync: a conexão do host mudou de processo do servidor entre duas "
                                       "transações:")
                        + motivo);
    if (!primeira.temPapel)
        throw Exception(QStringLiteral("DBSync: a sessão do host não tem o papel VERAN_USER, que o ERP abre no "
                                       "login (ou o papel se perdeu:")
                        + motivo + QStringLiteral(")"));
}
