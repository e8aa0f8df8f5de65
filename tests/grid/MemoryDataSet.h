#pragma once

#include "TDataSet.h"

#include <QVector>

// A dataset over rows held in memory, handed out in batches like a query's
// cursor, so that views can be tested without a database.
class MemoryDataSet : public TDataSet {
public:
    struct Column {
        QString name;
        TFieldType type;
    };

    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
    int batch = 100;
    int batchesRead = 0;

    TDatabase *Database() const override { return nullptr; }

protected:
    QVector<ColumnDef> InternalOpen() override
    {
        next_ = 0;
        batchesRead = 0;
        QVector<ColumnDef> defs;
        for (const Column &c : columns)
            defs.append({c.name, c.type});
        return defs;
    }

    bool FetchBatch(std::vector<TRecordBuffer> &into) override
    {
        ++batchesRead;
        for (int n = 0; n < batch && next_ < rows.size(); ++n, ++next_) {
            TRecordBuffer r;
            r.values = rows[next_];
            into.push_back(r);
        }
        return next_ < rows.size();
    }

    void InternalClose() override {}

private:
    int next_ = 0;
};
