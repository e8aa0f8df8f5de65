// The data-access layer against a real database: parameters, field types,
// batch fetching, dataset states, cached updates, transactions and the
// adopted connection.
#include "CommitInDoubt.h"
#include "ExpectThrows.h"
#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "TUpdateSQL.h"
#include "ModuleFixture.h"
#include "WireProxy.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A division by zero, as the server reports it.
void divisaoPorZero(const EDatabaseError &e)
{
    EXPECT_EQ(e.SqlState(), QStringLiteral("22012")) << e.Message().toStdString();
}

// The server's error answers to the session on `conn` while `run` runs, read
// back from the protocol trace.
int errorsOn(PGconn *conn, const std::function<void()> &run)
{
    FILE *trace = std::tmpfile();
    PQtrace(conn, trace);
    run();
    PQuntrace(conn);
    std::rewind(trace);
    int errors = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, trace))
        errors += std::strstr(line, "\tErrorResponse\t") != nullptr;
    std::fclose(trace);
    return errors;
}

class QueryTest : public ModuleFixture {
protected:
    QueryTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("query"));
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40) not null, "
                                "preco numeric(10,2), criado timestamp(0), foto bytea)"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("truncate item"));
        db->Exec(QStringLiteral("insert into item values (1, 'Caixa', 10.5, '2026-12-15 12:00:00', null),"
                                " (2, 'Palete', 99, null, null), (3, 'Lona', null, null, null)"));
    }
    void TearDown() override
    {
        if (database && database->InTransaction())
            database->Rollback();
    }

    std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("data_base"); // names compare without regard to case
        q->SQL().SetText(sql);
        return q;
    }

    static TestDatabase *db;
};

TestDatabase *QueryTest::db = nullptr;

TEST_F(QueryTest, OneValueServesEveryOccurrenceOfAName)
{
    auto q = query(QStringLiteral("select codigo from item where codigo = :cod or codigo = :COD + 1 order by 1"));
    ASSERT_EQ(q->Params().Count(), 1);
    q->ParamByName(QStringLiteral("Cod")).SetAsFloat(1);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(q->Fields(0)->AsFloat(), 1);
}

TEST_F(QueryTest, HostileTextIsDataNeverSql)
{
    const QString hostile = QStringLiteral("X'); drop table item; --");
    auto ins = query(QStringLiteral("insert into item(codigo, nome) values (:c, :n)"));
    ins->ParamByName(QStringLiteral("c")).SetAsFloat(50);
    ins->ParamByName(QStringLiteral("n")).SetAsString(hostile);
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);

    auto q = query(QStringLiteral("select nome from item where nome = :n"));
    q->ParamByName(QStringLiteral("n")).SetAsString(hostile);
    q->Open();
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->Fields(0)->AsString(), hostile);
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from item")), QStringLiteral("4"));
}

TEST_F(QueryTest, EmptyStringIsBoundAsNull)
{
    auto q = query(QStringLiteral("select count(*) n from item where :texto is null"));
    q->ParamByName(QStringLiteral("texto")).SetAsString(QString());
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
}

TEST_F(QueryTest, FieldTypesAndDatesAsDayCounts)
{
    auto q = query(QStringLiteral("select codigo, nome, preco, criado, foto from item where codigo = 1"));
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("CODIGO"))->DataType(), TFieldType::ftFloat);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->DataType(), TFieldType::ftString);
    EXPECT_EQ(q->FieldByName(QStringLiteral("criado"))->DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(q->FieldByName(QStringLiteral("foto"))->DataType(), TFieldType::ftBlob);
    // 2026-12-15 is day 46371 after 1899-12-30; noon is half a day.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("criado"))->AsDateTime(), 46371.5);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("preco"))->AsFloat(), 10.5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("preco"))->AsString(), QStringLiteral("10,5"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("foto"))->IsNull());
    // Unquoted names come back in capitals, quoted ones as written.
    auto named = query(QStringLiteral("select 1 um, 2 \"Código\" from dual"));
    named->Open();
    EXPECT_EQ(named->Fields(0)->FieldName(), QStringLiteral("UM"));
    EXPECT_EQ(named->Fields(1)->FieldName(), QStringLiteral("Código"));
}

// Numbers read as text with 15 significant digits, as the ERP shows them, with
// the decimal comma.
TEST_F(QueryTest, NumbersAsTextWithFifteenDigits)
{
    const struct {
        const char *expression;
        const char *text;
    } cases[] = {
        {"10.5", "10,5"},
        {"-18", "-18"},
        {"7199998", "7199998"},
        {"1/3.0", "0,333333333333333"},
        {"-16.25", "-16,25"},
        {"999999999999999", "999999999999999"},
        {"123456789012345678", "1,23456789012346e+17"},
        {"1e20", "1e+20"},
        {"0.00001", "1e-05"},
        {"0.0001", "0,0001"},
        {"2/3.0", "0,666666666666667"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        auto q = query(QStringLiteral("select %1 v from dual").arg(QLatin1String(c.expression)));
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsString(), QString::fromLatin1(c.text));
    }
}

// Every shape the server writes a date or time in comes back as the wall-clock
// time it shows: fractions to the millisecond, the zone offset dropped.
TEST_F(QueryTest, DateAndTimeShapesAsTheServerWritesThem)
{
    const struct {
        const char *expression;
        QDateTime expected;
    } cases[] = {
        {"date '2026-12-15'", QDateTime(QDate(2026, 12, 15), QTime(0, 0))},
        {"timestamp '2026-12-15 10:20:30'", QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30))},
        {"timestamp '2026-02-28 23:59:59.1'", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 100))},
        {"timestamp '2026-12-15 10:20:30.123456'", QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30, 123))},
        {"timestamp '2026-12-15 10:20:30.999999'", QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30, 999))},
        {"timestamptz '2026-12-15 10:20:30.5+00' at time zone 'UTC' at time zone 'UTC'",
         QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30, 500))},
        {"timestamp 'infinity'", QDateTime()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        auto q = query(QStringLiteral("select %1 v from dual").arg(QLatin1String(c.expression)));
        q->Open();
        EXPECT_EQ(q->Fields(0)->DataType(), TFieldType::ftDateTime);
        EXPECT_EQ(q->Fields(0)->Value().toDateTime(), c.expected);
    }
    // With its offset, a time with zone keeps the digits the session shows.
    auto zoned = query(QStringLiteral("select to_char(now(), 'YYYY-MM-DD HH24:MI:SS') texto, "
                                      "date_trunc('second', now()) momento from dual"));
    zoned->Open();
    EXPECT_EQ(zoned->Fields(1)->Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              zoned->Fields(0)->AsString());
}

TEST_F(QueryTest, DateAndBlobParametersRoundTrip)
{
    QByteArray bytes("BM\x00\x01\xff", 5);
    auto ins = query(QStringLiteral("insert into item(codigo, nome, criado, foto) values (9, 'x', :d, :f)"));
    ins->ParamByName(QStringLiteral("d")).SetAsDateTime(46371.75); // 18:00
    ins->ParamByName(QStringLiteral("f")).SetAsBlob(bytes);
    ins->ExecSQL();
    EXPECT_EQ(db->Scalar(QStringLiteral("select to_char(criado, 'YYYY-MM-DD HH24:MI') from item where codigo = 9")),
              QStringLiteral("2026-12-15 18:00"));
    auto q = query(QStringLiteral("select foto from item where codigo = 9"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsBytes(), bytes);
}

TEST_F(QueryTest, LargeResultIsFetchedInBatchesAsNeeded)
{
    auto q = query(QStringLiteral("select g from generate_series(1, 200000) g order by g"));
    q->Open();
    EXPECT_EQ(q->FetchedCount(), TQuery::kFetchBatch);
    EXPECT_FALSE(q->AllFetched());
    for (int i = 0; i < TQuery::kFetchBatch + 5; ++i)
        q->Next();
    EXPECT_EQ(q->FetchedCount(), 2 * TQuery::kFetchBatch);
    EXPECT_DOUBLE_EQ(q->Fields(0)->AsFloat(), TQuery::kFetchBatch + 6);
    EXPECT_EQ(q->RecordCount(), 200000);
    EXPECT_TRUE(q->AllFetched());
}

TEST_F(QueryTest, LocateMovesToTheValueOrStaysWhereItWas)
{
    auto q = query(QStringLiteral("select codigo, nome from item order by codigo"));
    q->Open();
    q->Next(); // on 2
    EXPECT_TRUE(q->Locate(QStringLiteral("codigo"), 3));
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Lona"));
    EXPECT_TRUE(q->Locate(QStringLiteral("NOME"), QStringLiteral("Caixa")));
    EXPECT_EQ(q->RecNo(), 1);
    q->Next();
    EXPECT_FALSE(q->Locate(QStringLiteral("codigo"), 99.0));
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_FALSE(q->Eof());
}

TEST_F(QueryTest, OpenCursorSurvivesCommitsOnTheConnection)
{
    auto q = query(QStringLiteral("select g from generate_series(1, 1000) g"));
    q->Open();
    database->StartTransaction();
    auto upd = query(QStringLiteral("update item set preco = 1 where codigo = 3"));
    upd->ExecSQL();
    database->Commit();
    EXPECT_EQ(q->RecordCount(), 1000);
}

// A list read in part reads on to its end, whatever runs on the connection
// meanwhile: every row it had when it opened comes once, in order (a row
// committed since may come too); that work commits as it always did, and the
// session is never left inside a transaction of the list's.
TEST_F(QueryTest, PartlyReadListReadsOnAfterOtherWorkOnTheConnection)
{
    db->Exec(QStringLiteral("insert into item(codigo, nome) select g, 'Item ' || g from generate_series(4, 250) g"));
    PGconn *other = db->Connect();
    auto countSeenElsewhere = [other] {
        PGresult *r = PQexec(other, "select count(*) from item");
        const int n = atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return n;
    };
    db->Exec(QStringLiteral("drop sequence if exists numerador; create sequence numerador"));
    // Each returns how many rows it added.
    const struct {
        const char *label;
        std::function<int(TDatabase &, TQuery &insert)> work;
    } cases[] = {
        {"a statement on its own",
         [](TDatabase &, TQuery &insert) {
             insert.ExecSQL();
             return 1;
         }},
        {"a transaction",
         [](TDatabase &d, TQuery &insert) {
             d.StartTransaction();
             insert.ExecSQL();
             d.Commit();
             return 1;
         }},
        {"a lookup read whole",
         [this](TDatabase &, TQuery &) {
             auto lookup = query(QStringLiteral("select nome from item where codigo = 2"));
             lookup->Open();
             EXPECT_EQ(lookup->Fields(0)->AsString(), QStringLiteral("Palete"));
             return 0;
         }},
        {"a failing lookup",
         [this](TDatabase &, TQuery &) {
             auto broken = query(QStringLiteral("select nome from item where codigo = 1 / (codigo - codigo)"));
             EXPECT_THROW(broken->Open(), EDatabaseError);
             return 0;
         }},
        {"a sequence's next value",
         [this](TDatabase &, TQuery &) {
             auto next = query(QStringLiteral("select nextval('numerador')"));
             next->Open();
             EXPECT_EQ(next->Fields(0)->AsInteger(), 1);
             return 0;
         }},
    };
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto list = query(QStringLiteral("select codigo from item order by codigo"));
        list->Open();
        const int before = 250 + added;
        ASSERT_EQ(list->FetchedCount(), TQuery::kFetchBatch);
        EXPECT_FALSE(database->InTransaction());

        auto insert = query(QStringLiteral("insert into item(codigo, nome) values (:c, 'Novo')"));
        insert->ParamByName(QStringLiteral("c")).SetAsFloat(1000 + added + 1);
        added += c.work(*database, *insert);
        EXPECT_EQ(countSeenElsewhere(), 250 + added); // committed, as before

        QList<double> read;
        for (list->First(); !list->Eof(); list->Next())
            read << list->Fields(0)->AsFloat();
        ASSERT_GE(read.size(), before);
        for (int i = 0; i < 250; ++i)
            ASSERT_DOUBLE_EQ(read[i], i + 1) << "the rows of the open list, once each and in order";
        for (int i = 250; i < read.size(); ++i)
            EXPECT_DOUBLE_EQ(read[i], 1000 + i - 249) << "only rows committed since, after them";
        list->Close();
        EXPECT_EQ(PQtransactionStatus(db->Connection()), PQTRANS_IDLE);
    }

    // Closed before anything else ran: nothing of the list's stays open either.
    auto list = query(QStringLiteral("select codigo from item order by codigo"));
    list->Open();
    list->Close();
    EXPECT_EQ(PQtransactionStatus(db->Connection()), PQTRANS_IDLE);
    PQfinish(other);
}

// An error met past the first rows reaches the list's own fetch, never the
// unrelated command that happened to run meanwhile, and the session goes on.
TEST_F(QueryTest, ErrorPastTheFirstRowsReachesTheListsNextFetch)
{
    // Fails on its 151st row, in the second batch: the costly check runs only
    // for the rows a batch hands out.
    db->Exec(
        QStringLiteral("create or replace function falha_apos_150(g int) returns int language plpgsql cost 10000 as "
                       "$$ begin if g > 150 then raise division_by_zero; end if; return g; end $$"));
    const char *sql = "select g, falha_apos_150(g) from generate_series(1, 300) g order by g";
    const struct {
        const char *label;
        bool workInBetween;
        bool besideAnotherList;
    } cases[] = {{"read on", false, false},
                 {"kept while other work runs", true, false},
                 {"read beside another list", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto other = query(QStringLiteral("select g from generate_series(1, 250) g"));
        if (c.besideAnotherList)
            other->Open();
        auto list = query(QString::fromLatin1(sql));
        list->Open();
        ASSERT_EQ(list->FetchedCount(), TQuery::kFetchBatch);
        if (c.workInBetween) {
            auto upd = query(QStringLiteral("update item set nome = 'Depois' where codigo = 1"));
            EXPECT_NO_THROW(upd->ExecSQL());
        }
        expectThrowsWith<EDatabaseError>([&] { list->Last(); }, divisaoPorZero,
                                         "the division by zero must reach the list");
        if (c.besideAnotherList) {
            EXPECT_EQ(other->RecordCount(), 250);
            other->Close();
        }
        EXPECT_EQ(PQtransactionStatus(db->Connection()), PQTRANS_IDLE);
        auto again = query(QStringLiteral("select count(*) from item"));
        again->Open();
        EXPECT_EQ(again->Fields(0)->AsInteger(), 3);
    }
    EXPECT_EQ(db->Scalar(QStringLiteral("select nome from item where codigo = 1")), QStringLiteral("Depois"));
}

TEST_F(QueryTest, EditKeepsOldAndNewValuesUntilPostOrCancel)
{
    auto q = query(QStringLiteral("select codigo, nome from item order by codigo"));
    q->Open();
    EXPECT_THROW(q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("x")), EDatabaseError);
    q->Edit();
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Caixote"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->OldValue().toString(), QStringLiteral("Caixa"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->NewValue().toString(), QStringLiteral("Caixote"));
    q->Cancel();
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Caixa"));
}

class CachedUpdatesTest : public QueryTest {
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        q = query(QStringLiteral("select codigo, nome, preco from item order by codigo"));
        upd = std::make_unique<TUpdateSQL>();
        upd->DataSet = q.get();
        upd->InsertSQL.SetText(QStringLiteral("insert into item(codigo, nome, preco) values (:codigo, :nome, :preco)"));
        upd->ModifySQL.SetText(QStringLiteral(
            "update item set codigo = :codigo, nome = :nome, preco = :preco where codigo = :OLD_codigo"));
        upd->DeleteSQL.SetText(QStringLiteral("delete item where codigo = :OLD_codigo"));
        q->CachedUpdates = true;
        q->UpdateObject = upd.get();
        q->AfterInsert = [this](TDataSet *) { ++inserts; };
        q->AfterPost = [this](TDataSet *) { ++posts; };
        q->AfterDelete = [this](TDataSet *) { ++deletes; };
        q->Open();
    }
    void save()
    {
        database->StartTransaction();
        try {
            q->ApplyUpdates();
            database->Commit();
        } catch (...) {
            database->Rollback();
            throw;
        }
        q->CommitUpdates();
    }
    QString rows()
    {
        return db->Scalar(QStringLiteral("select string_agg(codigo || ':' || nome, ',' order by codigo) from item"));
    }
    // The table's rows as at the start of the test, read again.
    void restart()
    {
        q->CancelUpdates();
        q->Close();
        db->Exec(QStringLiteral(
            "truncate item; insert into item(codigo, nome) values (1, 'Caixa'), (2, 'Palete'), (3, 'Lona')"));
        q->Open();
    }

    std::unique_ptr<TQuery> q;
    std::unique_ptr<TUpdateSQL> upd;
    int inserts = 0, posts = 0, deletes = 0;
};

TEST_F(CachedUpdatesTest, ChangesReachTheDatabaseOnlyWhenApplied)
{
    q->Edit();
    q->FieldByName(QStringLiteral("codigo"))->SetAsFloat(10); // key change: OLD_ finds the row
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Caixa grande"));
    q->Post();
    q->Next();
    q->Delete();
    q->Append();
    q->FieldByName(QStringLiteral("codigo"))->SetAsFloat(7);
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Saco"));
    q->Post();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete,3:Lona"));

    save();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(rows(), QStringLiteral("3:Lona,7:Saco,10:Caixa grande"));
}

TEST_F(CachedUpdatesTest, FailedApplyRollsBackAndKeepsTheCache)
{
    q->Edit();
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Mudou"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("codigo"))->SetAsFloat(2); // duplicate key
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Repetido"));
    q->Post();
    expectThrowsWith<EDatabaseError>([&] { save(); },
                                     [](const EDatabaseError &e) {
                                         EXPECT_TRUE(e.Message().contains(QStringLiteral("duplicate key")))
                                             << e.Message().toStdString();
                                         EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
                                     },
                                     "a duplicate key must fail");
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete,3:Lona")); // the modify was rolled back too
    EXPECT_TRUE(q->UpdatesPending());

    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecordCount(), 3);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Caixa"));
}

TEST_F(CachedUpdatesTest, ChangeOfARecordAnotherSessionDeletedOrRekeyedFailsAndKeepsTheCache)
{
    const struct {
        const char *meanwhile; // committed by another session after our read
        bool deleting;         // our change of record 1: delete it, else rename it
    } cases[] = {
        {"delete from item where codigo = 1", false},
        {"update item set codigo = 11 where codigo = 1", false},
        {"delete from item where codigo = 1", true},
        {"update item set codigo = 11 where codigo = 1", true},
    };
    PGconn *other = db->Connect();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.meanwhile) + (c.deleting ? " / delete" : " / modify"));
        restart();
        q->SetRecNo(2);
        q->Delete(); // applied first, and fine
        q->First();
        if (c.deleting) {
            q->Delete();
        } else {
            q->Edit();
            q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Caixote"));
            q->Post();
        }
        PQclear(PQexec(other, c.meanwhile));
        const QString afterOther = rows();
        ASSERT_NE(afterOther, QStringLiteral("1:Caixa,2:Palete,3:Lona"));

        expectThrowsWith<EDatabaseError>([&] { save(); },
                                         QStringLiteral("O registro foi alterado ou excluído por outro usuário."),
                                         "a change that touches no row must fail");
        EXPECT_FALSE(database->InTransaction());
        EXPECT_EQ(rows(), afterOther) << "the delete of record 2 is rolled back too";
        EXPECT_TRUE(q->UpdatesPending());
        q->First();
        if (c.deleting) {
            EXPECT_EQ(q->RecordCount(), 1);
        } else {
            EXPECT_EQ(q->RecordCount(), 2);
            EXPECT_EQ(q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Caixote"));
            EXPECT_EQ(q->UpdateStatus(), TUpdateStatus::usModified);
        }
    }
    PQfinish(other);
}

// A change of a record another session changed after our read fails as well,
// also when the other session changed only a column this one left alone (the
// modify writes every column back, as read); a change that left the values as
// they were is no conflict.
TEST_F(CachedUpdatesTest, ChangeOfARecordAnotherSessionChangedFailsAndOverwritesNothing)
{
    const struct {
        const char *meanwhile;
        bool fails;
        const char *row1; // afterwards
    } cases[] = {
        {"update item set nome = 'Outro' where codigo = 1", true, "1:Outro:"},
        {"update item set preco = 1 where codigo = 1", true, "1:Caixa:1.00"},
        {"update item set nome = nome, preco = null where codigo = 1", false, "1:Caixote:"},
    };
    PGconn *other = db->Connect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        restart();
        q->Edit();
        q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Caixote"));
        q->Post();
        PQclear(PQexec(other, c.meanwhile));
        QString erro;
        try {
            save();
        } catch (const EDatabaseError &e) {
            erro = e.Message();
        }
        EXPECT_EQ(erro, c.fails ? QStringLiteral("O registro foi alterado ou excluído por outro usuário.") : QString());
        EXPECT_EQ(db->Scalar(QStringLiteral("select codigo || ':' || nome || ':' || coalesce(preco::text, '') "
                                            "from item where codigo = 1")),
                  QString::fromUtf8(c.row1));
        EXPECT_FALSE(database->InTransaction());
        EXPECT_EQ(q->UpdatesPending(), c.fails) << "a failed save keeps the change to try again";
    }
    PQfinish(other);
}

// The session's own save is what the next save compares with, also where the
// column rounded what was written (10.555 in a numeric(10,2)): saving the same
// record again is no conflict.
TEST_F(CachedUpdatesTest, SavingARecordAgainAfterItsOwnSaveIsNoConflict)
{
    q->Edit();
    q->FieldByName(QStringLiteral("preco"))->SetAsFloat(10.555);
    q->Post();
    save();
    q->Edit();
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Caixote"));
    q->Post();
    EXPECT_NO_THROW(save());
    EXPECT_EQ(db->Scalar(QStringLiteral("select nome || ':' || preco from item where codigo = 1")),
              QStringLiteral("Caixote:10.56"));
}

TEST_F(CachedUpdatesTest, ChangeThatTouchesSeveralRowsFails)
{
    upd->ModifySQL.SetText(QStringLiteral("update item set nome = :nome where codigo >= :OLD_codigo"));
    q->Edit();
    q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Todos"));
    q->Post();
    EXPECT_THROW(save(), EDatabaseError);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete,3:Lona"));
    EXPECT_TRUE(q->UpdatesPending());
}

TEST_F(QueryTest, ServerErrorsCarryTheServerMessage)
{
    struct Case {
        const char *sql;
        const char *fragment;
    } cases[] = {
        {"select * from tabela_que_nao_existe", "tabela_que_nao_existe"},
        {"select 1/0 from dual", "division by zero"},
        {"selec 1", "syntax error"},
    };
    for (const Case &c : cases) {
        auto q = query(QString::fromUtf8(c.sql));
        // The server's own words, of which the part that names the fault.
        expectThrowsWith<EDatabaseError>([&] { q->Open(); },
                                         [&](const EDatabaseError &e) {
                                             EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.fragment)))
                                                 << e.Message().toStdString();
                                         },
                                         c.sql);
        EXPECT_FALSE(q->Active());
    }
    auto nowhere = query(QStringLiteral("select 1 from dual"));
    nowhere->DatabaseName = QStringLiteral("Outro_Banco");
    EXPECT_THROW(nowhere->Open(), EDatabaseError);
}

// A code bound as text is compared with a number (Oracle converts it; the
// driver lets the server infer the type), a failing open leaves the session
// usable, in and out of a transaction.
TEST_F(QueryTest, TextBoundForNumbersAndFailedOpensInAndOutOfTransactions)
{
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside transactions");
        if (inTransaction)
            database->StartTransaction();
        auto upd = query(QStringLiteral("update item set nome = :nome where codigo = :codigo"));
        upd->ParamByName(QStringLiteral("nome"))
            .SetAsString(inTransaction ? QStringLiteral("Dentro") : QStringLiteral("Fora"));
        upd->ParamByName(QStringLiteral("codigo")).SetAsString(QStringLiteral("2"));
        upd->ExecSQL();
        EXPECT_EQ(upd->RowsAffected(), 1);

        auto sel = query(QStringLiteral("select nome from item where codigo = :codigo"));
        sel->ParamByName(QStringLiteral("codigo")).SetAsString(QStringLiteral("2"));
        sel->Open();
        EXPECT_EQ(sel->Fields(0)->AsString(), inTransaction ? QStringLiteral("Dentro") : QStringLiteral("Fora"));

        auto broken = query(QStringLiteral("select nome from item where codigo = 1 / (codigo - codigo)"));
        expectThrowsWith<EDatabaseError>([&] { broken->Open(); }, divisaoPorZero,
                                         "a division by zero must fail the open");
        auto again = query(QStringLiteral("select count(*) from item where nome = :nome"));
        again->ParamByName(QStringLiteral("nome"))
            .SetAsString(inTransaction ? QStringLiteral("Dentro") : QStringLiteral("Fora"));
        again->Open();
        EXPECT_EQ(again->Fields(0)->AsInteger(), 1);
        if (inTransaction) {
            EXPECT_TRUE(database->InTransaction());
            database->Commit();
        }
    }
    EXPECT_EQ(db->Scalar(QStringLiteral("select nome from item where codigo = 2")), QStringLiteral("Dentro"));
}

// What the server answered once is not asked again: a code bound as text for a
// number goes untyped at once from its second run, and a query that turned out
// to write (a sequence's next value) is no longer tried read-only first; each
// try that fails costs a round trip and an error in the server's log. A value
// the column cannot take still fails with the same complaint as before.
TEST_F(QueryTest, WhatTheServerAnsweredOnceIsNotAskedAgain)
{
    db->Exec(QStringLiteral("create sequence if not exists item_seq"));
    auto errorsDuring = [this](const std::function<void()> &run) { return errorsOn(database->Handle(), run); };
    const QString porCodigo = QStringLiteral("select nome from item where codigo = :codigo /* aprendido */");
    auto nome = [&](const QString &codigo) {
        auto q = query(porCodigo);
        q->ParamByName(QStringLiteral("codigo")).SetAsString(codigo);
        q->Open();
        return q->Fields(0)->AsString();
    };
    auto queixa = [&](const QString &codigo) {
        try {
            nome(codigo);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    };
    const QString antes = queixa(QStringLiteral("abc"));
    ASSERT_FALSE(antes.isEmpty());
    QString dois, um;
    EXPECT_GE(errorsDuring([&] { dois = nome(QStringLiteral("2")); }), 1) << "learnt here";
    EXPECT_EQ(errorsDuring([&] { um = nome(QStringLiteral("1")); }), 0) << "untyped at once";
    EXPECT_EQ(dois, QStringLiteral("Palete"));
    EXPECT_EQ(um, QStringLiteral("Caixa"));
    EXPECT_EQ(queixa(QStringLiteral("abc")), antes);

    auto proximo = [&] {
        auto q = query(QStringLiteral("select nextval('item_seq') n from dual order by 1"));
        q->Open();
        return q->Fields(0)->AsInteger();
    };
    int primeiro = 0, segundo = 0;
    EXPECT_GE(errorsDuring([&] { primeiro = proximo(); }), 1);
    EXPECT_EQ(errorsDuring([&] { segundo = proximo(); }), 0);
    EXPECT_EQ(segundo, primeiro + 1);
}

// What a session learned of a text is its own: another session (a second
// screen's, another thread's) learns it for itself, and a session that ends
// takes it along, so that the next one on the same connection starts afresh.
TEST_F(QueryTest, WhatASessionLearnedIsItsOwnAndGoesWithIt)
{
    db->Exec(QStringLiteral("create sequence if not exists item_seq"));
    const struct {
        const char *what;
        QString sql;
        QString code; // bound as text to :codigo, when the text has it
    } cases[] = {
        {"strings that must go untyped", QStringLiteral("select nome from item where codigo = :codigo /* sessao */"),
         QStringLiteral("2")},
        {"a query that writes", QStringLiteral("select nextval('item_seq') n from dual order by 1 /* sessao */"), {}},
    };
    TDatabase outra;
    outra.DatabaseName = QStringLiteral("Outra_Base");
    PGconn *outraConexao = db->Connect();
    db->Adopt(outra, outraConexao);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto abre = [&](const QString &base) {
            TQuery q;
            q.DatabaseName = base;
            q.SQL().SetText(c.sql);
            if (!c.code.isEmpty())
                q.ParamByName(QStringLiteral("codigo")).SetAsString(c.code);
            q.Open();
        };
        auto erros = [&](TDatabase &base) { return errorsOn(base.Handle(), [&] { abre(base.DatabaseName); }); };
        EXPECT_GE(erros(*database), 1) << "learnt in this session";
        EXPECT_EQ(erros(*database), 0) << "known in this session";
        EXPECT_GE(erros(outra), 1) << "another session learns it for itself";
        database->SetHandle(nullptr); // the session ends, the connection stays the host's
        db->Adopt(*database);
        EXPECT_GE(erros(*database), 1) << "a new session on the same connection starts afresh";
        EXPECT_EQ(erros(*database), 0);
    }
    outra.Close();
    PQfinish(outraConexao);
}

// The server ends the session under an open screen: the next query says in
// Portuguese that the connection was lost, and every one after it too.
TEST_F(QueryTest, ALostConnectionIsToldInTheUsersWords)
{
    PGconn *outra = db->Connect();
    database->SetHandle(outra);
    db->Admin(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(PQbackendPID(outra)));
    QStringList queixas;
    for (int i = 0; i < 2; ++i)
        try {
            query(QStringLiteral("select nome from item"))->Open();
        } catch (const EDatabaseError &e) {
            queixas << e.Message();
        }
    PGconn *morta = database->Handle();
    db->Adopt(*database);
    PQfinish(morta);
    ASSERT_EQ(queixas.size(), 2);
    EXPECT_TRUE(queixas[0].startsWith(PgDriver::kConnectionLost + QLatin1Char('\n'))) << queixas[0].toStdString();
    EXPECT_EQ(queixas[1], PgDriver::kConnectionLost);
}

TEST_F(QueryTest, FailedStatementLeavesTheTransactionUsable)
{
    database->StartTransaction();
    auto upd = query(QStringLiteral("update item set nome = 'Novo' where codigo = 1"));
    upd->ExecSQL();
    auto bad = query(QStringLiteral("insert into item(codigo, nome) values (1, 'dup')"));
    EXPECT_THROW(bad->ExecSQL(), EDatabaseError);
    auto check = query(QStringLiteral("select nome from item where codigo = 1"));
    check->Open();
    EXPECT_EQ(check->Fields(0)->AsString(), QStringLiteral("Novo"));
    database->Rollback();
    EXPECT_EQ(db->Scalar(QStringLiteral("select nome from item where codigo = 1")), QStringLiteral("Caixa"));
}

TEST_F(QueryTest, AdoptedConnectionIsTheHostsSessionAndIsNeverFinished)
{
    PGconn *host = db->Connect();
    PQclear(PQexec(host, "create temp table so_do_host(x int); insert into so_do_host values (42)"));
    {
        TDatabase adopted;
        adopted.DatabaseName = QStringLiteral("Host_Base");
        adopted.SetHandle(host);
        TQuery q;
        q.DatabaseName = QStringLiteral("HOST_BASE");
        q.SQL().Add(QStringLiteral("select x from so_do_host"));
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 42);
        adopted.Close();
        EXPECT_FALSE(q.Active()); // closing the database closes its datasets
        EXPECT_FALSE(adopted.Connected());
    }
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    PQfinish(host);
}

TEST_F(QueryTest, SelfMadeConnectionRunsItsAfterConnectHandler)
{
    TDatabase own;
    own.DatabaseName = QStringLiteral("Proprio");
    own.Params.Add(QStringLiteral("SERVER NAME=") + db->Name());
    int calls = 0;
    own.AfterConnect = [&](TDatabase *sender) {
        ++calls;
        TQuery q;
        q.DatabaseName = sender->DatabaseName;
        q.SQL().Add(QStringLiteral("select set_config('application_name', 'depois_de_conectar', false)"));
        q.Open();
    };
    TQuery q;
    q.DatabaseName = QStringLiteral("Proprio");
    q.SQL().Add(QStringLiteral("select current_setting('application_name') from dual"));
    q.Open(); // the first query opens the connection
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("depois_de_conectar"));
}

// The table's rows as at the start, on a host connection through a counting proxy.
class CachedUpdatesOnTheWire : public CachedUpdatesTest {
protected:
    void SetUp() override
    {
        CachedUpdatesTest::SetUp();
        proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7006);
        proxy->Start();
        restart();
        host = PQconnectdb((proxy->ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        TestDatabase::OpenRole(host);
        db->Adopt(*database, host);
    }
    void TearDown() override
    {
        q->Close();
        db->Adopt(*database);
        PQfinish(host);
    }
    QTemporaryDir dir;
    std::unique_ptr<WireProxy> proxy;
    PGconn *host = nullptr;
};

// What a save asks of the wire: the BEGIN rides with the first change (the
// row check inside the change itself), the COMMIT goes alone; a transaction
// in which nothing was sent costs nothing. A failing first change leaves no
// transaction behind.
TEST_F(CachedUpdatesOnTheWire, ASaveIsTwoRoundTripsAndATransactionWithNothingInItNone)
{
    q->Open();
    for (const char *nome : {"Caixote", "Caixa grande"}) {
        q->Edit();
        q->FieldByName(QStringLiteral("nome"))->SetAsString(QString::fromUtf8(nome));
        q->Post();
        proxy->Reset();
        save(); // the first also asks the table's column types, once
    }
    EXPECT_EQ(proxy->Total().roundTrips, 2) << proxy->Report();
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa grande,2:Palete,3:Lona"));

    proxy->Reset();
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    database->Commit();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(proxy->Total().roundTrips, 0) << proxy->Report();

    database->StartTransaction();
    TQuery falha;
    falha.DatabaseName = database->DatabaseName;
    falha.SQL().Add(QStringLiteral("insert into item(codigo, nome) values (1, 'Repetido')"));
    EXPECT_THROW(falha.ExecSQL(), EDatabaseError);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    EXPECT_FALSE(database->InTransaction());
    database->Rollback(); // as a caller's failure path does: harmless
}

// A code typed as text and compared with a number (Oracle converts it) is
// found out at the first read, typed and untyped in one round trip: each
// read costs one from the first on, and reads what it would alone. A string
// compared with a string goes typed, as always.
TEST_F(CachedUpdatesOnTheWire, AStringComparedWithANumberCostsOneRoundTripFromTheFirstRead)
{
    const struct {
        const char *sql, *param, *valor, *lido;
    } casos[] = {
        {"select nome from item where codigo = :codigo and 'tipagem' = 'tipagem'", "codigo", "2", "Palete"},
        {"select codigo from item where nome = :nome and 'tipagem' = 'tipagem'", "nome", "Lona", "3"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sql);
        auto consulta = query(QString::fromUtf8(c.sql));
        consulta->ParamByName(QLatin1String(c.param)).SetAsString(QString::fromUtf8(c.valor));
        for (int vez = 0; vez < 2; ++vez) {
            proxy->Reset();
            consulta->Open();
            EXPECT_EQ(proxy->Total().roundTrips, 1) << proxy->Report();
            EXPECT_EQ(consulta->Fields(0)->AsString(), QString::fromUtf8(c.lido));
            EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
            consulta->Close();
        }
    }
}

// Small queries opened together: one round trip, each read whole; inside a
// transaction they read what it wrote; a failing one leaves the others open
// and raises its own failure, as opened one after the other.
TEST_F(CachedUpdatesOnTheWire, QueriesOpenedTogetherTakeOneRoundTrip)
{
    auto contagem = query(QStringLiteral("select count(*) from item"));
    auto nomes = query(QStringLiteral("select nome from item where codigo = :codigo"));
    nomes->ParamByName(QStringLiteral("codigo")).SetAsFloat(2);
    proxy->Reset();
    TQuery::OpenTogether({contagem.get(), nomes.get()});
    EXPECT_EQ(proxy->Total().roundTrips, 1) << proxy->Report();
    EXPECT_EQ(contagem->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(nomes->Fields(0)->AsString(), QStringLiteral("Palete"));
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);

    database->StartTransaction();
    TQuery insere;
    insere.DatabaseName = database->DatabaseName;
    insere.SQL().Add(QStringLiteral("insert into item(codigo, nome) values (4, 'Saco')"));
    insere.ExecSQL();
    TQuery::OpenTogether({contagem.get(), nomes.get()});
    EXPECT_EQ(contagem->Fields(0)->AsInteger(), 4);
    database->Rollback();

    auto falha = query(QStringLiteral("select 1 from tabela_que_nao_existe"));
    try {
        TQuery::OpenTogether({contagem.get(), falha.get()});
        ADD_FAILURE() << "no failure";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("tabela_que_nao_existe"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(contagem->Active());
    EXPECT_EQ(contagem->Fields(0)->AsInteger(), 3);
    contagem->Close();
    nomes->Close();
}

// A list opened with its companions: the list's first batch and the
// companions' rows in one round trip, the list read on by batches after it;
// a list that fails leaves the companions opened one by one, and its own
// error stands.
TEST_F(CachedUpdatesOnTheWire, AListOpensWithItsCompanionsInOneRoundTrip)
{
    db->Exec(QStringLiteral("insert into item(codigo, nome) select g, 'Item ' || g from generate_series(4, 250) g"));
    auto contagem = query(QStringLiteral("select count(*) from item"));
    auto lista = query(QStringLiteral("select codigo, nome from item order by codigo"));
    proxy->Reset();
    lista->OpenWith({contagem.get()});
    EXPECT_EQ(proxy->Total().roundTrips, 1) << proxy->Report();
    EXPECT_EQ(contagem->Fields(0)->AsInteger(), 250);
    EXPECT_EQ(lista->FetchedCount(), TQuery::kFetchBatch);
    lista->Last();
    EXPECT_EQ(lista->RecordCount(), 250);
    EXPECT_DOUBLE_EQ(lista->Fields(0)->AsFloat(), 250);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);

    auto falha = query(QStringLiteral("select codigo from tabela_que_nao_existe order by codigo"));
    contagem->Close();
    expectThrowsWith<EDatabaseError>([&] { falha->OpenWith({contagem.get()}); },
                                     QStringLiteral("relation \"tabela_que_nao_existe\" does not exist"));
    EXPECT_TRUE(contagem->Active());
    EXPECT_EQ(contagem->Fields(0)->AsInteger(), 250);
    EXPECT_FALSE(falha->Active());
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
}

// A save whose COMMIT got no answer is settled by what the database holds:
// the transaction the server reports committed is saved; otherwise the rows
// decide, found by their key and the values the save wrote (another session
// may have saved the same meanwhile), a delete by the row's absence.
TEST_F(CachedUpdatesTest, ASaveInDoubtIsSettledByTheTransactionAndTheRowsAsWritten)
{
    const auto insereSaco = [](TQuery &t) {
        t.Append();
        t.FieldByName(QStringLiteral("codigo"))->SetAsFloat(7);
        t.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Saco"));
        t.FieldByName(QStringLiteral("preco"))->SetAsFloat(5.5);
        t.Post();
    };
    const auto excluiPalete = [](TQuery &t) { // the second row, code 2
        t.Next();
        t.Delete();
    };
    const struct {
        const char *what;
        WireProxy::Cut cut;
        std::function<void(TQuery &)> change;
        const char *meanwhile; // by another session, once the cut is done
        TCommitOutcome outcome;
    } cases[] = {
        {"insert not committed", WireProxy::Cut::Before, insereSaco, nullptr, TCommitOutcome::NotSaved},
        {"insert saved by another session as written", WireProxy::Cut::Before, insereSaco,
         "insert into item(codigo, nome, preco) values (7, 'Saco', 5.50)", TCommitOutcome::Saved},
        {"same key, other values", WireProxy::Cut::Before,
         [](TQuery &t) {
             t.Append();
             t.FieldByName(QStringLiteral("codigo"))->SetAsFloat(7);
             t.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Saco"));
             t.Post();
         },
         "insert into item(codigo, nome) values (7, 'Sacola')", TCommitOutcome::NotSaved},
        {"delete not committed", WireProxy::Cut::Before, excluiPalete, nullptr, TCommitOutcome::NotSaved},
        {"row deleted meanwhile", WireProxy::Cut::Before, excluiPalete, "delete from item where codigo = 2",
         TCommitOutcome::Saved},
        // The key changed: the rows cannot be found by the key as read, the
        // transaction's status says it.
        {"key change committed", WireProxy::Cut::After,
         [](TQuery &t) {
             t.Edit();
             t.FieldByName(QStringLiteral("codigo"))->SetAsFloat(10);
             t.Post();
         },
         nullptr, TCommitOutcome::Saved},
    };
    QTemporaryDir dir;
    auto proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7005);
    proxy->Start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        PGconn *host = PQconnectdb((proxy->ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        TestDatabase::OpenRole(host);
        db->Adopt(*database, host);
        q->Open();
        c.change(*q);
        proxy->CutAt("commit", c.cut);
        EXPECT_THROW(save(), ECommitInDoubt);
        EXPECT_TRUE(database->SaveInDoubt());
        if (c.meanwhile)
            db->Exec(QString::fromUtf8(c.meanwhile)); // waits for the cut session's end
        EXPECT_EQ(database->SettleSave(), c.outcome);
        EXPECT_FALSE(database->SaveInDoubt());
        q->CancelUpdates();
        q->Close();
        db->Adopt(*database);
        PQfinish(host);
    }
}

// A server stopped at once loses the log of a transaction it had not made
// durable, and after its restart hands that transaction's id out again: the
// id's status is then another's. After a restart the rows decide; without
// rows, an id the server has not reached again was never committed.
TEST_F(CachedUpdatesTest, ASaveInDoubtIsNotSettledByAnIdFromAnEarlierRunOfTheServer)
{
    PGconn *outra = db->Connect();
    PGresult *r = PQexec(outra,
                         "select pg_current_xact_id()::text, extract(epoch from pg_postmaster_start_time())::text");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    const QByteArray xid = PQgetvalue(r, 0, 0), inicio = PQgetvalue(r, 0, 1); // committed, and nothing written
    PQclear(r);
    const QByteArray adiante = QByteArray::number(xid.toLongLong() + 1000000); // not given out yet
    // The row the save would have written: not in the database.
    const CommitInDoubt::Row linha{"SELECT 1 FROM item WHERE codigo = $1::numeric",
                                   {{TFieldType::ftString, QStringLiteral("99")}},
                                   true};
    const struct {
        const char *what;
        QByteArray xid, serverStart;
        bool withRow;
        TCommitOutcome outcome;
    } cases[] = {
        {"the id of this run: committed", xid, inicio, true, TCommitOutcome::Saved},
        {"an id of an earlier run, given out again", xid, "1", true, TCommitOutcome::NotSaved},
        {"an id of an earlier run not reached again, no rows", adiante, "1", false, TCommitOutcome::NotSaved},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CommitInDoubt duvida(c.xid, c.serverStart, "", QStringLiteral("none"), outra,
                                   c.withRow ? std::vector<CommitInDoubt::Row>{linha}
                                             : std::vector<CommitInDoubt::Row>{});
        EXPECT_EQ(duvida.Settle(outra, {}, {}), c.outcome);
    }
    PQfinish(outra);
}

// A guarded modify that goes with its COMMIT cannot be stopped by its row
// count once it is out: the server refuses it unless its WHERE finds exactly
// one row as read, the transaction ends rolled back, and the error is the one
// a row count gives.
TEST_F(CachedUpdatesTest, AModifyCommittedWithItChangesOneRowAsReadOrNothing)
{
    const struct {
        const char *what;
        const char *meanwhile; // by another session, after the read
        const char *error;
        const char *rows;
    } cases[] = {
        {"two rows as read", "update item set nome = 'Caixa' where codigo = 2", "atingiu 2 registros",
         "1:Caixa,2:Caixa,3:Lona,9:Saco"},
        {"none as read", "update item set nome = 'Caixote' where codigo = 1", "alterado ou excluído por outro usuário",
         "1:Caixote,2:Palete,3:Lona,9:Saco"},
    };
    upd->ModifySQL.SetText(QStringLiteral("update item set nome = :nome where nome = :OLD_nome"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        q->Append(); // a first save: the session's role is known from then on
        q->FieldByName(QStringLiteral("codigo"))->SetAsFloat(9);
        q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Saco"));
        q->Post();
        save();
        q->First();
        db->Exec(QString::fromUtf8(c.meanwhile));
        q->Edit();
        q->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Caixinha"));
        q->Post();
        database->StartTransaction();
        database->AllowCommitWithChange();
        try {
            q->ApplyUpdates();
            ADD_FAILURE() << "saved";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
        EXPECT_FALSE(database->InTransaction()); // ended in the change's own round trip
        EXPECT_EQ(rows(), QString::fromUtf8(c.rows));
    }
}

// A save whose COMMIT went with its BEGIN may lose the id's answer: the lock
// the transaction took at its start tells whether it still runs, and once it
// ended the rows decide; while it runs, or with no rows to ask, nothing is known.
TEST_F(CachedUpdatesTest, ASaveInDoubtWithoutItsIdWaitsForItsLockThenTheRowsDecide)
{
    PGconn *outra = db->Connect();
    PGconn *emCurso = db->Connect(); // the lost transaction, still running
    PQclear(PQexec(emCurso, "begin; select pg_advisory_xact_lock(4242)"));
    const CommitInDoubt::Row ausente{"SELECT 1 FROM item WHERE codigo = $1::numeric",
                                     {{TFieldType::ftString, QStringLiteral("99")}},
                                     true};
    const CommitInDoubt::Row presente{"SELECT 1 WHERE $1::text = 'x'", {{TFieldType::ftString, QStringLiteral("x")}},
                                      true};
    const struct {
        const char *what;
        QByteArray lockKey;
        std::vector<CommitInDoubt::Row> rows;
        TCommitOutcome outcome;
    } cases[] = {
        {"ended, the row not in", "4343", {ausente}, TCommitOutcome::NotSaved},
        {"ended, the row in", "4343", {presente}, TCommitOutcome::Saved},
        {"ended, no rows to ask", "4343", {}, TCommitOutcome::Unknown},
        {"still running", "4242", {presente}, TCommitOutcome::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CommitInDoubt duvida("", "", c.lockKey, QStringLiteral("none"), outra, c.rows);
        EXPECT_EQ(duvida.Settle(outra, {}, {}), c.outcome);
    }
    PQfinish(emCurso);
    PQfinish(outra);
}

} // namespace
