#pragma once

#include "TDataSet.h"

#include <QVariant>
#include <QVector>
#include <vector>

// Rows held in memory: a report or a view over data that is not a query.
class TMemDataSet : public TDataSet {
public:
    struct Column {
        QString name;
        TFieldType type;
    };
    QVector<Column> Columns;
    std::vector<QVector<QVariant>> Rows;

    TDatabase *Database() const override { return nullptr; }

protected:
    QVector<ColumnDef> InternalOpen() override
    {
        QVector<ColumnDef> defs;
        for (const Column &c : Columns)
            defs.push_back({c.name, c.type});
        return defs;
    }
    bool FetchBatch(std::vector<TRecordBuffer> &into) override
    {
        for (const auto &row : Rows)
            into.push_back(TRecordBuffer{row, {}, TUpdateStatus::usUnmodified, -1});
        return false;
    }
    void InternalClose() override {}
};
