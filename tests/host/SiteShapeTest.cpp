// The read login, straight and (site_shape_test_site) in the site shape as
// scripts/erp-db starts it (--standby --pooler): it reads and writes nothing,
// and gets in nowhere without its password. In the site shape also: the role
// gate on the standby says it is the primary's; behind a transaction pool the
// hand-over is refused; and whatever hosts did through any pool, a client
// without the role password never finds the role's rights.
#include "SessaoDoHost.h"
#include "SessionRole.h"
#include "TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The first row of a statement's answer, its columns joined by "|", or the
// error's SQLSTATE and message.
struct Answer {
    QString row;
    QString state;
    QString message;
};

Answer ask(PGconn *c, const QByteArray &sql, const QList<QByteArray> &values = {})
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    PGresult *r = PQexecParams(c, sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    Answer a;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
        QStringList columns;
        for (int i = 0; i < PQnfields(r); ++i)
            columns << QString::fromUtf8(PQgetvalue(r, 0, i));
        a.row = columns.join(QLatin1Char('|'));
    }
    a.state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    a.message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    PQclear(r);
    return a;
}

QByteArray socketOf(const char *folder) { return (TestDatabase::ClusterDir() + QLatin1String(folder)).toUtf8(); }

// The module's login through the pooler (the alias named) or straight to a server folder.
QByteArray throughPooler(const QString &alias)
{
    return "host=" + socketOf("/pooler") + " port=6432 user=operador_doca dbname=" + alias.toUtf8();
}
QByteArray straightTo(const char *folder, const QString &database, const char *user = "operador_doca")
{
    return "host=" + socketOf(folder) + " port=5432 user=" + user + " dbname=" + database.toUtf8();
}

PGconn *open(const QByteArray &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.constData());
    if (PQstatus(c) != CONNECTION_OK)
        ADD_FAILURE() << "cannot connect (" << conninfo.constData() << "): " << PQerrorMessage(c);
    return c;
}

// A pool a site might get wrong: the module's login in transaction pooling
// on the primary, two server connections.
void addTransactionPool(const QString &alias, const QString &database)
{
    const QString folder = TestDatabase::ClusterDir() + QStringLiteral("/pooler");
    const int lock = ::open((folder + QStringLiteral("/aliases.lock")).toLocal8Bit().constData(), O_CREAT | O_WRONLY,
                            0600);
    ASSERT_GE(lock, 0);
    ::flock(lock, LOCK_EX);
    QFile aliases(folder + QStringLiteral("/aliases.ini"));
    ASSERT_TRUE(aliases.open(QIODevice::Append));
    aliases.write(alias.toUtf8() + " = host=" + TestDatabase::ClusterDir().toUtf8()
                  + " port=5432 dbname=" + database.toUtf8() + " pool_mode=transaction pool_size=2\n");
    aliases.close();
    PGconn *console = open("host=" + folder.toUtf8() + " port=6432 user=postgres dbname=pgbouncer");
    PGresult *r = PQexec(console, "RELOAD");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(console);
    ::flock(lock, LOCK_UN);
    ::close(lock);
}

// The reading side's login, as the reading side reaches it: straight to the
// primary, or in the site shape through the reader alias to the standby.
class ReadLoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("read_login")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static TestDatabase *db;
};

TestDatabase *ReadLoginTest::db = nullptr;

TEST_F(ReadLoginTest, ReadsWhatTheListsReadAndWritesNothing)
{
    const QByteArray conninfo = db->ReadingConnInfo().toUtf8();
    ASSERT_FALSE(conninfo.isEmpty()) << "the run names the read login's reading side";
    if (TestDatabase::InSiteShape())
        EXPECT_TRUE(conninfo.contains("dbname=" + db->Name().toUtf8() + "_leitura")) << conninfo.constData();
    PGconn *reader = open(conninfo);
    EXPECT_EQ(
        ask(reader, "select current_user, current_database(), current_setting('default_transaction_read_only')").row,
        QStringLiteral("afericao_leitor|%1|on").arg(db->Name()));
    EXPECT_EQ(ask(reader, "select pg_is_in_recovery()").row,
              TestDatabase::InSiteShape() ? QStringLiteral("t") : QStringLiteral("f"));
    EXPECT_EQ(ask(reader, "select count(*) from veran_fro.equipamento_ctl_temperatura").row, QStringLiteral("460"));
    for (const char *write :
         {"update veran_fro.equipamento set descricao = 'x' where codigo_equipamento = 1",
          "delete from veran_fro.equipamento_ctl_temperatura where id_equipamento_ctl_temperatura = 1"}) {
        SCOPED_TRACE(write);
        EXPECT_EQ(ask(reader, write).state, QStringLiteral("25006"));
    }
    const Answer gate = ask(reader, "select veran.verifica_senha_papel('VERAN_USER', $1)",
                            {TestDatabase::RolePassword().toUtf8()});
    EXPECT_EQ(gate.state, QStringLiteral("42501"));
    EXPECT_EQ(gate.message, QStringLiteral("o login de leitura afericao_leitor não abre o papel VERAN_USER"));
    PQfinish(reader);
}

TEST_F(ReadLoginTest, WithoutItsPasswordGetsInNowhere)
{
    QList<QByteArray> servers{"host=" + socketOf("") + " port=5432 dbname=" + db->Name().toUtf8()};
    if (TestDatabase::InSiteShape())
        servers << "host=" + socketOf("/pooler") + " port=6432 dbname=" + db->Name().toUtf8() + "_leitura"
                << "host=" + socketOf("/standby") + " port=5432 dbname=" + db->Name().toUtf8();
    for (const QByteArray &where : servers) {
        SCOPED_TRACE(where.constData());
        PGconn *c = PQconnectdb((where + " user=afericao_leitor passfile=/nonexistent").constData());
        EXPECT_NE(PQstatus(c), CONNECTION_OK);
        PQfinish(c);
    }
}

// What the site shape adds: a standby, and pools a host may be put in.
class SiteShapeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!TestDatabase::InSiteShape())
            return;
        db = new TestDatabase(QStringLiteral("site"));
        addTransactionPool(transactionAlias(), db->Name());
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        if (!db)
            GTEST_SKIP() << "runs in the site shape only (site_shape_test_site)";
    }
    static QString transactionAlias() { return db->Name() + QStringLiteral("_transacao"); }
    static QString readerAlias() { return db->Name() + QStringLiteral("_leitura"); }

    static TestDatabase *db;
};

TestDatabase *SiteShapeTest::db = nullptr;

TEST_F(SiteShapeTest, TheRoleGateOnTheStandbySaysTheRoleOpensOnThePrimaryOnly)
{
    for (const QByteArray &conninfo : {straightTo("/standby", db->Name()), throughPooler(readerAlias())}) {
        SCOPED_TRACE(conninfo.constData());
        PGconn *host = open(conninfo);
        const Answer wrong = ask(host, "select veran.verifica_senha_papel('VERAN_USER', $1)",
                                 {QByteArrayLiteral("ERRADA0000000000000000000000X")});
        EXPECT_EQ(wrong.state, QStringLiteral("28P01"));
        try {
            OpenSessionRole(host); // as the ERP does at login
            ADD_FAILURE() << "the role opened on a standby";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
                QStringLiteral("o papel VERAN_USER só se abre no servidor primário")))
                << e.what();
        }
        EXPECT_EQ(ask(host, "select current_user").row, QStringLiteral("operador_doca"));
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
        PQfinish(host);
    }
}

TEST_F(SiteShapeTest, BehindATransactionPoolTheHandOverIsRefusedWithItsReason)
{
    PGconn *host = open(throughPooler(transactionAlias()));
    try {
        OpenSessionRole(host); // refused when the pool switched processes; else the pool's reset takes the role back
        VerificaSessaoDoHost(host);
        ADD_FAILURE() << "a host behind a transaction pool was taken";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("pooler em modo transação"))) << e.what();
    }
    PQfinish(host);
}

TEST_F(SiteShapeTest, WhateverHostsDidAPasswordlessClientOfAnyPoolHasNoRole)
{
    struct Pool {
        QString alias;
        int connections; // at least as many as the pool can hold for the login here
    };
    const Pool pools[] = {{db->Name(), 8}, {transactionAlias(), 2}, {readerAlias(), 2}};
    for (const Pool &pool : pools) {
        // Hosts log in as the ERP does, at once, and leave without undoing anything.
        std::vector<PGconn *> hosts;
        for (int i = 0; i < pool.connections; ++i)
            hosts.push_back(open(throughPooler(pool.alias)));
        for (PGconn *h : hosts) {
            try {
                OpenSessionRole(h);
                ask(h, "select veran.pkg_veran__set_empresa(1)");
                ask(h, "select count(*) from veran_fro.equipamento_ctl_temperatura");
            } catch (const std::exception &) {
                // refused in this pool: what matters is what it leaves behind
            }
        }
        for (PGconn *h : hosts)
            PQfinish(h);
    }
    for (const Pool &pool : pools) {
        SCOPED_TRACE(pool.alias.toStdString());
        // As many clients at once as the pool has server connections, each
        // holding its own inside a transaction.
        std::vector<PGconn *> clients;
        for (int i = 0; i < pool.connections; ++i) {
            clients.push_back(open(throughPooler(pool.alias)));
            PQclear(PQexec(clients.back(), "BEGIN"));
        }
        for (PGconn *c : clients) {
            EXPECT_EQ(ask(c, "select current_user, pg_has_role('veran_user', 'USAGE')").row,
                      QStringLiteral("operador_doca|f"));
            EXPECT_EQ(ask(c, "select count(*) from veran_fro.equipamento_ctl_temperatura").state,
                      QStringLiteral("42501"));
        }
        for (PGconn *c : clients)
            PQfinish(c);
    }
}

} // namespace
