#include "TestDatabase.h"
#include "WireProxy.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

namespace {

class WireProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("wire_proxy"));
        db->Exec(QStringLiteral("CREATE TABLE public.gravado (x int)"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7001);
        proxy->Start();
    }

    // A connection through the proxy with the role open, as the ERP's are;
    // counting starts after it.
    PGconn *connect()
    {
        const std::string info = proxy->ConnInfo() + " dbname=" + db->Name().toStdString();
        PGconn *c = PQconnectdb(info.c_str());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        TestDatabase::OpenRole(c);
        proxy->Reset();
        return c;
    }
    static bool ok(PGresult *r)
    {
        const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return good;
    }
    // How many rows hold `x`, once the server has ended every other session
    // of the suite's database (a cut connection's backend ends a moment
    // later). Only the superuser sees what the other sessions are doing.
    static int rowsWith(int x)
    {
        PGconn *admin = db->ConnectAdmin();
        for (int i = 0; i < 250; ++i) {
            PGresult *r = PQexec(admin, "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND pid <> pg_backend_pid() AND state <> 'idle'");
            const bool quiet = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) == "0";
            PQclear(r);
            if (quiet)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        PQfinish(admin);
        return db->Scalar(QStringLiteral("SELECT count(*) FROM public.gravado WHERE x = %1").arg(x)).toInt();
    }

    static TestDatabase *db;
    QTemporaryDir dir;
    std::unique_ptr<WireProxy> proxy;
};

TestDatabase *WireProxyTest::db = nullptr;

TEST_F(WireProxyTest, CountsRoundTripsNotStatements)
{
    PGconn *c = connect();
    ASSERT_TRUE(ok(PQexec(c, "SELECT 1")));
    // Three statements in one pipeline: one wait for the server.
    ASSERT_TRUE(PQenterPipelineMode(c));
    for (const char *sql : {"BEGIN", "SELECT 2", "COMMIT"}) {
        ASSERT_TRUE(PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
        ASSERT_TRUE(PQpipelineSync(c));
    }
    int syncs = 0;
    while (syncs < 3) {
        PGresult *r = PQgetResult(c);
        if (r && PQresultStatus(r) == PGRES_PIPELINE_SYNC)
            ++syncs;
        PQclear(r);
    }
    ASSERT_TRUE(PQexitPipelineMode(c));

    const std::vector<WireProxy::Connection> seen = proxy->Connections();
    ASSERT_EQ(seen.size(), 1u);
    const WireProxy::Connection &conn = seen.front();
    EXPECT_EQ(conn.roundTrips, 2);
    EXPECT_EQ(conn.count('Q'), 1);
    EXPECT_EQ(conn.count('P'), 3);
    EXPECT_EQ(conn.count('B'), 3);
    EXPECT_EQ(conn.count('E'), 3);
    EXPECT_EQ(conn.count('S'), 3);
    EXPECT_EQ(conn.log.front().text, "SELECT 1");
    EXPECT_EQ(conn.log[1].type, 'P');
    EXPECT_EQ(conn.log[1].text, "BEGIN");
    EXPECT_NE(proxy->Report().find("2 round trips"), std::string::npos) << proxy->Report();

    // A second connection counts apart; the total adds them up.
    PGconn *other = connect();
    ASSERT_TRUE(ok(PQexec(other, "SELECT 3")));
    ASSERT_TRUE(ok(PQexec(c, "SELECT 4")));
    EXPECT_EQ(proxy->Connections().at(1).roundTrips, 1);
    EXPECT_EQ(proxy->Total().roundTrips, 2);
    EXPECT_EQ(proxy->Total().count('Q'), 2);
    PQfinish(other);

    proxy->Reset();
    EXPECT_EQ(proxy->Connections().front().roundTrips, 0);
    EXPECT_TRUE(proxy->Connections().front().log.empty());
    PQfinish(c);
}

TEST_F(WireProxyTest, DelaysEveryAnswer)
{
    PGconn *c = connect();
    proxy->SetDelay(std::chrono::milliseconds(80));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ok(PQexec(c, "SELECT 1")));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
    EXPECT_EQ(proxy->Connections().front().roundTrips, 3);
    PQfinish(c);
}

// The server's time is what it spent on the statements, not the delay the
// answers were held back for.
TEST_F(WireProxyTest, ServerTimeLeavesTheDelayOut)
{
    PGconn *c = connect();
    proxy->SetDelay(std::chrono::milliseconds(400));
    ASSERT_TRUE(ok(PQexec(c, "SELECT pg_sleep(0.05)")));
    const std::chrono::microseconds server = proxy->Connections().front().serverTime;
    EXPECT_GE(server, std::chrono::milliseconds(50));
    EXPECT_LT(server, std::chrono::milliseconds(400));
    proxy->Reset();
    EXPECT_EQ(proxy->Connections().front().serverTime.count(), 0);
    PQfinish(c);
}

// A COMMIT cut before it reaches the server leaves nothing; cut after, the
// server commits though the client never hears it. Either way the client
// only knows that its connection is gone.
TEST_F(WireProxyTest, CutsAtTheCommit)
{
    const struct {
        WireProxy::Cut when;
        bool extended; // sent as Parse/Bind/Execute/Sync rather than a simple query
        int rows;
    } cases[] = {
        {WireProxy::Cut::Before, false, 0},
        {WireProxy::Cut::After, false, 1},
        {WireProxy::Cut::Before, true, 0},
        {WireProxy::Cut::After, true, 1},
    };
    int x = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << x);
        ++x;
        PGconn *c = connect();
        proxy->CutAt("commit", k.when);
        ASSERT_TRUE(ok(PQexec(c, "BEGIN")));
        ASSERT_TRUE(ok(PQexec(c, ("INSERT INTO public.gravado VALUES (" + std::to_string(x) + ")").c_str())));
        EXPECT_FALSE(proxy->CutDone());
        PGresult *r = k.extended ? PQexecParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0)
                                 : PQexec(c, "COMMIT");
        EXPECT_FALSE(ok(r));
        EXPECT_EQ(PQstatus(c), CONNECTION_BAD);
        EXPECT_TRUE(proxy->CutDone());
        EXPECT_FALSE(proxy->Connections().back().open);
        EXPECT_EQ(rowsWith(x), k.rows);
        PQfinish(c);
    }
}

// The same proxy as a program of its own, for benches: started as a child,
// it reports what it counted when it is told to stop.
TEST(WireProxyProgram, CountsAndReportsOnTermination)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess proxy;
    proxy.start(QStringLiteral(WIRE_PROXY_PROGRAM),
                {QStringLiteral("--listen"), dir.path(), QStringLiteral("--port"), QStringLiteral("7006")});
    ASSERT_TRUE(proxy.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath(QStringLiteral(".s.PGSQL.7006"))); }, 5000));
    TestDatabase db(QStringLiteral("wire_proxy_program"));
    const std::string info = "host=" + dir.path().toStdString() + " port=7006 dbname=" + db.Name().toStdString();
    PGconn *c = PQconnectdb(info.c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    PQclear(PQexec(c, "SELECT 41 + 1"));
    PQfinish(c);
    proxy.terminate();
    ASSERT_TRUE(proxy.waitForFinished(5000));
    const QString report = QString::fromUtf8(proxy.readAllStandardOutput());
    // Closed or not yet, as the client's goodbye and the signal race.
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("^connection 1( \\(closed\\))?: 1 round trips"))))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("  Q SELECT 41 + 1"))) << report.toStdString();
    EXPECT_EQ(proxy.exitCode(), 0);
}

} // namespace
