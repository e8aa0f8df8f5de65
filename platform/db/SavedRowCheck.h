#pragma once

#include "ModifyGuard.h"

#include <QString>
#include <optional>

// The query that tells whether a change of an update object is in the
// database, found by the row's key and the values the change wrote: asked
// after a commit whose answer was lost.
//   insert: SELECT 1 FROM T WHERE every column written holds its value
//   update: SELECT 1 FROM T WHERE (W) AND every column set holds its new value
//   delete: SELECT 1 FROM T WHERE (W)               (saved when nothing is found)
// The values are the change's own parameters, cast to their columns' types
// as the change casts them. Only the plain forms of PlainChange have one.
class SavedRowCheck {
public:
    static std::optional<SavedRowCheck> of(const QString &changeSql, const ModifyGuard::ColumnTypes &columnTypes);

    const QString &Sql() const { return sql_; }
    // A row found means the change is in (an insert, an update); for a delete, none.
    bool SavedWhenFound() const { return savedWhenFound_; }

private:
    QString sql_;
    bool savedWhenFound_ = true;
};
