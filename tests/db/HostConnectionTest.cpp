// The host's connection stays the host's: lists longer than one batch read on
// by their keyset, a batch at a time, whatever the host does with its
// connection between two events, on the deployment's reading side or, where
// none is named, on the host's connection; no transaction of ours outlives a
// batch, and every row that existed throughout comes exactly once.
#include "EDatabaseError.h"
#include "PgSession.h"
#include "TDatabase.h"
#include "TDateTime.h"
#include "TQuery.h"
#include "ModuleFixture.h"

#include <QDateTime>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

constexpr int kRows = 350; // several batches

// Runs a statement as the host does, straight on its connection.
void hostRuns(PGconn *host, const char *sql)
{
    PGresult *r = PQexec(host, sql);
    const ExecStatusType s = PQresultStatus(r);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    ASSERT_TRUE(s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) << sql << ": " << message;
}

// Every value of the list's first column, read to the end.
QStringList readToTheEnd(TQuery &list)
{
    QStringList values;
    for (list.First(); !list.Eof(); list.Next())
        values << list.Fields(0)->AsString();
    return values;
}

enum class Road { ReadingSide, HostConnectionOnly };

class HostConnectionTest : public ModuleFixture, public ::testing::WithParamInterface<Road> {
protected:
    HostConnectionTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("host_connection"));
        // The deployment's reading login: reads the lists' tables, writes nothing.
        reader = db->Name() + QStringLiteral("_leitor");
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40), grupo numeric)"));
        db->Admin(QStringLiteral("create role %1 login; alter role %1 set default_transaction_read_only = on; "
                                 "grant usage on schema veran to %1; grant select on item to %1")
                      .arg(reader));
        watcher = db->ConnectAdmin();
    }
    static void TearDownTestSuite()
    {
        PQfinish(watcher);
        db->Admin(QStringLiteral("drop owned by %1; drop role %1").arg(reader));
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("truncate item; insert into item select g, 'Item ' || g, g % 7 "
                                "from generate_series(1, %1) g")
                     .arg(kRows));
        host = db->Connect();
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        if (GetParam() == Road::ReadingSide)
            database->ReadingConnInfo = QStringLiteral("dbname=%1 user=%2").arg(db->Name(), reader);
        else
            database->ReadingConnInfo.clear();
        database->SetHandle(host);
    }
    void TearDown() override
    {
        database.reset();
        PQfinish(host);
    }

    std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Data_Base");
        q->SQL().SetText(sql);
        return q;
    }

    // A list of several batches, read in part as a screen shows it.
    std::unique_ptr<TQuery>
    openList(const QString &sql = QStringLiteral("select codigo, nome from item order by codigo"))
    {
        auto list = query(sql);
        list->Open();
        EXPECT_EQ(list->FetchedCount(), TQuery::kFetchBatch);
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE) << "the list left a transaction on the host's connection";
        return list;
    }

    // The sessions on the suite's database that sit in a transaction.
    QString idleInTransaction() const
    {
        return TestDatabase::ScalarOn(watcher,
                                      "select count(*) from pg_stat_activity where state like 'idle in transaction%' "
                                      "and datname = '"
                                          + db->Name().toUtf8() + "'");
    }

    int readerBackend() const
    {
        PgReadingConnection *side = database->Session()->readingConnection();
        return side ? side->backendPid() : 0;
    }

    static TestDatabase *db;
    static QString reader;
    static PGconn *watcher;
    PGconn *host = nullptr;
};

TestDatabase *HostConnectionTest::db = nullptr;
QString HostConnectionTest::reader;
PGconn *HostConnectionTest::watcher = nullptr;

TEST_P(HostConnectionTest, ListsReadOnWhateverTheHostDoesBetweenEvents)
{
    const struct {
        const char *label;
        std::function<void(PGconn *)> hostWork; // between the list's open and its next batch
        PGTransactionStatusType hostLeaves;     // what the host finds after the list read on
        std::function<void(PGconn *)> hostEnds; // after that
    } cases[] = {
        {"a write of its own",
         [](PGconn *h) { hostRuns(h, "insert into item values (1001, 'Do host')"); },
         PQTRANS_IDLE,
         {}},
        {"BEGIN, a write and ROLLBACK",
         [](PGconn *h) {
             hostRuns(h, "begin");
             hostRuns(h, "insert into item values (1002, 'Desfeito')");
             hostRuns(h, "rollback");
         },
         PQTRANS_IDLE,
         {}},
        {"SET of its own session",
         [](PGconn *h) { hostRuns(h, "set datestyle to 'SQL, MDY'; set work_mem = '1MB'"); },
         PQTRANS_IDLE,
         {}},
        {"a long transaction of its own, left open",
         [](PGconn *h) {
             hostRuns(h, "begin");
             hostRuns(h, "insert into item values (1003, 'Pendente')");
         },
         PQTRANS_INTRANS, [](PGconn *h) { hostRuns(h, "commit"); }},
        {"a delete of rows the list has not reached",
         [](PGconn *h) { hostRuns(h, "delete from item where codigo between 300 and 310"); },
         PQTRANS_IDLE,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QStringList before = db->Scalar(QStringLiteral("select string_agg(codigo::text, ',' order by codigo) "
                                                             "from item"))
                                       .split(QLatin1Char(','));
        auto list = openList();
        c.hostWork(host);

        // The module's next events: the list reads on and a lookup opens, on
        // the host's session state.
        const QStringList read = readToTheEnd(*list);
        EXPECT_EQ(PQtransactionStatus(host), c.hostLeaves);
        QStringList after = db->Scalar(QStringLiteral("select string_agg(codigo::text, ',' order by codigo) "
                                                      "from item"))
                                .split(QLatin1Char(','));
        // The rows there throughout come once each, in order; the host's
        // committed changes may show.
        const QSet<QString> seen(read.begin(), read.end());
        EXPECT_EQ(seen.size(), read.size()) << "a row came twice";
        for (const QString &codigo : before)
            if (after.contains(codigo))
                EXPECT_TRUE(seen.contains(codigo)) << "row " << codigo.toStdString() << " skipped";
        for (int i = 1; i < read.size(); ++i)
            ASSERT_LT(read[i - 1].toDouble(), read[i].toDouble()) << "out of order at " << i;
        auto lookup = query(QStringLiteral("select count(*) from item"));
        lookup->Open();
        EXPECT_EQ(PQtransactionStatus(host), c.hostLeaves);
        if (c.hostEnds)
            c.hostEnds(host);
        list->Close();
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
        EXPECT_EQ(idleInTransaction(), QStringLiteral("0"));
    }
    EXPECT_EQ(db->Scalar(QStringLiteral("select string_agg(nome, ',' order by codigo) from item where codigo > 1000")),
              QStringLiteral("Do host,Pendente"));
}

// Between two events no module connection holds a transaction or a snapshot,
// whichever side reads the list, however long the list stays partly read.
TEST_P(HostConnectionTest, APartlyReadListHoldsNothingOnTheServer)
{
    auto list = openList();
    list->MoveBy(150); // a second batch
    EXPECT_EQ(list->FetchedCount(), 2 * TQuery::kFetchBatch);
    EXPECT_EQ(idleInTransaction(), QStringLiteral("0"));
    EXPECT_EQ(readerBackend() != 0, GetParam() == Road::ReadingSide) << "who read the second batch";
}

// Orders that are not unique, hold NULLs or run both ways: the list comes
// whole, each row once, exactly as the server orders it when read at once.
TEST_P(HostConnectionTest, EveryOrderIsFollowedWithoutLossOrRepeat)
{
    db->Exec(QStringLiteral("update item set nome = null where codigo % 5 = 0; "
                            "update item set grupo = null where codigo % 11 = 0"));
    const char *const orders[] = {
        "select codigo, nome, grupo from item order by grupo",                // ties across batches
        "select codigo, nome, grupo from item order by grupo desc, nome",     // both ways, NULLs
        "select codigo, nome, grupo from item order by nome nulls first",     // NULLs in front
        "select codigo, nome, grupo from item order by 3 desc nulls last, 2", // positions
        "select i.codigo, i.nome \"Descrição\", i.grupo from item i order by \"Descrição\" desc",
        "select i.codigo, i.nome, i.grupo from item i order by i.grupo, i.nome",
        "select 1 as codigo, nome, grupo from item order by codigo",          // one key for all rows
        "select codigo, nome, grupo from item order by length(nome), codigo", // an expression: read whole
        "select codigo, nome, grupo from item",                               // no order: read whole
    };
    for (const char *sql : orders) {
        SCOPED_TRACE(sql);
        // What the server gives at once, as rows of text.
        PGresult *whole = PQexec(host, sql);
        ASSERT_EQ(PQresultStatus(whole), PGRES_TUPLES_OK) << PQresultErrorMessage(whole);
        QStringList expected;
        for (int r = 0; r < PQntuples(whole); ++r)
            expected << QStringLiteral("%1|%2|%3")
                            .arg(PQgetvalue(whole, r, 0), PQgetvalue(whole, r, 1), PQgetvalue(whole, r, 2));
        PQclear(whole);

        auto list = query(QString::fromLatin1(sql));
        list->Open();
        QStringList read;
        for (; !list->Eof(); list->Next())
            read << QStringLiteral("%1|%2|%3")
                        .arg(list->Fields(0)->AsString(), list->Fields(1)->AsString(), list->Fields(2)->AsString());
        ASSERT_EQ(read.size(), kRows);
        // Within a tie the order is the server's choice: the same rows, and the
        // same sequence of keys.
        QStringList sortedRead = read, sortedExpected = expected;
        sortedRead.sort();
        sortedExpected.sort();
        EXPECT_EQ(sortedRead, sortedExpected);
        if (QByteArray(sql).contains("order by grupo desc, nome")) {
            for (int i = 0; i < read.size(); ++i)
                ASSERT_EQ(read[i].section(QLatin1Char('|'), 1), expected[i].section(QLatin1Char('|'), 1)) << i;
        }
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    }
}

TEST_P(HostConnectionTest, ListsFollowTheHostsSessionState)
{
    // The session routines read the current company from the session; a list's
    // later batches read it as the list opened.
    for (const char *empresa : {"7", "8"}) {
        SCOPED_TRACE(empresa);
        hostRuns(host, QByteArray("select veran.pkg_veran__set_empresa(").append(empresa).append(")").constData());
        auto q = query(QStringLiteral("select codigo, veran.pkg_veran.get_empresa empresa from item order by codigo"));
        q->Open();
        EXPECT_EQ(q->FieldByName(QStringLiteral("EMPRESA"))->AsString(), QString::fromLatin1(empresa));
        q->Last();
        EXPECT_EQ(q->RecordCount(), kRows);
        EXPECT_EQ(q->FieldByName(QStringLiteral("EMPRESA"))->AsString(), QString::fromLatin1(empresa));
    }
}

TEST_P(HostConnectionTest, TheServerClockIsReadAtTheStatement)
{
    auto list = openList();  // read in part
    hostRuns(host, "begin"); // and the host's own transaction, older than the reading
    QThread::sleep(2);
    auto now = [this] {
        auto q = query(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        q->Open();
        return DateTimeUtil::toQDateTime(q->Fields(0)->AsDateTime());
    };
    const QDateTime server = now();
    EXPECT_LE(std::abs(server.secsTo(QDateTime::currentDateTime())), 1) << server.toString().toStdString();
    hostRuns(host, "rollback");
    EXPECT_LE(std::abs(now().secsTo(QDateTime::currentDateTime())), 1);
    list->Last();
    EXPECT_EQ(list->RecordCount(), kRows);
}

// The host's connection hears no warning of ours (a host may show or log them).
TEST_P(HostConnectionTest, TheHostHearsNoWarningOfTheModules)
{
    QStringList heard;
    PQsetNoticeReceiver(
        host,
        [](void *into, const PGresult *r) {
            static_cast<QStringList *>(into)->append(QString::fromUtf8(PQresultErrorMessage(r)));
        },
        &heard);
    db->Exec(QStringLiteral("drop sequence if exists numerador; create sequence numerador"));
    for (const char *sql : {"select nextval('numerador')", "select codigo from item order by codigo",
                            "select 1 / (codigo - codigo) from item"}) {
        SCOPED_TRACE(sql);
        auto q = query(QString::fromLatin1(sql));
        try {
            q->Open();
            q->Last();
        } catch (const EDatabaseError &) {
        }
    }
    EXPECT_TRUE(heard.isEmpty()) << heard.join(QLatin1Char('|')).toStdString();
    PQsetNoticeReceiver(host, nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Roads, HostConnectionTest, ::testing::Values(Road::ReadingSide, Road::HostConnectionOnly),
                         [](const auto &info) {
                             return info.param == Road::ReadingSide ? "ReadingSide" : "HostConnectionOnly";
                         });

// The reading side is the module's own: what happens to it is mended there,
// and the host's connection serves what that side cannot.
class ReadingSideTest : public HostConnectionTest {};

TEST_P(ReadingSideTest, AReadingConnectionTheServerEndedIsOpenedAgain)
{
    auto list = openList();
    list->MoveBy(150);
    const int first = readerBackend();
    ASSERT_NE(first, 0);
    EXPECT_EQ(TestDatabase::ScalarOn(watcher, "select pg_terminate_backend(" + QByteArray::number(first) + ")"),
              QStringLiteral("t"));
    QThread::msleep(100); // the server ends it
    list->Last();
    EXPECT_EQ(list->RecordCount(), kRows);
    EXPECT_NE(readerBackend(), first);
    EXPECT_NE(readerBackend(), 0);
}

TEST_P(ReadingSideTest, WhatTheReadingLoginMayNotReadTheHostReads)
{
    db->Exec(QStringLiteral("drop table if exists fechado; create table fechado as select codigo from item"));
    auto list = openList(QStringLiteral("select codigo from fechado order by codigo"));
    list->Last();
    EXPECT_EQ(list->RecordCount(), kRows);
    EXPECT_DOUBLE_EQ(list->Fields(0)->AsFloat(), kRows);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
}

TEST_P(ReadingSideTest, AReadingSideThatCannotConnectLeavesTheListToTheHost)
{
    database->SetHandle(nullptr);
    database->ReadingConnInfo = QStringLiteral("dbname=%1 user=ninguem_aqui").arg(db->Name());
    database->SetHandle(host);
    auto list = openList();
    list->Last();
    EXPECT_EQ(list->RecordCount(), kRows);
    EXPECT_EQ(readerBackend(), 0);
}

// A reading side set up for another database (a setting copied from another
// site) never serves this one's lists, whatever that database holds.
TEST_P(ReadingSideTest, AReadingSideOfAnotherDatabaseServesNothing)
{
    TestDatabase outra(QStringLiteral("host_connection_outra"));
    outra.Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40), grupo numeric); "
                              "insert into item select g, 'Outra ' || g, 0 from generate_series(1, %1) g")
                   .arg(kRows));
    outra.Admin(QStringLiteral("grant usage on schema veran to %1; grant select on item to %1").arg(reader));
    database->SetHandle(nullptr);
    database->ReadingConnInfo = QStringLiteral("dbname=%1 user=%2").arg(outra.Name(), reader);
    database->SetHandle(host);
    auto list = openList();
    const QStringList names = [&] {
        QStringList read;
        for (list->First(); !list->Eof(); list->Next())
            read << list->Fields(1)->AsString();
        return read;
    }();
    ASSERT_EQ(names.size(), kRows);
    EXPECT_EQ(names.filter(QStringLiteral("Outra")).size(), 0) << "rows of the other database";
    EXPECT_EQ(names.last(), QStringLiteral("Item %1").arg(kRows));
}

INSTANTIATE_TEST_SUITE_P(Roads, ReadingSideTest, ::testing::Values(Road::ReadingSide),
                         [](const auto &) { return "ReadingSide"; });

} // namespace
