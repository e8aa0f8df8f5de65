#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

// A one-row change statement of the plain forms an update object holds,
// read apart into its table, the columns it writes from parameters and its
// WHERE:
//   insert into T (c, ...) values (:p, ...)
//   update T set c = :p, ... where W
//   delete [from] T where W
// A column written from an expression (`nvl(:p, 0)`, `sysdate`) is left out of
// `sets`; an alias, a missing WHERE of an update or delete, a column list that
// does not match the values, or any other shape: not a plain change.
struct PlainChange {
    enum class Kind { Insert, Update, Delete };
    struct Assignment {
        QString column; // as the database names it
        QString param;  // never an `OLD_` one
    };

    Kind kind = Kind::Update;
    QString table; // as written
    QVector<Assignment> sets;
    QString where; // as written; empty for an insert

    static std::optional<PlainChange> of(const QString &sql);

    // "\n   AND (c = CAST(:<prefix>p AS type) OR c IS NULL AND :<prefix>p IS NULL)"
    // for each column of `sets`, the value cast to its column's declared type
    // as the change casts what it writes, so that a column's rounding makes no
    // difference. Nothing when `types` (by column) lacks one of the columns.
    std::optional<QString> Comparisons(const QHash<QString, QString> &types, const QString &prefix) const;
};
