#pragma once

#include "TDataSet.h"
#include "TParam.h"
#include "TStrings.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class PgRows;

// A query on a named database: SQL as lines, `:name` parameters rebuilt from the
// text whenever it changes, rows handed to the dataset one batch at a time
// (where they are read from is the session's choice, see PgSession).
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

    // Opens the queries of one database in one round trip, each read whole:
    // for a few small queries whose answers do not depend on each other (see
    // PgSession::readTogether). A query of several statements, or one that
    // returns no rows, opens on its own, as Open does; should the round trip
    // fail, they open one after the other, so that each failure is what it
    // would be alone.
    static void OpenTogether(const std::vector<TQuery *> &queries);
    // Opens this list with `companions`, small queries read whole in the round
    // trip of its first batch; each opens as Open would. Should the list fail,
    // the companions are opened one by one first, and the list's error stands.
    void OpenWith(const std::vector<TQuery *> &companions);

    // Opens this query, read whole, and then runs the statement `command`
    // (without parameters) on its database, in one round trip and one
    // transaction (within the connection's own, when it is in one): should
    // either fail, nothing of it stays, and both run again one after the
    // other, so that the failure is what it would be alone.
    void OpenThenExec(const QStringList &command);

    // Asks for this query, as its text and values stand now, to be read in
    // the next round trip its database's connection makes anyway, so that
    // opening it later in this event costs none (see PgReadAhead). A query
    // of several statements, or on a database not connected, is left to
    // its Open.
    void ReadAhead();

    // The distinct `:name` parameters of a text, in order of first occurrence,
    // as a query's parameter list would show them; read afresh at each call
    // (no session's memory: see TextMemo).
    static QStringList ParamNamesOf(const QString &sql);

protected:
    QVector<ColumnDef> InternalOpen() override;
    bool FetchBatch(std::vector<TRecordBuffer> &into) override;
    void InternalClose() override;

private:
    TDatabase *connectedDatabase();
    void openRead(std::unique_ptr<PgRows> rows); // opens on rows read together with others
    void sqlChanged();

    TStrings sql_;
    TParams params_;
    int rowsAffected_ = 0;

    std::unique_ptr<PgRows> rows_;        // while open
    std::unique_ptr<PgRows> readAlready_; // by OpenTogether, for the Open that follows
    QVector<TFieldType> columnTypes_;
};
