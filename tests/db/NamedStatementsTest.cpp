// A list's later batches run on the reading side as statements its connection
// keeps under a name: the server parses and plans a text once per connection,
// a statement the session lost is parsed again without the list noticing, and
// a reading side whose transactions keep nothing (a transaction pool) is found
// on the wire and sent its batches unnamed. The host's connection keeps no
// named statement. Seen through a proxy that logs every Parse and Bind.
#include "PgSession.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "ModuleFixture.h"
#include "WireProxy.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

constexpr int kRows = 350; // the first batch on the host, two more on the reading side

bool isNamed(const std::string &statement) { return statement.rfind("afericao_", 0) == 0; }

// What the reading side's messages did with named statements.
struct NamedUse {
    int parsed = 0; // Parse messages of a named statement
    int bound = 0;  // Bind messages running one
};

NamedUse namedUseOf(const WireProxy::Connection &c)
{
    NamedUse use;
    for (const WireProxy::Message &m : c.log) {
        if (m.type == 'P' && isNamed(m.name))
            ++use.parsed;
        if (m.type == 'B' && isNamed(m.text))
            ++use.bound;
    }
    return use;
}

class NamedStatementsTest : public ModuleFixture {
protected:
    NamedStatementsTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("named_statements"));
        reader = db->Name() + QStringLiteral("_leitor");
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40)); "
                                "insert into item select g, 'Item ' || g from generate_series(1, %1) g")
                     .arg(kRows));
        db->Admin(QStringLiteral("create role %1 login; alter role %1 set default_transaction_read_only = on; "
                                 "grant usage on schema veran to %1; grant select on item to %1, veran_leitura")
                      .arg(reader));
        admin = db->ConnectAdmin();
    }
    static void TearDownTestSuite()
    {
        PQfinish(admin);
        db->Admin(QStringLiteral("drop owned by %1; drop role %1").arg(reader));
        delete db;
        db = nullptr;
    }
    void TearDown() override
    {
        database.reset();
        if (host)
            PQfinish(host);
    }

    // The host on a connection of its own, its reading side through the
    // proxy to `upstream` (a server's or the pooler's socket) as `conninfo`.
    void adopt(const QString &upstream, const QString &conninfo)
    {
        if (host) { // a case of its own: the last one's connections go first
            database->SetHandle(nullptr);
            PQfinish(host);
        }
        proxy.reset();
        proxy = std::make_unique<WireProxy>(upstream.toStdString(), dir.path().toStdString(), 7141);
        proxy->Start();
        host = db->Connect();
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        database->ReadingConnInfo = conninfo + QStringLiteral(" ") + QString::fromStdString(proxy->ConnInfo());
        database->SetHandle(host);
    }
    // The reading side straight to the primary, as a login of its own.
    void adoptDirect()
    {
        adopt(TestDatabase::ClusterDir() + QStringLiteral("/.s.PGSQL.5432"),
              QStringLiteral("dbname=%1 user=%2").arg(db->Name(), reader));
    }

    // The list read to its end; what the reading side sent meanwhile.
    WireProxy::Connection readList()
    {
        proxy->Reset();
        TQuery list;
        list.DatabaseName = QStringLiteral("Data_Base");
        list.SQL().SetText(QStringLiteral("select codigo, nome from item order by codigo"));
        list.Open();
        list.Last();
        EXPECT_EQ(list.RecordCount(), kRows);
        EXPECT_DOUBLE_EQ(list.Fields(0)->AsFloat(), kRows);
        const std::vector<WireProxy::Connection> seen = proxy->Connections();
        return seen.empty() ? WireProxy::Connection{} : seen.back();
    }

    PgReadingConnection *side() const { return database->Session()->readingConnection(); }

    static TestDatabase *db;
    static QString reader;
    static PGconn *admin;
    QTemporaryDir dir;
    std::unique_ptr<WireProxy> proxy;
    PGconn *host = nullptr;
};

TestDatabase *NamedStatementsTest::db = nullptr;
QString NamedStatementsTest::reader;
PGconn *NamedStatementsTest::admin = nullptr;

TEST_F(NamedStatementsTest, TheSameBatchTextIsParsedOncePerConnection)
{
    adoptDirect();
    const NamedUse first = namedUseOf(readList());
    EXPECT_EQ(first.parsed, 2) << proxy->Report();
    EXPECT_EQ(first.bound, 2);
    // The server holds them in the reading session, and the host's holds none.
    EXPECT_EQ(TestDatabase::ScalarOn(side()->connection(),
                                     "select count(*) from pg_prepared_statements where name like 'afericao%'"),
              QStringLiteral("2"));
    EXPECT_EQ(TestDatabase::ScalarOn(host, "select count(*) from pg_prepared_statements"), QStringLiteral("0"));

    const NamedUse again = namedUseOf(readList());
    EXPECT_EQ(again.parsed, 0) << proxy->Report();
    EXPECT_EQ(again.bound, 2);
    EXPECT_TRUE(side()->keepsStatements());
}

TEST_F(NamedStatementsTest, WithoutAReadingSideTheHostsConnectionKeepsNoStatement)
{
    host = db->Connect();
    database->ReadingConnInfo.clear();
    database->SetHandle(host);
    TQuery list;
    list.DatabaseName = QStringLiteral("Data_Base");
    list.SQL().SetText(QStringLiteral("select codigo from item order by codigo"));
    list.Open();
    list.Last();
    EXPECT_EQ(list.RecordCount(), kRows);
    EXPECT_EQ(TestDatabase::ScalarOn(host, "select count(*) from pg_prepared_statements"), QStringLiteral("0"));
}

// What the reading session lost between two lists: the next one reads whole,
// parsing its texts again, and the one after parses nothing.
TEST_F(NamedStatementsTest, StatementsTheSessionLostAreParsedAgain)
{
    const struct {
        const char *label;
        bool endSession; // the server ends it (a new one is opened); else it is reset
    } cases[] = {
        {"the server ended the session", true},
        {"the session was reset (DISCARD ALL)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        adoptDirect();
        readList();
        const int pid = side()->backendPid();
        if (c.endSession) {
            TestDatabase::ScalarOn(admin, "select pg_terminate_backend(" + QByteArray::number(pid) + ")");
            QThread::msleep(100);
        } else {
            PQclear(PQexec(side()->connection(), "DISCARD ALL"));
        }
        const WireProxy::Connection after = readList();
        EXPECT_EQ(namedUseOf(after).parsed, 2) << proxy->Report(); // both its texts
        EXPECT_EQ(namedUseOf(readList()).parsed, 0) << proxy->Report();
        EXPECT_TRUE(side()->keepsStatements());
        EXPECT_EQ(side()->backendPid() != pid, c.endSession);
    }
}

// A session that loses its statements again and again behaves as a
// transaction pool: from the second loss on, its batches go unnamed.
TEST_F(NamedStatementsTest, ASessionThatKeepsLosingThemGetsItsBatchesUnnamed)
{
    adoptDirect();
    readList();
    PQclear(PQexec(side()->connection(), "DISCARD ALL"));
    readList();
    EXPECT_TRUE(side()->keepsStatements());
    PQclear(PQexec(side()->connection(), "DISCARD ALL"));
    readList();
    EXPECT_FALSE(side()->keepsStatements());
    const NamedUse unnamed = namedUseOf(readList());
    EXPECT_EQ(unnamed.parsed, 0) << proxy->Report();
    EXPECT_EQ(unnamed.bound, 0);
}

// The site's reader alias: PgBouncer's transaction pool, which resets each
// server connection after every transaction. Every list reads whole while the
// module finds that out, and then sends its batches unnamed.
TEST_F(NamedStatementsTest, TheTransactionPoolIsFoundOnTheWire)
{
    if (!TestDatabase::InSiteShape())
        GTEST_SKIP() << "only the site shape has the pooler's reader alias";
    adopt(TestDatabase::ClusterDir() + QStringLiteral("/pooler/.s.PGSQL.6432"), db->ReadingConnInfo());
    for (int i = 0; i < 3; ++i)
        readList();
    EXPECT_FALSE(side()->keepsStatements());
    const NamedUse unnamed = namedUseOf(readList());
    EXPECT_EQ(unnamed.parsed, 0) << proxy->Report();
    EXPECT_EQ(unnamed.bound, 0);
}

// Behind the pool, a batch whose standby is a moment behind the list's
// opening waits for it and runs again; the statement it had parsed again
// after the first loss is lost once more by then, and is parsed again too.
TEST_F(NamedStatementsTest, ABatchThatWaitsForTheStandbyBehindThePoolStillReads)
{
    if (!TestDatabase::InSiteShape())
        GTEST_SKIP() << "only the site shape has the pooler's reader alias and a standby";
    adopt(TestDatabase::ClusterDir() + QStringLiteral("/pooler/.s.PGSQL.6432"), db->ReadingConnInfo());
    readList(); // its texts parsed, nothing lost yet
    const QByteArray standbyInfo = "host=" + (TestDatabase::ClusterDir() + QStringLiteral("/standby")).toUtf8()
                                   + " port=5432 user=postgres dbname=" + db->Name().toUtf8();
    PGconn *standby = PQconnectdb(standbyInfo.constData());
    ASSERT_EQ(PQstatus(standby), CONNECTION_OK) << PQerrorMessage(standby);
    ASSERT_EQ(TestDatabase::ScalarOn(standby, "select pg_wal_replay_pause()"), QString());
    PGconn *writer = db->Connect(); // a commit the standby has not replayed when the list opens
    PQclear(PQexec(writer, "update item set nome = nome where codigo = 1"));
    PQfinish(writer);
    std::thread resume([standby] {
        QThread::msleep(30); // well within the batch's wait for the standby
        PQclear(PQexec(standby, "select pg_wal_replay_resume()"));
    });
    readList();
    resume.join();
    PQfinish(standby);
}

} // namespace
