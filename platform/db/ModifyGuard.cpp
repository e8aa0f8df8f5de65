#include "ModifyGuard.h"

#include "PlainChange.h"

QString ModifyGuard::ColumnTypesSql()
{
    return QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                          "where a.attrelid = to_regclass(:tabela) and a.attnum > 0 and not a.attisdropped");
}

std::optional<ModifyGuard> ModifyGuard::Of(const QString &modifySql, const ColumnTypes &columnTypes)
{
    const std::optional<PlainChange> m = PlainChange::Of(modifySql);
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
    ModifyGuard guard;
    guard.sql_ = modifySql.left(at) + QLatin1Char('(') + m->where + QLatin1Char(')') + *asRead
        + modifySql.mid(at + m->where.size());
    return guard;
}
