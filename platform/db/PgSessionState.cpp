/*
 * Builds the SQL that copies the host session's state to another session, and checks that the
 * other session's server may serve it. Settings joins a fixed list of server settings with the
 * application's names, in that order. From that list it makes one read query and one apply query
 * whose $n parameters follow the same order. fromResult pairs a row of the read query with the
 * apply text. applyStatement and caughtUpStatement then bind the read values by pointer.
 */
#include "PgSessionState.h"

namespace {

// The server's settings carried, before the application's own. The session's
// role is not: the reading side logs in with a login of its own, which reads
// what the lists read and nothing else.
constexpr const char *kServerSettings[] = {
    "search_path", "DateStyle",   "TimeZone",           "IntervalStyle", "lc_numeric",
    "lc_time",     "lc_monetary", "extra_float_digits", "bytea_output",
};

// Makes a SQL string literal by doubling each single quote, so O'x becomes 'O''x'.
QByteArray quotedLiteral(const QByteArray &text)
{
    QByteArray q = text;
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

} // namespace

PgSessionState::Settings::Settings(const QStringList &applicationSettings)
{
    std::vector<QByteArray> names(std::begin(kServerSettings), std::end(kServerSettings));
    for (const QString &name : applicationSettings)
        names.push_back(name.toUtf8());
    // Column 0 is the WAL position, which is NULL when the host is itself in recovery, and column
    // 1 is the database; the settings follow from column 2 in the order of names.
    QByteArray read = "SELECT CASE WHEN pg_is_in_recovery() THEN NULL ELSE pg_current_wal_lsn()::text END, "
                      "current_database()";
    apply_ = "SELECT ";
    int n = 1;
    for (const QByteArray &name : names) {
        // With true as its second argument, current_setting gives NULL for a setting the server
        // does not know, so the read does not fail on it.
        read += ", current_setting(" + quotedLiteral(name) + ", true)";
        if (n > 1)
            apply_ += ", ";
        // The first name gets $1, which lines up with values_, filled from column 2 onward; a null
        // value is applied as '', and the final true makes set_config local to the transaction.
        apply_ += "set_config(" + quotedLiteral(name) + ", coalesce($" + QByteArray::number(n++) + ", ''), true)";
    }
    read_ = {read};
}

PgSessionState PgSessionState::fromResult(const Settings &settings, const PGresult *r)
{
    PgSessionState state;
    state.apply_ = settings.apply_;
    // Only row 0 is read; each cell travels as text of unknown type, and an SQL NULL becomes an
    // invalid QVariant.
    auto cell = [r](int c) {
        return PgDriver::BoundValue{TFieldType::ftUnknown, PQgetisnull(r, 0, c)
                                                               ? QVariant()
                                                               : QVariant(QString::fromUtf8(PQgetvalue(r, 0, c)))};
    };
    state.position_.push_back(cell(0));
    state.position_.push_back(cell(1));
    for (int c = 2; c < PQnfields(r); ++c)
        state.values_.push_back(cell(c));
    return state;
}

// The statement holds a pointer to values_, so it is valid only while this object lives.
PgDriver::Statement PgSessionState::applyStatement() const { return {apply_, &values_}; }

PgDriver::Statement PgSessionState::caughtUpStatement() const
{
    // $1 is the position and $2 the database, in the order of position_; a null position, or a
    // server not in recovery, passes the replay test.
    return {"SELECT current_database() = $2, NOT pg_is_in_recovery() OR $1::pg_lsn IS NULL "
            "OR pg_last_wal_replay_lsn() >= $1::pg_lsn",
            &position_};
}
