#include "HandOverRows.h"

#include <stdexcept>

namespace {

void run(PGconn *conn, const char *sql, const QList<QByteArray> &values)
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    PGresult *r = PQexecParams(conn, sql, int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("falha ao gravar os parâmetros da sessão: " + message);
}

} // namespace

void WriteHandOverRows(PGconn *conn, const QStringList &lines)
{
    // Rows left by an earlier hand-over that never reached DBSync must not leak in.
    run(conn, "delete from veran.veran_session where name like '*BDE*%'", {});
    int position = 0;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        run(conn, "insert into veran.veran_session(name, c_value, n_value) values ($1, $2, $3)",
            {("*BDE*" + name).toUtf8(), value.toUtf8(), QByteArray::number(++position)});
    }
}

void SetSessionCompany(PGconn *conn, const QString &company)
{
    const QByteArray value = company.toUtf8();
    const char *values[] = {value.constData()};
    PGresult *r = PQexecParams(conn, "select veran.pkg_veran__set_empresa($1::numeric)", 1, nullptr, values, nullptr,
                               nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("falha ao escolher a empresa da sessão: " + message);
}
