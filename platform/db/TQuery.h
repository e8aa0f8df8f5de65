#pragma once

#include "OracleAdapter.h"
#include "PgDriver.h"
#include "TDataSet.h"
#include "TParam.h"
#include "TStrings.h"

#include <QString>

// A query on a named database: SQL as lines, `:name` parameters rebuilt from the
// text whenever it changes, rows read through a server-side cursor one batch at
// a time.
class TQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject *owner = nullptr);
    ~TQuery() override;

    static constexpr int kFetchBatch = 100;

    QString DatabaseName;
    TStrings &SQL() { return sql_; }
    const TStrings &SQL() const { return sql_; }
    TParams &Params() { return params_; }
    TParam &ParamByName(const QString &name) { return params_.ParamByName(name); }

    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    TDatabase *Database() const override; // raises when no database has the name

protected:
    QVector<ColumnDef> InternalOpen() override;
    bool FetchBatch(std::vector<TRecordBuffer> &into) override;
    void InternalClose() override;

private:
    PGconn *connection();
    std::vector<PgDriver::BoundValue> boundValues(const OracleAdapter::AdaptedSql &sql) const;
    void sqlChanged();
    void closeCursor();
    QVector<ColumnDef> readResult(PGresult *res, std::vector<TRecordBuffer> &into);

    TStrings sql_;
    TParams params_;
    int rowsAffected_ = 0;

    // The open cursor, or the rows of a statement read whole.
    QByteArray cursor_;
    PGconn *cursorConn_ = nullptr;
    std::vector<TRecordBuffer> pending_;
    QVector<TFieldType> columnTypes_;
};
