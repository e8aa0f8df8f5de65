/*
 * Checks the host's connection before it is adopted. Two statements run as separate transactions,
 * and each returns the backend process id; the first also reports whether the session holds role
 * veran_user. A database error, a result without exactly one row, a changed process id or a
 * missing role each raise an Exception that states the reason.
 */
#include "SessaoDoHost.h"

#include "EDatabaseError.h"
#include "Exception.h"
#include "PgDriver.h"

#include <QString>

namespace {

// What one result yields: the backend process id as text and, if present, the role flag.
struct Leitura {
    QString processo;
    bool temPapel = false;
};

Leitura leitura(const PGresult *r)
{
    // Exactly one row is required; otherwise the result's own error text goes into the message.
    if (PQntuples(r) != 1)
        throw Exception(QStringLiteral("DBSync: não foi possível verificar a sessão do host: ")
                        + QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    // PostgreSQL returns booleans as text 't' or 'f'. Only the first statement has a second
    // column, so the second Leitura's temPapel is always false.
    return {QString::fromLatin1(PQgetvalue(r, 0, 0)), PQnfields(r) > 1 && PQgetvalue(r, 0, 1)[0] == 't'};
}

} // namespace

void VerificaSessaoDoHost(PGconn *conexao)
{
    // Each statement is a transaction of its own (one round trip, a sync
    // point after each): a transaction pooler may hand the second one to
    // another server process.
    std::vector<PgDriver::Result> r;
    try {
        r = PgDriver::runGuarded(conexao,
                                 {{"select pg_backend_pid(), pg_has_role('veran_user', 'USAGE')"},
                                  {"select pg_backend_pid()"}},
                                 PgDriver::Guard::None);
    } catch (const EDatabaseError &e) {
        throw Exception(QStringLiteral("DBSync: não foi possível verificar a sessão do host: ") + e.Message());
    }
    const Leitura primeira = leitura(r[0].get());
    const Leitura segunda = leitura(r[1].get());
    const QString motivo = QStringLiteral(
        " atrás de um pooler em modo transação a sessão do host não passa de uma transação à seguinte;"
        " os hosts precisam do modo sessão");
    // Different process ids mean the connection was moved to another server process between the
    // two transactions.
    if (primeira.processo != segunda.processo)
        throw Exception(QStringLiteral("DBSync: a conexão do host mudou de processo do servidor entre duas "
                                       "transações:")
                        + motivo);
    if (!primeira.temPapel)
        throw Exception(QStringLiteral("DBSync: a sessão do host não tem o papel VERAN_USER, que o ERP abre no "
                                       "login (ou o papel se perdeu:")
                        + motivo + QStringLiteral(")"));
}
