#pragma once

#include "ModifyGuard.h"
#include "SavedRowCheck.h"
#include "TDataSet.h"
#include "TStrings.h"

#include <QObject>

class TQuery;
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
    // EDatabaseError unless it touched exactly one row. A modify touches the
    // row only while it is still as read (ModifyGuard).
    void Apply(TUpdateKind kind);
    void ApplyRecord(TUpdateKind kind, const QVector<QVariant> &oldValues, const QVector<QVariant> &newValues);

private:
    const std::optional<ModifyGuard> &modifyGuard();           // worked out once per text
    QHash<QString, QString> columnTypes(const QString &table); // asked once per table
    void columnTypesQuery(TQuery &q, const QString &table) const;
    // The types noteWritten will ask for after the change, read with it.
    void askColumnTypesAhead(TUpdateKind kind, const QString &sql);
    // Tells the database how to find the change once it is made (SavedRowCheck).
    void noteWritten(TUpdateKind kind, const QString &sql, const QVector<QVariant> &oldValues,
                     const QVector<QVariant> &newValues);
    TField *fieldOfParam(const QString &param, bool &old) const;
    int run(const QStringList &lines, const QVector<QVariant> &oldValues, const QVector<QVariant> &newValues);

    QString guardOf_;
    std::optional<ModifyGuard> guard_;
    struct Check {
        QString of; // the text it was worked out for
        std::optional<SavedRowCheck> check;
    };
    Check checks_[3]; // by TUpdateKind
    QHash<QString, QHash<QString, QString>> types_;
};
