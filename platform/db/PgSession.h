#pragma once

#include "OracleAdapter.h"
#include "PgDriver.h"
#include "PgReadingConnection.h"
#include "PgRows.h"

#include <functional>
#include <libpq-fe.h>
#include <memory>

// Everything the data layer keeps of one database session: the connection
// (adopted from the host or opened by us) and the module's own reading
// connection beside it, opened when a list first needs it.
//
// Where a query's rows are read: a query opened while the connection is in a
// transaction (the module's save, or the host's own) runs there and is read
// whole at once, so that it sees that transaction's work and leaves nothing
// behind. Any other query reads its first batch on the connection, in a
// read-only transaction that ends in the same round trip; when the batch is
// full (a list), the query runs again on the reading connection, with the
// session state of the connection copied first, and keeps a cursor there
// while it is read. Where no reading connection can be opened, or the query
// needs what only the host's session has, the connection serves and the list
// is read whole at open: slower for long lists, but correct. Either way the
// connection is never left inside a transaction of ours.
class PgSession {
public:
    // `rolePassword`: see TDatabase::RolePassword (empty: none).
    PgSession(PGconn *conn, std::function<QString()> rolePassword = {})
        : conn_(conn), rolePassword_(std::move(rolePassword))
    {
    }

    PGconn *connection() const { return conn_; }

    // `wasLong`: the query's last opening filled its first batch (a list
    // searched again), so it goes to the reading connection straight away.
    std::unique_ptr<PgRows> open(const OracleAdapter::AdaptedSql &sql,
                                 const std::vector<PgDriver::BoundValue> &values, int firstBatch, bool wasLong);

    // The reading connection if one is open (for the tests and the benchmark).
    PgReadingConnection *readingConnection() const { return reader_.get(); }

private:
    PgReadingConnection *reader();
    std::unique_ptr<PgRows> readWhole(const OracleAdapter::AdaptedSql &sql,
                                      const std::vector<PgDriver::BoundValue> &values);
    std::unique_ptr<PgRows> readOn(PgReadingConnection *reading, const OracleAdapter::AdaptedSql &sql,
                                   const std::vector<PgDriver::BoundValue> &values, int firstBatch);

    PGconn *conn_;
    std::unique_ptr<PgReadingConnection> reader_;
    bool readerRefused_ = false;
    std::function<QString()> rolePassword_;
};
