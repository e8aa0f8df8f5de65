/*
 * Writes session parameters through libpq as text parameters and raises std::runtime_error with
 * the server's message when a statement fails. WriteHandOverRows packs the names and values into
 * two text-array literals and replaces every *BDE* row in one statement. SetSessionCompany calls
 * the company function and expects a row result.
 */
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

namespace {

// One element of a text array literal, quoted.
QByteArray arrayElement(const QString &text)
{
    QByteArray e = text.toUtf8();
    // Backslashes are escaped before quotes, so a"b becomes "a\"b"; commas and braces inside the
    // quotes stay part of the element.
    e.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + e + '"';
}

} // namespace

void WriteHandOverRows(PGconn *conn, const QStringList &lines)
{
    // One statement: rows left by an earlier hand-over that never reached
    // DBSync go, and the new ones come, numbered in order.
    QList<QByteArray> names, values;
    for (const QString &line : lines) {
        // Splits at the first '=': SERVER NAME=db=x gives the name SERVER NAME and the value db=x.
        // A line with no '=' keeps the whole line as the name and gets an empty value.
        const int eq = line.indexOf(QLatin1Char('='));
        names << arrayElement(eq < 0 ? line : line.left(eq));
        values << arrayElement(eq < 0 ? QString() : line.mid(eq + 1));
    }
    // with ordinality numbers the rows from 1, in list order, into n_value. The delete and the
    // insert see the same snapshot, so the new rows are not deleted.
    run(conn,
        "with antigas as (delete from veran.veran_session where name like '*BDE*%') "
        "insert into veran.veran_session(name, c_value, n_value) "
        "select '*BDE*' || l.name, l.value, l.n from unnest($1::text[], $2::text[]) with ordinality as l(name, value, n)",
        {'{' + names.join(',') + '}', '{' + values.join(',') + '}'});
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
