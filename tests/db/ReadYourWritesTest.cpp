// In the site shape (a hot standby, PgBouncer in front) a list's later batches
// are served by the standby, and still show every commit made before the list
// opened: a standby behind that point does not serve them, the primary does.
#include "TDatabase.h"
#include "TQuery.h"
#include "ModuleFixture.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ReadYourWritesTest : public ModuleFixture {
protected:
    ReadYourWritesTest() : ModuleFixture(db) {}
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("read_your_writes")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        if (!TestDatabase::InSiteShape())
            GTEST_SKIP() << "only the site shape has a standby";
        const QByteArray standbyInfo = "host=" + (TestDatabase::ClusterDir() + QStringLiteral("/standby")).toUtf8()
                                       + " port=5432 user=postgres dbname=" + db->Name().toUtf8();
        standby = PQconnectdb(standbyInfo.constData());
        ASSERT_EQ(PQstatus(standby), CONNECTION_OK) << PQerrorMessage(standby);
        ASSERT_EQ(TestDatabase::ScalarOn(standby, "select pg_is_in_recovery()"), QStringLiteral("t"));
    }
    void TearDown() override
    {
        if (standby) {
            TestDatabase::ScalarOn(standby, "select pg_wal_replay_resume()");
            PQfinish(standby);
        }
    }

    // Company 1's gaugings, newest first: several batches.
    std::unique_ptr<TQuery> list()
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Data_Base");
        q->SQL().SetText(QStringLiteral("select id_equipamento_ctl_temperatura, observacao "
                                        "from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1 "
                                        "order by id_equipamento_ctl_temperatura desc"));
        q->Open();
        return q;
    }

    // The transactions the standby has served on the suite's database.
    int servedByStandby() const
    {
        return TestDatabase::ScalarOn(standby,
                                      "select xact_commit + xact_rollback from pg_stat_database where datname = '"
                                          + db->Name().toUtf8() + "'")
            .toInt();
    }

    // The key of the list's row at `position` (0 the newest), past its first batch.
    QString keyDeepInTheList() const
    {
        return db->Scalar(
            QStringLiteral("select id_equipamento_ctl_temperatura from veran_fro.equipamento_ctl_temperatura "
                           "where codigo_empresa = 1 order by 1 desc offset 250 limit 1"));
    }

    static TestDatabase *db;
    PGconn *standby = nullptr;
};

TestDatabase *ReadYourWritesTest::db = nullptr;

TEST_F(ReadYourWritesTest, TheStandbyServesTheListsLaterBatches)
{
    ASSERT_FALSE(database->ReadingConnInfo.isEmpty());
    const int before = servedByStandby();
    auto q = list();
    q->Last();
    ASSERT_GT(q->RecordCount(), 300);
    // Statistics reach the view in the standby's own time.
    int served = before;
    for (int i = 0; i < 50 && served == before; ++i) {
        QThread::msleep(100);
        TestDatabase::ScalarOn(standby, "select pg_stat_clear_snapshot()");
        served = servedByStandby();
    }
    EXPECT_GT(served, before) << "no batch was read on the standby";
}

TEST_F(ReadYourWritesTest, AStandbyBehindTheListsOpeningLeavesItsBatchesToThePrimary)
{
    const QString key = keyDeepInTheList();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_EQ(TestDatabase::ScalarOn(standby, "select pg_wal_replay_pause()"), QString());
    // Committed on the primary, not replayed on the standby.
    PGconn *writer = db->Connect();
    PGresult *w = PQexec(writer, ("update veran_fro.equipamento_ctl_temperatura set observacao = 'Gravada agora' "
                                  "where id_equipamento_ctl_temperatura = "
                                  + key.toUtf8())
                                     .constData());
    ASSERT_EQ(PQresultStatus(w), PGRES_COMMAND_OK) << PQerrorMessage(writer);
    PQclear(w);
    PQfinish(writer);
    ASSERT_NE(TestDatabase::ScalarOn(standby, "select observacao from veran_fro.equipamento_ctl_temperatura "
                                              "where id_equipamento_ctl_temperatura = "
                                                  + key.toUtf8()),
              QStringLiteral("Gravada agora"))
        << "the standby must be behind for this test";

    auto q = list();
    ASSERT_TRUE(q->Locate(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"), key.toDouble()));
    EXPECT_EQ(q->FieldByName(QStringLiteral("OBSERVACAO"))->AsString(), QStringLiteral("Gravada agora"));
    q->Last();
    EXPECT_EQ(q->RecordCount(), db->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura "
                                                          "where codigo_empresa = 1"))
                                    .toInt());
}

} // namespace
