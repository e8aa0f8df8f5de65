// The host's connection stays the host's: lists longer than one batch read on
// whatever the host does with its connection between two events, on the
// module's reading connection and, where none can be opened, on the host's own.
#include "EDatabaseError.h"
#include "PgSession.h"
#include "TDatabase.h"
#include "TDateTime.h"
#include "TQuery.h"
#include "ModuleFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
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

QString scalarOn(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    const QString value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                                  : QStringLiteral("<error>");
    PQclear(r);
    return value;
}

enum class Road { ReadingConnection, HostConnectionOnly };

class HostConnectionTest : public ModuleFixture, public ::testing::WithParamInterface<Road> {
protected:
    HostConnectionTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("host_connection"));
        // A login allowed one connection: the module cannot open one of its own beside it.
        lonely = db->Name() + QStringLiteral("_um");
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40))"));
        db->Admin(QStringLiteral("create role %1 login connection limit 1; grant all on item to %1").arg(lonely));
    }
    static void TearDownTestSuite()
    {
        db->Admin(QStringLiteral("drop owned by %1; drop role %1").arg(lonely));
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("truncate item; insert into item select g, 'Item ' || g from generate_series(1, %1) g")
                     .arg(kRows));
        if (GetParam() == Road::ReadingConnection) {
            host = db->Connect();
        } else {
            const QByteArray info = "dbname=" + db->Name().toUtf8() + " user=" + lonely.toUtf8();
            host = PQconnectdb(info.constData());
        }
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        db->Adopt(*database, host);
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
    std::unique_ptr<TQuery> openList()
    {
        auto list = query(QStringLiteral("select codigo, nome from item order by codigo"));
        list->Open();
        EXPECT_EQ(list->FetchedCount(), TQuery::kFetchBatch);
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE) << "the list left a transaction on the host's connection";
        return list;
    }

    bool onReadingConnection() const { return database->Session()->readingConnection() != nullptr; }

    static TestDatabase *db;
    static QString lonely;
    PGconn *host = nullptr;
};

TestDatabase *HostConnectionTest::db = nullptr;
QString HostConnectionTest::lonely;

TEST_P(HostConnectionTest, ListsReadOnWhateverTheHostDoesBetweenEvents)
{
    const struct {
        const char *label;
        std::function<void(PGconn *)> hostWork;  // between the list's open and its next batch
        PGTransactionStatusType hostLeaves;       // what the host finds after the list read on
        std::function<void(PGconn *)> hostEnds;   // after that
    } cases[] = {
        {"a write of its own",
         [](PGconn *h) { hostRuns(h, "insert into item values (1001, 'Do host')"); }, PQTRANS_IDLE, {}},
        {"BEGIN, a write and ROLLBACK",
         [](PGconn *h) {
             hostRuns(h, "begin");
             hostRuns(h, "insert into item values (1002, 'Desfeito')");
             hostRuns(h, "rollback");
         },
         PQTRANS_IDLE, {}},
        {"SET of its own session",
         [](PGconn *h) { hostRuns(h, "set datestyle to 'SQL, MDY'; set work_mem = '1MB'"); }, PQTRANS_IDLE, {}},
        {"a long transaction of its own, left open",
         [](PGconn *h) {
             hostRuns(h, "begin");
             hostRuns(h, "insert into item values (1003, 'Pendente')");
         },
         PQTRANS_INTRANS, [](PGconn *h) { hostRuns(h, "commit"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const int atOpen = db->Scalar(QStringLiteral("select count(*) from item")).toInt();
        auto list = openList();
        EXPECT_EQ(onReadingConnection(), GetParam() == Road::ReadingConnection);

        c.hostWork(host);

        // The module's next events: the list reads on, a lookup opens and a save
        // question is asked of the database, all on the host's session state.
        EXPECT_EQ(list->RecordCount(), atOpen);
        list->Last();
        EXPECT_DOUBLE_EQ(list->Fields(0)->AsFloat(), atOpen > kRows ? 1000 + atOpen - kRows : kRows);
        auto lookup = query(QStringLiteral("select count(*) from item"));
        lookup->Open();
        EXPECT_EQ(PQtransactionStatus(host), c.hostLeaves);
        if (c.hostLeaves == PQTRANS_INTRANS) { // the host's own work is part of its session
            EXPECT_EQ(lookup->Fields(0)->AsInteger(), atOpen + 1);
        }
        if (c.hostEnds)
            c.hostEnds(host);
        list->Close();
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    }
    EXPECT_EQ(db->Scalar(QStringLiteral("select string_agg(nome, ',' order by codigo) from item where codigo > 1000")),
              QStringLiteral("Do host,Pendente"));
}

TEST_P(HostConnectionTest, ListsFollowTheHostsSessionState)
{
    // The session routines read the current company from the session; the
    // reading connection takes it over at each open.
    for (const char *empresa : {"7", "8"}) {
        SCOPED_TRACE(empresa);
        hostRuns(host, QByteArray("select veran.pkg_veran__set_empresa(") .append(empresa).append(")").constData());
        auto q = query(QStringLiteral("select veran.pkg_veran.get_empresa empresa, codigo from item order by codigo"));
        q->Open();
        EXPECT_EQ(q->FieldByName(QStringLiteral("EMPRESA"))->AsString(), QString::fromLatin1(empresa));
    }
}

TEST_P(HostConnectionTest, TheServerClockIsReadAtTheStatement)
{
    auto list = openList(); // read in part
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
    EXPECT_EQ(list->RecordCount(), kRows);
}

// The host's connection hears no warning of ours (a host may show or log them).
TEST_P(HostConnectionTest, TheHostHearsNoWarningOfTheModules)
{
    QStringList heard;
    PQsetNoticeReceiver(host, [](void *into, const PGresult *r) {
        static_cast<QStringList *>(into)->append(QString::fromUtf8(PQresultErrorMessage(r)));
    }, &heard);
    db->Exec(QStringLiteral("drop sequence if exists numerador; create sequence numerador; "
                            "grant all on numerador to %1").arg(lonely));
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

INSTANTIATE_TEST_SUITE_P(Roads, HostConnectionTest,
                         ::testing::Values(Road::ReadingConnection, Road::HostConnectionOnly),
                         [](const auto &info) {
                             return info.param == Road::ReadingConnection ? "ReadingConnection" : "HostConnectionOnly";
                         });

// The reading connection's transaction never sits idle longer than the
// setting: the server keeps the rest of the list, and the list reads on
// with the rows as they were when it opened.
TEST(ReadingConnectionIdle, AListLeftPartlyReadLetsItsTransactionGo)
{
    TestDatabase db(QStringLiteral("reading_idle"));
    db.Exec(QStringLiteral("create table item(codigo numeric primary key); "
                           "insert into item select generate_series(1, %1)").arg(kRows));
    qputenv("AFERICAO_LIST_IDLE_SECONDS", "0.5");
    TDatabase database;
    database.DatabaseName = QStringLiteral("Data_Base");
    db.Adopt(database);
    TQuery list;
    list.DatabaseName = QStringLiteral("Data_Base");
    list.SQL().SetText(QStringLiteral("select codigo from item order by codigo"));
    list.Open();
    PgReadingConnection *reader = database.Session()->readingConnection();
    ASSERT_NE(reader, nullptr);
    PGconn *watcher = db.ConnectAdmin(); // sees the state of every session
    const QByteArray state = "select state from pg_stat_activity where pid = " + QByteArray::number(reader->backendPid());
    EXPECT_EQ(scalarOn(watcher, state), QStringLiteral("idle in transaction"));
    db.Exec(QStringLiteral("insert into item values (9999)"));

    QElapsedTimer waited;
    waited.start();
    while (reader->inTransaction() && waited.elapsed() < 10000)
        QTest::qWait(50); // the event loop runs, as the host's does
    EXPECT_FALSE(reader->inTransaction());
    EXPECT_EQ(scalarOn(watcher, state), QStringLiteral("idle"));

    EXPECT_EQ(list.RecordCount(), kRows);
    list.Last();
    EXPECT_DOUBLE_EQ(list.Fields(0)->AsFloat(), kRows);
    list.Close();
    PQfinish(watcher);
    qunsetenv("AFERICAO_LIST_IDLE_SECONDS");
}

// The reading connection is a second session of the login, which is no member
// of the session's role: without the right password it cannot have the role,
// and the host's connection serves the list, whole and without a word.
TEST(ReadingConnectionRole, WithoutTheRolePasswordTheHostsConnectionServes)
{
    TestDatabase db(QStringLiteral("reading_role"));
    db.Exec(QStringLiteral("create table item(codigo numeric primary key); "
                           "insert into item select generate_series(1, %1)").arg(kRows));
    const struct {
        const char *label;
        std::function<QString()> password;
        bool readsOnItsOwn;
    } cases[] = {
        {"right password", [] { return TestDatabase::RolePassword(); }, true},
        {"wrong password", [] { return QStringLiteral("ERRADA0000000000000000000000X"); }, false},
        {"no password setting", nullptr, false},
        {"the setting raises", []() -> QString { throw std::runtime_error("sem senha"); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TDatabase database;
        database.DatabaseName = QStringLiteral("Data_Base");
        database.RolePassword = c.password;
        database.SetHandle(db.Connection());
        TQuery list;
        list.DatabaseName = QStringLiteral("Data_Base");
        list.SQL().SetText(QStringLiteral("select codigo from item order by codigo"));
        list.Open();
        PgReadingConnection *reader = database.Session()->readingConnection();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->inTransaction(), c.readsOnItsOwn) << "the list's cursor is on the reading connection";
        EXPECT_EQ(PQtransactionStatus(db.Connection()), PQTRANS_IDLE);
        list.Last();
        EXPECT_EQ(list.RecordCount(), kRows);
        EXPECT_EQ(db.Scalar(QStringLiteral("select current_user")), QStringLiteral("veran_user"));
    }
}

} // namespace
