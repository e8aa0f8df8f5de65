#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// A modify statement of the plain form "update T set c = :p, ... where W"
// writes back every column it sets, also those the user left alone. Its
// guarded form adds to W that each of those columns still holds the value
// this session read (`:OLD_p`): it changes the row only while the row is as
// read, and none once another session changed or deleted it, so that such a
// change is reported instead of overwritten with what was read. The check is
// the statement's own: it locks the row as read before the change runs (a
// change still running in another session is waited for, then compared
// against), and it costs no round trip of its own.
class ModifyGuard {
public:
    // Each column's declared type, length and scale included, by column name;
    // empty for a table the database does not know.
    using ColumnTypes = std::function<QHash<QString, QString>(const QString &table)>;
    // The catalog query that answers it, with the table's name as written bound to `:tabela`.
    static QString ColumnTypesSql();

    // The guard of `modifySql`; nothing when the statement is not of that form
    // or its table is unknown to the database.
    static std::optional<ModifyGuard> of(const QString &modifySql, const ColumnTypes &columnTypes);

    // "WITH guarda AS (SELECT 1 FROM T WHERE (W) AND ... FOR UPDATE)
    // update T set ... where (W) AND EXISTS (SELECT 1 FROM guarda)": the rows
    // of W while the row is as read, none once it was changed or deleted.
    const QString &Sql() const { return sql_; }
    // The same, failing on the server unless W finds exactly one row as read
    // (the count cast to a boolean, which names it): for a change whose
    // COMMIT goes with it, which no row count can stop once it is sent.
    const QString &OneRowSql() const { return oneRowSql_; }
    // The rows W found as read, from the failure of OneRowSql; nothing for any other failure.
    static std::optional<int> RowsRefused(const QString &error);

private:
    static QString OneRowRefusal();
    QString sql_, oneRowSql_;
};
