#include "PgSessionState.h"

namespace {

// The settings carried, in this order. The session's role is not: the reading
// side logs in with a login of its own, which reads what the lists read and
// nothing else.
constexpr const char *kSettings[] = {
    "search_path", "DateStyle", "TimeZone", "IntervalStyle", "lc_numeric", "lc_time", "lc_monetary",
    "extra_float_digits", "bytea_output", "veran.empresa", "veran.nls_numeric_characters",
};

QByteArray readText()
{
    QByteArray text = "SELECT CASE WHEN pg_is_in_recovery() THEN NULL ELSE pg_current_wal_lsn()::text END";
    for (const char *name : kSettings)
        text += QByteArray(", current_setting('") + name + "', true)";
    return text;
}

QByteArray applyText()
{
    QByteArray text = "SELECT ";
    int n = 1;
    for (const char *name : kSettings) {
        if (n > 1)
            text += ", ";
        text += QByteArray("set_config('") + name + "', coalesce($" + QByteArray::number(n++) + ", ''), true)";
    }
    return text;
}

} // namespace

const PgDriver::Statement &PgSessionState::readStatement()
{
    static const PgDriver::Statement statement{readText()};
    return statement;
}

PgSessionState PgSessionState::fromResult(const PGresult *r)
{
    PgSessionState state;
    auto cell = [r](int c) {
        return PgDriver::BoundValue{TFieldType::ftUnknown,
                                    PQgetisnull(r, 0, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r, 0, c)))};
    };
    state.position_.push_back(cell(0));
    for (int c = 1; c < PQnfields(r); ++c)
        state.values_.push_back(cell(c));
    return state;
}

PgDriver::Statement PgSessionState::applyStatement() const
{
    static const QByteArray text = applyText();
    return {text, &values_};
}

PgDriver::Statement PgSessionState::caughtUpStatement() const
{
    return {"SELECT NOT pg_is_in_recovery() OR pg_last_wal_replay_lsn() >= $1::pg_lsn", &position_};
}
