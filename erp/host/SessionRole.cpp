#include "SessionRole.h"

#include <QFile>
#include <stdexcept>

namespace {

// One round trip each; the password travels only as a bound value.
bool run(PGconn *conn, const char *sql, const char *value, std::string &message)
{
    PGresult *r = PQexecParams(conn, sql, value ? 1 : 0, nullptr, &value, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    message = PQresultErrorMessage(r);
    PQclear(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The server process serving the connection now, in a transaction of its own.
QByteArray serverProcess(PGconn *conn)
{
    PGresult *r = PQexec(conn, "SELECT pg_backend_pid()");
    const QByteArray pid = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (pid.isEmpty())
        throw std::runtime_error("falha ao habilitar o papel VERAN_USER: " + message);
    return pid;
}

} // namespace

QString SessionRolePassword()
{
    const QString file = qEnvironmentVariable("AFERICAO_ROLE_PASSWORD_FILE");
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("não foi possível ler a senha do papel VERAN_USER em AFERICAO_ROLE_PASSWORD_FILE: "
                                     + f.errorString().toStdString());
        const QString password = QString::fromUtf8(f.readAll()).trimmed();
        if (!password.isEmpty())
            return password;
    }
    const QString password = qEnvironmentVariable("AFERICAO_ROLE_PASSWORD");
    if (password.isEmpty())
        throw std::runtime_error("senha do papel VERAN_USER não configurada: defina AFERICAO_ROLE_PASSWORD_FILE "
                                 "ou AFERICAO_ROLE_PASSWORD");
    return password;
}

void OpenSessionRole(PGconn *conn)
{
    const QByteArray password = SessionRolePassword().toUtf8();
    // A role set on a server process that a transaction pooler then hands to
    // another client would be that client's: the password is checked only on
    // the process that answered the statement before, so that such a pooler
    // is caught before the role is set whenever it switches processes.
    const QByteArray before = serverProcess(conn);
    const char *values[] = {password.constData(), before.constData()};
    std::string message;
    bool sameProcess = false;
    // The password opens the role until this transaction ends: SET ROLE must come before the commit.
    bool ok = run(conn, "BEGIN", nullptr, message);
    if (ok) {
        PGresult *r =
            PQexecParams(conn, "SELECT veran.verifica_senha_papel('VERAN_USER', $1) WHERE pg_backend_pid() = $2::int",
                         2, nullptr, values, nullptr, nullptr, 0);
        ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        sameProcess = ok && PQntuples(r) == 1;
        message = PQresultErrorMessage(r);
        PQclear(r);
    }
    if (ok && !sameProcess)
        message = "a conexão mudou de processo do servidor entre duas transações (um pooler em modo transação?): "
                  "a sessão do ERP precisa do modo sessão";
    ok = ok && sameProcess && run(conn, "SET ROLE veran_user", nullptr, message)
         && run(conn, "COMMIT", nullptr, message);
    if (!ok) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw std::runtime_error("falha ao habilitar o papel VERAN_USER: " + message);
    }
}
