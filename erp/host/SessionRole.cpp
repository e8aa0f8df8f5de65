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
    std::string message;
    // The password opens the role until this transaction ends: SET ROLE must come before the commit.
    const bool ok = run(conn, "BEGIN", nullptr, message)
        && run(conn, "SELECT veran.verifica_senha_papel('VERAN_USER', $1)", password.constData(), message)
        && run(conn, "SET ROLE veran_user", nullptr, message) && run(conn, "COMMIT", nullptr, message);
    if (!ok) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw std::runtime_error("falha ao habilitar o papel VERAN_USER: " + message);
    }
}
