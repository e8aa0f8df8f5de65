// Queries read ahead: asked before the round trip the connection makes anyway,
// opened after it without one of their own; and never an answer that another
// statement, another value, an error or the end of the event made stale.
#include "EDatabaseError.h"
#include "ModuleFixture.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "WireProxy.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ReadAhead : public ModuleFixture {
protected:
    ReadAhead() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("read_ahead"));
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40) not null);"
                                "create sequence item_seq"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("truncate item; insert into item values (1, 'Caixa'), (2, 'Palete'), (3, 'Lona')"));
        proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7041);
        proxy->Start();
        host = PQconnectdb((proxy->ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        TestDatabase::OpenRole(host);
        db->Adopt(*database, host);
        contagem = query(QStringLiteral("select count(*) from item"));
        nome = query(QStringLiteral("select nome from item where codigo = :codigo"));
        nome->ParamByName(QStringLiteral("codigo")).SetAsFloat(2);
    }
    void TearDown() override
    {
        if (database->InTransaction())
            database->Rollback();
        contagem->Close();
        nome->Close();
        db->Adopt(*database);
        PQfinish(host);
    }

    std::unique_ptr<TQuery> query(const QString &sql) const
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = database->DatabaseName;
        q->SQL().SetText(sql);
        return q;
    }
    void exec(const QString &sql) const
    {
        auto q = query(sql);
        q->ExecSQL();
    }
    // The round trips `action` makes on the host's connection.
    int roundTrips(const std::function<void()> &action)
    {
        proxy->Reset();
        action();
        return proxy->Total().roundTrips;
    }
    // The name `nome` finds, opened anew.
    QString nomeLido()
    {
        nome->Close();
        nome->Open();
        return nome->Fields(0)->AsString();
    }
    // What a user's event ends with: the event loop waits for the next.
    static void fimDoEvento()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static TestDatabase *db;
    QTemporaryDir dir;
    std::unique_ptr<WireProxy> proxy;
    PGconn *host = nullptr;
    std::unique_ptr<TQuery> contagem, nome;
};

TestDatabase *ReadAhead::db = nullptr;

// Read ahead, a query opens on the answer the round trip before it brought:
// a small query and a list that goes on by batches after its first one.
TEST_F(ReadAhead, AQueryAskedAheadOpensWithoutARoundTripOfItsOwn)
{
    db->Exec(QStringLiteral("insert into item select g, 'Item ' || g from generate_series(4, 250) g"));
    auto lista = query(QStringLiteral("select codigo, nome from item order by codigo"));
    nome->ReadAhead();
    lista->ReadAhead();
    EXPECT_EQ(roundTrips([&] { contagem->Open(); }), 1) << proxy->Report();
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    EXPECT_EQ(roundTrips([&] {
                  nome->Open();
                  lista->Open();
              }),
              0)
        << proxy->Report();
    EXPECT_EQ(contagem->Fields(0)->AsInteger(), 250);
    EXPECT_EQ(nome->Fields(0)->AsString(), QStringLiteral("Palete"));
    EXPECT_EQ(lista->FetchedCount(), TQuery::kFetchBatch);
    lista->Last();
    EXPECT_EQ(lista->RecordCount(), 250);
    EXPECT_DOUBLE_EQ(lista->Fields(0)->AsFloat(), 250);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
}

// Opened before any round trip carried it, a query asked ahead reads itself,
// once: it no longer rides along.
TEST_F(ReadAhead, AQueryOpenedBeforeItsReadAheadWentOutIsSentOnce)
{
    nome->ReadAhead();
    EXPECT_EQ(roundTrips([&] { nome->Open(); }), 1) << proxy->Report();
    EXPECT_EQ(nome->Fields(0)->AsString(), QStringLiteral("Palete"));
    int vezes = 0;
    for (const WireProxy::Connection &c : proxy->Connections())
        for (const WireProxy::Message &m : c.log)
            vezes += m.type == 'P' && QString::fromStdString(m.text).contains(QStringLiteral("where codigo"));
    EXPECT_EQ(vezes, 1) << proxy->Report();
}

// Between the read and the Open, anything that may change the answer makes it
// go; the query then runs at its Open and reads what is there now.
TEST_F(ReadAhead, AnAnswerThatMayBeStaleIsNeverUsed)
{
    const struct {
        const char *caso;
        std::function<void()> entre; // runs after the answer came, before the Open
        const char *lido;
        int idasDoOpen;
    } casos[] = {
        {"nothing between", [] {}, "Palete", 0},
        {"a statement on the connection",
         [this] { exec(QStringLiteral("update item set nome = 'Palete azul' where codigo = 2")); }, "Palete azul", 1},
        {"another value bound", [this] { nome->ParamByName(QStringLiteral("codigo")).SetAsFloat(3); }, "Lona", 1},
        {"the end of the event",
         [] {
             db->Exec(QStringLiteral("update item set nome = 'Palete verde' where codigo = 2"));
             fimDoEvento();
         },
         "Palete verde", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        db->Exec(QStringLiteral("update item set nome = 'Palete' where codigo = 2"));
        nome->Close();
        nome->ParamByName(QStringLiteral("codigo")).SetAsFloat(2);
        nome->ReadAhead();
        contagem->Close();
        contagem->Open();
        c.entre();
        EXPECT_EQ(roundTrips([&] { nome->Open(); }), c.idasDoOpen) << proxy->Report();
        EXPECT_EQ(nome->Fields(0)->AsString(), QString::fromUtf8(c.lido));
    }
}

// Inside a transaction a read rides with the change and reads what it wrote:
// the transaction's own COMMIT keeps the answer, a rollback undoes it.
TEST_F(ReadAhead, AReadWithTheChangeStandsAfterItsCommitOnly)
{
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "commit" : "rollback");
        nome->ParamByName(QStringLiteral("codigo")).SetAsFloat(4);
        database->StartTransaction();
        nome->ReadAhead();
        EXPECT_EQ(roundTrips([&] { exec(QStringLiteral("insert into item values (4, 'Saco')")); }), 1)
            << proxy->Report();
        if (confirma)
            database->Commit();
        else
            database->Rollback();
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
        EXPECT_EQ(roundTrips([&] { nome->Open(); }), confirma ? 0 : 1) << proxy->Report();
        EXPECT_EQ(nome->IsEmpty(), !confirma);
        nome->Close();
    }
}

// A read ahead that fails (at run time, or because it writes) takes nothing
// with it: the round trip's own statements do what they do alone, the
// transaction stays usable, and each query raises or reads at its own Open.
TEST_F(ReadAhead, AFailingReadAheadFailsOnlyAtItsOwnOpen)
{
    auto zero = query(QStringLiteral("select 1 / (codigo - codigo) from item"));
    auto proximo = query(QStringLiteral("select nextval('item_seq') n from dual"));
    for (const bool emTransacao : {false, true}) {
        SCOPED_TRACE(emTransacao ? "in a transaction" : "on its own");
        zero->ReadAhead();
        proximo->ReadAhead();
        nome->ReadAhead();
        if (emTransacao) {
            database->StartTransaction();
            exec(QStringLiteral("insert into item values (5, 'Fardo')"));
            database->Commit();
            EXPECT_EQ(db->Scalar(QStringLiteral("select nome from item where codigo = 5")), QStringLiteral("Fardo"));
        } else {
            contagem->Open();
            EXPECT_EQ(contagem->Fields(0)->AsInteger(), 3);
            contagem->Close();
        }
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
        try {
            zero->Open();
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.SqlState(), QStringLiteral("22012")) << e.Message().toStdString();
        }
        proximo->Open();
        EXPECT_GT(proximo->Fields(0)->AsInteger(), 0);
        proximo->Close();
        EXPECT_EQ(roundTrips([&] { nome->Open(); }), 1) << proxy->Report();
        EXPECT_EQ(nome->Fields(0)->AsString(), QStringLiteral("Palete"));
        nome->Close();
    }

    // The round trip itself failing: the query asked ahead still opens.
    auto falha = query(QStringLiteral("select 1 from tabela_que_nao_existe"));
    nome->ReadAhead();
    EXPECT_THROW(falha->Open(), EDatabaseError);
    EXPECT_EQ(nomeLido(), QStringLiteral("Palete"));
}

} // namespace
