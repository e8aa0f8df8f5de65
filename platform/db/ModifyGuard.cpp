#include "ModifyGuard.h"

#include "PlainChange.h"

QString ModifyGuard::ColumnTypesSql()
{
    return QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                          "where a.attrelid = to_regclass(:tabela) and a.attnum > 0 and not a.attisdropped");
}

QString ModifyGuard::OneRowRefusal() { return QStringLiteral(" registros como lidos"); }

std::optional<int> ModifyGuard::RowsRefused(const QString &error)
{
    const QString refusal = OneRowRefusal();
    const qsizetype at = error.indexOf(refusal);
    if (at < 0)
        return std::nullopt;
    qsizetype from = at;
    while (from > 0 && error.at(from - 1).isDigit())
        --from;
    bool ok = false;
    const int rows = error.mid(from, at - from).toInt(&ok);
    return ok ? std::optional<int>(rows) : std::nullopt;
}

std::optional<ModifyGuard> ModifyGuard::of(const QString &modifySql, const ColumnTypes &columnTypes)
{
    const std::optional<PlainChange> m = PlainChange::of(modifySql);
    if (!m || m->kind != PlainChange::Kind::Update)
        return std::nullopt;
    const QHash<QString, QString> types = columnTypes(m->table);
    if (types.isEmpty())
        return std::nullopt;
    // A column the table lacks: no guard, the statement itself will say so.
    const std::optional<QString> asRead = m->Comparisons(types, QStringLiteral("OLD_"));
    if (!asRead)
        return std::nullopt;
    const qsizetype at = modifySql.lastIndexOf(m->where);
    if (at < 0)
        return std::nullopt;
    // The row is locked and compared first, in the statement's own WITH; the
    // change then runs on its WHERE as written, so that a WHERE that finds
    // several rows still finds them all.
    const auto guarded = [&](const QString &asFound) {
        return QStringLiteral("WITH guarda AS (SELECT 1 FROM %1 WHERE (%2)").arg(m->table, m->where) + *asRead
               + QStringLiteral("\n   FOR UPDATE)\n") + modifySql.left(at) + QLatin1Char('(') + m->where
               + QStringLiteral(") AND ") + asFound + modifySql.mid(at + m->where.size());
    };
    ModifyGuard guard;
    guard.sql_ = guarded(QStringLiteral("EXISTS (SELECT 1 FROM guarda)"));
    guard.oneRowSql_ = guarded(QStringLiteral("(SELECT CASE count(*) WHEN 1 THEN TRUE ELSE CAST(count(*) || '")
                               + OneRowRefusal() + QStringLiteral("' AS BOOLEAN) END FROM guarda)"));
    return guard;
}
