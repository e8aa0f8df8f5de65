#include "TQuery.h"

#include "EDatabaseError.h"
#include "TDatabase.h"

#include <atomic>

TQuery::TQuery(QObject *owner) : TDataSet(owner)
{
    sql_.OnChange = [this] { sqlChanged(); };
}

TQuery::~TQuery()
{
    Close();
}

void TQuery::sqlChanged()
{
    Close();
    params_.Rebuild(OracleAdapter::paramNames(sql_.Text()));
}

TDatabase *TQuery::Database() const
{
    TDatabase *db = TDatabase::FindDatabase(DatabaseName);
    if (!db)
        throw EDatabaseError(QStringLiteral("Banco de dados '%1' não encontrado").arg(DatabaseName));
    return db;
}

PGconn *TQuery::connection()
{
    TDatabase *db = Database();
    if (!db->Connected())
        db->Open();
    RegisterOn(db);
    return db->Handle();
}

std::vector<PgDriver::BoundValue> TQuery::boundValues(const OracleAdapter::AdaptedSql &sql) const
{
    std::vector<PgDriver::BoundValue> values;
    values.reserve(size_t(sql.paramNames.size() + sql.secrets.size()));
    for (const QString &name : sql.paramNames) {
        const TParam &p = params_.ParamByName(name);
        values.push_back({p.DataType(), p.Value()});
    }
    for (const QString &secret : sql.secrets)
        values.push_back({TFieldType::ftString, secret});
    return values;
}

QVector<TDataSet::ColumnDef> TQuery::readResult(PGresult *res, std::vector<TRecordBuffer> &into)
{
    QVector<ColumnDef> columns;
    const int n = PQnfields(res);
    if (columnTypes_.isEmpty()) {
        for (int c = 0; c < n; ++c)
            columnTypes_.append(PgDriver::fieldTypeOf(PQftype(res, c)));
    }
    for (int c = 0; c < n; ++c)
        columns.append({PgDriver::columnName(res, c), columnTypes_.value(c)});
    const int rows = PQntuples(res);
    for (int r = 0; r < rows; ++r) {
        TRecordBuffer rec;
        rec.values.resize(n);
        for (int c = 0; c < n; ++c)
            rec.values[c] = PgDriver::cellValue(res, r, c, columnTypes_[c]);
        into.push_back(std::move(rec));
    }
    return columns;
}

QVector<TDataSet::ColumnDef> TQuery::InternalOpen()
{
    PGconn *conn = connection();
    const OracleAdapter::AdaptedSql sql = OracleAdapter::adapt(sql_.Text());
    const auto values = boundValues(sql);
    columnTypes_.clear();
    pending_.clear();

    const bool cursorable = sql.statements.size() == 1 && sql.statements.first().returnsRows;
    if (!cursorable) {
        // Anything else that yields rows is read whole.
        PgDriver::Result res = PgDriver::execAdapted(conn, sql, values);
        if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
            throw EDatabaseError(QStringLiteral("O comando não retorna registros"));
        return readResult(res.get(), pending_);
    }

    // The cursor survives the commits of the session's transactions, so a list
    // stays browsable while other statements run and commit on the connection.
    static std::atomic<unsigned> counter{0};
    const QByteArray name = "tquery_" + QByteArray::number(++counter);
    PgDriver::Result first = PgDriver::openCursor(conn, name, sql.statements.first().text, values, kFetchBatch);
    cursor_ = name;
    cursorConn_ = conn;
    const QVector<ColumnDef> columns = readResult(first.get(), pending_);
    if (PQntuples(first.get()) < kFetchBatch)
        closeCursor(); // nothing more to come: free it now
    return columns;
}

bool TQuery::FetchBatch(std::vector<TRecordBuffer> &into)
{
    if (!pending_.empty()) {
        for (auto &r : pending_)
            into.push_back(std::move(r));
        pending_.clear();
        return !cursor_.isEmpty();
    }
    if (cursor_.isEmpty())
        return false;
    PgDriver::Result res = PgDriver::fetchCursor(cursorConn_, cursor_, kFetchBatch);
    const int got = PQntuples(res.get());
    readResult(res.get(), into);
    if (got < kFetchBatch) {
        closeCursor();
        return false;
    }
    return true;
}

void TQuery::InternalClose()
{
    closeCursor();
    pending_.clear();
}

void TQuery::closeCursor()
{
    if (!cursor_.isEmpty())
        PgDriver::closeCursor(cursorConn_, cursor_);
    cursor_.clear();
    cursorConn_ = nullptr;
}

void TQuery::ExecSQL()
{
    Close();
    PGconn *conn = connection();
    const OracleAdapter::AdaptedSql sql = OracleAdapter::adapt(sql_.Text());
    PgDriver::Result res = PgDriver::execAdapted(conn, sql, boundValues(sql));
    const char *affected = PQcmdTuples(res.get());
    rowsAffected_ = (affected && *affected) ? QByteArray(affected).toInt() : 0;
}
