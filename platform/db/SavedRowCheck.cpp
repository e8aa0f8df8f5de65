/*
 * Builds the lookup query for a change from its PlainChange and the table's column types given by
 * the caller; a change that is not plain, or whose column types are unknown, has none.
 */
#include "SavedRowCheck.h"

#include "PlainChange.h"

std::optional<SavedRowCheck> SavedRowCheck::of(const QString &changeSql, const ModifyGuard::ColumnTypes &columnTypes)
{
    const std::optional<PlainChange> c = PlainChange::of(changeSql);
    // An insert that writes no column from a parameter leaves nothing to look for.
    if (!c || (c->kind == PlainChange::Kind::Insert && c->sets.isEmpty()))
        return std::nullopt;
    const QHash<QString, QString> types = columnTypes(c->table);
    const std::optional<QString> written = c->Comparisons(types, QString());
    // An empty types table means the table's columns are unknown.
    if (types.isEmpty() || !written)
        return std::nullopt;
    SavedRowCheck check;
    switch (c->kind) {
    case PlainChange::Kind::Insert:
        // WHERE TRUE lets the comparisons, each starting with AND, be appended unchanged.
        check.sql_ = QStringLiteral("SELECT 1 FROM %1 WHERE TRUE").arg(c->table) + *written;
        break;
    case PlainChange::Kind::Update:
        check.sql_ = QStringLiteral("SELECT 1 FROM %1 WHERE (%2)").arg(c->table, c->where) + *written;
        break;
    case PlainChange::Kind::Delete:
        // No comparisons for a delete: finding no row means it was saved.
        check.sql_ = QStringLiteral("SELECT 1 FROM %1 WHERE (%2)").arg(c->table, c->where);
        check.savedWhenFound_ = false;
        break;
    }
    return check;
}
