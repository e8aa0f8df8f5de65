#pragma once

#include "ModifyGuard.h"
#include "TDataSet.h"
#include "TStrings.h"

#include <QObject>
#include <optional>

// The insert, modify and delete statements of a dataset in cached-updates mode.
// A parameter `:name` takes the field's new value, `:OLD_name` the value as read.
class TUpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject *owner = nullptr) : QObject(owner) {}

    TStrings InsertSQL;
    TStrings ModifySQL;
    TStrings DeleteSQL;
    TDataSet *DataSet = nullptr;

    // Runs the statement of the kind for the dataset's current record; raises
    // EDatabaseError unless it touched exactly one row. A modify first checks
    // that the row is still as read (ModifyGuard).
    void Apply(TUpdateKind kind);
    void ApplyRecord(TUpdateKind kind, const QVector<QVariant> &oldValues,
                     const QVector<QVariant> &newValues);

private:
    const std::optional<ModifyGuard> &modifyGuard(); // worked out once per text
    int run(const QStringList &lines, const QVector<QVariant> &oldValues, const QVector<QVariant> &newValues);

    QString guardOf_;
    std::optional<ModifyGuard> guard_;
};
