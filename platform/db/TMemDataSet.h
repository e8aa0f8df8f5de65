#pragma once

#include "TDataSet.h"

#include <QVariant>
#include <QVector>
#include <algorithm>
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
    // Rows handed out per fetch, as a query's cursor does; 0: all at once.
    int Batch = 0;

    TDatabase *Database() const override { return nullptr; }

protected:
    QVector<ColumnDef> InternalOpen() override
    {
        next_ = 0;
        QVector<ColumnDef> defs;
        for (const Column &c : Columns)
            defs.push_back({c.name, c.type});
        return defs;
    }
    bool FetchBatch(std::vector<TRecordBuffer> &into) override
    {
        const size_t end = Batch > 0 ? std::min(Rows.size(), next_ + size_t(Batch)) : Rows.size();
        for (; next_ < end; ++next_)
            into.push_back(TRecordBuffer{Rows[next_], {}, TUpdateStatus::usUnmodified, -1});
        return next_ < Rows.size();
    }
    void InternalClose() override {}

private:
    size_t next_ = 0;
};
