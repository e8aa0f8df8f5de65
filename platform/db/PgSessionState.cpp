#include "PgSessionState.h"

namespace {

// The settings taken over, in this order, after the role.
constexpr const char *kSettings[] = {
    "search_path", "DateStyle", "TimeZone", "IntervalStyle", "lc_numeric", "lc_time", "lc_monetary",
    "veran.empresa", "veran_fis.sessao_inconsistencia",
};

QByteArray readText()
{
    // "none" is the role of a session that set none, as SET ROLE NONE says it.
    QByteArray text = "SELECT CASE WHEN current_user = session_user THEN 'none' ELSE current_user::text END";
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
        text += QByteArray("set_config('") + name + "', coalesce($" + QByteArray::number(n++) + ", ''), false)";
    }
    return text;
}

} // namespace

PgSessionState PgSessionState::read(PGconn *conn)
{
    static const QByteArray text = readText();
    const PgDriver::Result r = PgDriver::exec(conn, QString::fromLatin1(text), {});
    PgSessionState state;
    state.role_ = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    for (int c = 1; c < PQnfields(r.get()); ++c)
        state.values_.push_back({TFieldType::ftUnknown,
                                 PQgetisnull(r.get(), 0, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r.get(), 0, c)))});
    return state;
}

PgDriver::Statement PgSessionState::applyStatement() const
{
    static const QByteArray text = applyText();
    return {text, &values_};
}

bool PgSessionState::operator==(const PgSessionState &other) const
{
    if (role_ != other.role_ || values_.size() != other.values_.size())
        return false;
    for (size_t i = 0; i < values_.size(); ++i)
        if (values_[i].value != other.values_[i].value)
            return false;
    return true;
}
