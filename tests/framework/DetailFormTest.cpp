// The detail form on a real database: saving inside a transaction, the save
// question, deleting, the read-only pass and the view mode.
#include "C_DetailGrid5.h"
#include "EDatabaseError.h"
#include "TDBEdit.h"
#include "TDatabase.h"
#include "TDataSource.h"
#include "TUpdateSQL.h"
#include "ModuleFixture.h"
#include "WireProxy.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A record form for the table "item", as a screen would derive it.
class ItemDetalhe : public TF_DetailGrid5 {
public:
    // Builds two data-bound edits inside ClientArea() and binds them to the columns "codigo" and
    // "nome" through DS. Each edit then shows, and writes to, the current record of whatever
    // dataset DS is later given. edtCodigo is made FirstTabField.
    explicit ItemDetalhe(QObject *owner) : TF_DetailGrid5(owner), DS(new TDataSource(this))
    {
        auto *layout = new QVBoxLayout(ClientArea());
        edtCodigo = new TDBEdit(ClientArea());
        edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
        edtNome = new TDBEdit(ClientArea());
        edtNome->setObjectName(QStringLiteral("edtNome"));
        layout->addWidget(edtCodigo);
        layout->addWidget(edtNome);
        edtCodigo->SetDataField(QStringLiteral("codigo"));
        edtNome->SetDataField(QStringLiteral("nome"));
        edtCodigo->SetDataSource(DS);
        edtNome->SetDataSource(DS);
        FirstTabField = edtCodigo;
        // The handler counts the show before passing it on to FormShow, so the form's own show
        // handling still runs. Tests read the count to see whether a show happened again.
        OnShow = [this](QObject *s) {
            ++mostras;
            FormShow(s);
        };
    }
    TDataSource *DS;
    TDBEdit *edtCodigo, *edtNome;
    // Incremented once per OnShow call. The test for B_Novo compares it before and after the click
    // to prove the screen's show handler ran a second time in the same window.
    int mostras = 0;
};

// One TestDatabase serves the whole suite, with the item table created once. Each test starts from
// the same two rows, no permission rows, a fresh cached-updates query with its TUpdateSQL, and a
// new form bound to that query. answer, errors, messages, titles, database and app come from
// ModuleFixture.
class DetailFormTest : public ModuleFixture {
protected:
    // mrYes is the default answer for every test; tests that need another reply set answer just
    // before the question comes up.
    DetailFormTest() : ModuleFixture(db) { answer = mrYes; }
    static void SetUpTestSuite()
    {
        // Created only once per suite, so SetUp must put the rows back before every test.
        db = new TestDatabase(QStringLiteral("detail"));
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, nome varchar(40) not null)"));
    }
    static void TearDownTestSuite()
    {
        // Nulled after deletion so the static pointer never refers to a freed database.
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // Truncate and insert go as one batch. Every test starts from exactly "1:Caixa,2:Palete",
        // whatever the previous test saved or deleted.
        db->Exec(QStringLiteral("truncate item; insert into item values (1, 'Caixa'), (2, 'Palete')"));
        // Clears the denial that ReadOnlyPassForAChangeDenialAndItsUndo inserts, so it cannot leak
        // into later tests.
        db->Admin(QStringLiteral("delete from veran.permissao_usuario"));
        table = std::make_unique<TQuery>();
        table->DatabaseName = QStringLiteral("Data_Base");
        // With "order by codigo", First() lands on 1 and Next() lands on 2, which the tests rely
        // on.
        table->SQL().Add(QStringLiteral("select codigo, nome from item order by codigo"));
        upd = std::make_unique<TUpdateSQL>();
        upd->DataSet = table.get();
        upd->InsertSQL.Add(QStringLiteral("insert into item(codigo, nome) values (:codigo, :nome)"));
        // :OLD_codigo is the key as it was before the edit, so the row is still found even when
        // the user changes codigo itself.
        upd->ModifySQL.Add(QStringLiteral("update item set codigo = :codigo, nome = :nome where codigo = :OLD_codigo"));
        upd->DeleteSQL.Add(QStringLiteral("delete from item where codigo = :OLD_codigo"));
        // With cached updates, changes stay in the dataset until they are applied. Tests check
        // UpdatesPending() to see that a save or a discard left nothing behind.
        table->CachedUpdates = true;
        table->UpdateObject = upd.get();
        table->Open();
        form = new ItemDetalhe(app.get());
        // The data source gets its dataset only after the form is built; from then on both edits
        // follow the query's current record.
        form->DS->SetDataSet(table.get());
    }
    void TearDown() override
    {
        // The form is deleted before the query, so its data source no longer points at the query
        // when the query is destroyed.
        delete form;
        table.reset();
    }

    // Runs the steps once the modal window is up, then lets the call return.
    void whileShown(std::function<void()> steps)
    {
        // The call that shows the form only returns once the window closes, so the steps cannot
        // run inline. A zero-delay timer runs them from the event loop while the window is up. A
        // window still open afterwards gets mrCancel, so the show call returns.
        QTimer::singleShot(0, form, [this, steps] {
            // Keyboard focus and QTest key clicks reach a widget only in the active window, so the
            // form is made active before any typing.
            QApplication::setActiveWindow(form);
            steps();
            if (form->isVisible() && form->Modal())
                form->SetModalResult(mrCancel); // a test that forgot to close fails below, not hangs
        });
    }
    void type(TDBEdit *edit, const QString &text)
    {
        // selectAll makes the typed text replace the field's content instead of adding to it. For
        // example, "Caixa" followed by typing "Caixote" gives "Caixote", not "CaixaCaixote".
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QString rows()
    {
        // Renders the table as "codigo:nome" pairs in key order, such as "1:Caixa,2:Palete", so
        // one string comparison checks every row.
        return db->Scalar(QStringLiteral("select string_agg(codigo || ':' || nome, ',' order by codigo) from item"));
    }

    static TestDatabase *db;
    std::unique_ptr<TQuery> table;
    std::unique_ptr<TUpdateSQL> upd;
    ItemDetalhe *form = nullptr;
};

TestDatabase *DetailFormTest::db = nullptr;

// Ctrl+S from the name edit saves the new record. The window is already hidden before the steps
// return. Once NovoRegistro returns, the row is in the table, no transaction is left open and no
// cached change is pending.
TEST_F(DetailFormTest, NewRecordIsSavedInsideATransactionAndTheWindowCloses)
{
    whileShown([this] {
        type(form->edtCodigo, QStringLiteral("7"));
        type(form->edtNome, QStringLiteral("Saco"));
        QTest::keyClick(form->edtNome, Qt::Key_S, Qt::ControlModifier); // Grava1 clicks B_Grava
        EXPECT_FALSE(form->isVisible());
    });
    // Blocks while the window is shown; the queued steps run in the meantime.
    form->NovoRegistro(table.get());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete,7:Saco"));
    // False means the transaction that held the save was ended after the commit.
    EXPECT_FALSE(database->InTransaction());
    EXPECT_FALSE(table->UpdatesPending());
}

// The edit's maxLength follows the column of the current field. varchar(40) gives 40. The numeric
// codigo, and an edit with no open field, both give 32767. Re-opening with a varchar(3) column
// moves the limit to 3.
TEST_F(DetailFormTest, AnEditTakesNoMoreCharactersThanItsColumnHoldsWhileTheRecordsMove)
{
    table->Next();
    EXPECT_EQ(form->edtNome->text(), QStringLiteral("Palete"));
    EXPECT_EQ(form->edtNome->maxLength(), 40);      // varchar(40)
    EXPECT_EQ(form->edtCodigo->maxLength(), 32767); // a number: no limit of the column's
    table->Prior();
    EXPECT_EQ(form->edtNome->text(), QStringLiteral("Caixa"));
    EXPECT_EQ(form->edtNome->maxLength(), 40);
    // Closing the query leaves the edits without a field: the text empties and the limit goes back
    // to 32767.
    table->Close(); // no field: no limit
    EXPECT_EQ(form->edtNome->maxLength(), 32767);
    EXPECT_EQ(form->edtNome->text(), QString());
    table->SQL().Clear();
    // Reopening with nome cast to varchar(3) shows that the limit is read again from the new
    // field: "Caixa" comes through as "Cai" and maxLength becomes 3.
    table->SQL().Add(QStringLiteral("select codigo, cast(substr(nome, 1, 3) as varchar(3)) as nome from item order by codigo"));
    table->Open();
    EXPECT_EQ(form->edtNome->maxLength(), 3);
    EXPECT_EQ(form->edtNome->text(), QStringLiteral("Cai"));
}

// Key 2 already exists, so the insert is refused. The window stays up, the typed name survives,
// and the dataset is expected in dsEdit. Answering No to the save question then throws away every
// cached change, leaving both rows as they were and one server error recorded.
TEST_F(DetailFormTest, RejectedSaveKeepsTheWindowOpenInEditModeWithTheTypedValues)
{
    bool stillOpen = false;
    whileShown([&] {
        type(form->edtCodigo, QStringLiteral("2")); // duplicate key
        type(form->edtNome, QStringLiteral("Repetido"));
        QTest::mouseClick(form->B_Grava, Qt::LeftButton);
        stillOpen = form->isVisible();
        EXPECT_EQ(table->State(), TDataSetState::dsEdit);
        EXPECT_EQ(form->edtNome->text(), QStringLiteral("Repetido"));
        // The Close that follows asks the save question; No discards the rejected record.
        answer = mrNo; // then give up: discard
        form->Close();
    });
    form->NovoRegistro(table.get());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("duplicate key"))) << errors.first().toStdString();
    errors.clear();
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));
    EXPECT_FALSE(database->InTransaction());
    EXPECT_FALSE(table->UpdatesPending()); // "No" discarded every cached change
    EXPECT_EQ(table->RecordCount(), 2);
}

// A text the field cannot take keeps the focus in its edit, however the user
// tries to leave (Tab, a click elsewhere), and says why each time; the control
// the focus passed through on its way back is not left, so its exit handler
// does not run. Once mended, the focus moves on.
TEST_F(DetailFormTest, ATextTheFieldRefusesKeepsTheFocusUntilMended)
{
    // Counts every exit from edtNome. The focus only passes through edtNome on its way back to
    // edtCodigo, so the count must stay 0 until the code is mended.
    int saidasDoNome = 0;
    form->edtNome->OnExit = [&](QObject *) { ++saidasDoNome; };
    QWidget *aposTab = nullptr, *aposClique = nullptr, *aposEmenda = nullptr;
    // saidasAntesDaEmenda starts at -1, so steps that never ran fail the check for 0 instead of
    // passing it.
    int avisosAposTab = 0, saidasAntesDaEmenda = -1;
    whileShown([&] {
        // "7x" cannot go into the numeric codigo. Both Tab and the click on edtNome are expected
        // to put the focus back on edtCodigo and add one error each, two in total.
        type(form->edtCodigo, QStringLiteral("7x"));
        QTest::keyClick(form->edtCodigo, Qt::Key_Tab);
        aposTab = QApplication::focusWidget();
        avisosAposTab = int(errors.size());
        QTest::mouseClick(form->edtNome, Qt::LeftButton);
        aposClique = QApplication::focusWidget();
        saidasAntesDaEmenda = saidasDoNome;
        // After "7" is typed over the refused text, Tab moves the focus on to edtNome as usual.
        type(form->edtCodigo, QStringLiteral("7"));
        QTest::keyClick(form->edtCodigo, Qt::Key_Tab);
        aposEmenda = QApplication::focusWidget();
        answer = mrNo;
        form->Close();
    });
    form->NovoRegistro(table.get());
    EXPECT_EQ(aposTab, form->edtCodigo);
    EXPECT_EQ(avisosAposTab, 1);
    EXPECT_EQ(aposClique, form->edtCodigo);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("'7x' não é um valor numérico válido")));
    errors.clear();
    EXPECT_EQ(saidasAntesDaEmenda, 0) << "the name was never entered, so never left";
    EXPECT_EQ(aposEmenda, form->edtNome);
}

// Closing with a text its field refuses still asks the save question: yes
// tries the save, which says why it cannot and keeps the form; no discards the
// text and closes; cancel keeps the form without a word.
TEST_F(DetailFormTest, ClosingWithARefusedTextAsksTheSaveQuestion)
{
    const QString recusado = QStringLiteral("'2x' não é um valor numérico válido");
    // One row per answer to the save question: whether the form stays open, and which errors it
    // shows. Yes tries the save and is refused on "2x"; No closes silently; Cancel stays open
    // silently.
    const struct {
        int resposta;
        bool aberta;
        QStringList mensagens;
    } casos[] = {
        {mrYes, true, {recusado}},
        {mrNo, false, {}},
        {mrCancel, true, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        // Each round edits record 1 from a fresh position, since AlteraRegistro works on the
        // current record.
        table->First();
        bool aberta = false;
        QStringList mensagens;
        QString pergunta;
        whileShown([&] {
            type(form->edtCodigo, QStringLiteral("2x"));
            // Errors and messages are cleared after typing, so only what the first Close produces
            // is captured.
            errors.clear();
            messages.clear();
            answer = c.resposta;
            form->Close();
            aberta = form->isVisible();
            mensagens = errors;
            pergunta = messages.value(0);
            // A second Close answered No ends the window for the cases that kept it open.
            answer = mrNo;
            form->Close();
        });
        form->AlteraRegistro(table.get());
        EXPECT_EQ(aberta, c.aberta);
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(pergunta, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        // None of the three answers changes the table: Yes fails on the refused text, and No and
        // Cancel save nothing.
        EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));
    }
}

TEST_F(DetailFormTest, SaveOfARecordAnotherSessionChangedMeanwhileFailsAndKeepsTheTypedText)
{
    // The other session either moves row 1 to key 5 or deletes it. Either way the form's update,
    // "where codigo = :OLD_codigo" with 1, finds no row, and the user gets the single message
    // below.
    const char *meanwhile[] = {"update item set codigo = 5, nome = 'Caixa velha' where codigo = 1",
                               "delete from item where codigo = 1"};
    // A separate session that stands for the other user; it is kept for both cases and finished at
    // the end.
    PGconn *other = db->Connect();
    for (const char *sql : meanwhile) {
        SCOPED_TRACE(sql);
        // Restores both rows and reopens the query, so each round starts from a row 1 the query
        // has just read.
        db->Exec(QStringLiteral("truncate item; insert into item values (1, 'Caixa'), (2, 'Palete')"));
        table->Close();
        table->Open();
        errors.clear();
        QString afterOther;
        bool stillOpen = false;
        whileShown([&] {
            PQclear(PQexec(other, sql)); // the other user saved first
            // Keeps the table as the other session left it. The failed save must leave it exactly
            // so, and it must differ from the starting rows.
            afterOther = rows();
            type(form->edtNome, QStringLiteral("Caixote"));
            QTest::mouseClick(form->B_Grava, Qt::LeftButton);
            stillOpen = form->isVisible();
            EXPECT_EQ(table->State(), TDataSetState::dsEdit);
            EXPECT_EQ(form->edtNome->text(), QStringLiteral("Caixote"));
            // The failed save must not leave a transaction open while the window is still up.
            EXPECT_FALSE(database->InTransaction());
            answer = mrNo;
            form->Close();
        });
        form->AlteraRegistro(table.get());
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(errors, QStringList{QStringLiteral("O registro foi alterado ou excluído por outro usuário.")});
        errors.clear();
        EXPECT_NE(afterOther, QStringLiteral("1:Caixa,2:Palete"));
        EXPECT_EQ(rows(), afterOther);
        EXPECT_FALSE(database->InTransaction());
    }
    PQfinish(other);
}

TEST_F(DetailFormTest, ClosingAnUntouchedInsertAsksNothingAndLeavesNoRecord)
{
    // Exiting a new record before anything is typed asks no question. The blank insert is
    // cancelled, leaving the dataset in browse with its two records.
    whileShown([this] { form->B_Sair->Click(); });
    form->NovoRegistro(table.get());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table->RecordCount(), 2);
}

TEST_F(DetailFormTest, TheSaveQuestionOnClosingAChangedRecord)
{
    // Cancel keeps the window open and the row as it was, and the later No discards the change.
    // Yes saves "Caixote" and closes.
    const struct {
        int answer;
        bool closes;
        const char *rows;
    } cases[] = {{mrCancel, false, "1:Caixa,2:Palete"}, {mrYes, true, "1:Caixote,2:Palete"}};
    for (const auto &c : cases) {
        table->First();
        bool visibleAfterClose = true;
        whileShown([&] {
            type(form->edtNome, QStringLiteral("Caixote"));
            answer = c.answer;
            form->Close();
            visibleAfterClose = form->isVisible();
            answer = mrNo;
            form->Close();
        });
        // messages is cleared before each round, but titles is not.
        messages.clear();
        form->AlteraRegistro(table.get());
        EXPECT_EQ(visibleAfterClose, !c.closes) << c.answer;
        EXPECT_EQ(messages.value(0), QStringLiteral("Dados alterados. Deseja gravar o registro?")) << c.answer;
        // titles keeps every earlier entry, so counting back by this round's messages reaches the
        // title of its first question. For example, with 2 earlier titles plus 1 new message and
        // its title, index 3 - 1 = 2 picks the new one.
        EXPECT_EQ(titles.value(titles.size() - messages.size()), QStringLiteral("Confirmação")) << c.answer;
        EXPECT_EQ(rows(), QString::fromUtf8(c.rows)) << c.answer;
    }
}

// B_Novo saves the typed record and starts another insert in the same window, running the show
// handler again. Exiting the untouched second insert then leaves only "8:Lona" added.
TEST_F(DetailFormTest, NovoSavesAndStartsAnotherRecordInTheSameWindow)
{
    // Starts at -1 so a run where the steps never executed cannot match.
    int showsBefore = -1;
    whileShown([&] {
        showsBefore = form->mostras;
        type(form->edtCodigo, QStringLiteral("8"));
        type(form->edtNome, QStringLiteral("Lona"));
        QTest::mouseClick(form->B_Novo, Qt::LeftButton);
        EXPECT_EQ(table->State(), TDataSetState::dsInsert);
        EXPECT_EQ(form->mostras, showsBefore + 1); // the screen's show handler ran again
        form->B_Sair->Click();
    });
    form->NovoRegistro(table.get());
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete,8:Lona"));
}

// As the three calls show, when the second argument is false nothing is asked and the third
// argument is taken as the answer. When it is true, the question is asked and the fixture's answer
// is used. The delete is applied at once, with nothing left pending.
TEST_F(DetailFormTest, DeleteAsksOrFollowsTheGivenAnswer)
{
    table->First();
    form->ExcluiRegistro(table.get(), false, mrNo);
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));
    answer = mrNo;
    form->ExcluiRegistro(table.get(), true, mrYes);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Deseja excluir registro?")});
    EXPECT_EQ(titles, QStringList{QStringLiteral("Confirmação")});
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));
    form->ExcluiRegistro(table.get(), false, mrYes);
    EXPECT_EQ(rows(), QStringLiteral("2:Palete"));
    EXPECT_FALSE(table->UpdatesPending());
}

TEST_F(DetailFormTest, FailedDeleteIsRolledBackAndTheRecordComesBack)
{
    // Row 1 is referenced from filho, so its delete fails on the foreign key. The EDatabaseError
    // reaches the caller, and the record comes back into the dataset with no transaction left
    // open.
    db->Exec(QStringLiteral("create table if not exists filho(item numeric references item(codigo))"));
    db->Exec(QStringLiteral("insert into filho values (1)"));
    table->First();
    EXPECT_THROW(form->ExcluiRegistro(table.get(), false, mrYes), EDatabaseError);
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));
    // filho must go, because PostgreSQL refuses to truncate item while filho references it, and
    // the next SetUp truncates item.
    db->Exec(QStringLiteral("drop table filho"));
}

TEST_F(DetailFormTest, ReadOnlyPassForAChangeDenialAndItsUndo)
{
    // Denies updates only, for the login the tests connect with, so a change opened with
    // AlteraRegistro gets the read-only pass.
    db->Admin(QStringLiteral("insert into veran.permissao_usuario(usuario, no_insert, no_update, no_delete) "
                             "values ('%1', 0, 1, 0)")
                  .arg(TestDatabase::kLogin));
    // Far more buttons than the pass once had room for.
    for (int i = 0; i < 600; ++i)
        new TSpeedButton(form->ClientArea());
    // Enabled beforehand so the check below shows that the pass itself disabled it.
    form->B_Grava->setEnabled(true);
    // The flags start at the values that fail, so the test cannot pass if the steps never run.
    bool gravaWhileShown = true, sairWhileShown = false, editEditable = false;
    int disabledExtras = 0;
    whileShown([&] {
        // Lets events queued while the form was shown run before the button states are read.
        QCoreApplication::processEvents();
        gravaWhileShown = form->B_Grava->isEnabled() || form->Grava1->isEnabled() || form->Novo1->isEnabled();
        sairWhileShown = form->B_Sair->isEnabled() && form->Sair1->isEnabled();
        editEditable = !form->edtNome->isReadOnly();
        for (TSpeedButton *b : form->ClientArea()->findChildren<TSpeedButton *>())
            disabledExtras += b->isEnabled() ? 0 : 1;
        // Typing still works, because the edit is not made read-only. The Close after it asks
        // nothing and the text is not saved.
        type(form->edtNome, QStringLiteral("Nao grava"));
        form->Close();
    });
    form->AlteraRegistro(table.get());
    EXPECT_FALSE(gravaWhileShown);
    EXPECT_TRUE(sairWhileShown);
    EXPECT_TRUE(editEditable);
    EXPECT_EQ(disabledExtras, 600);
    EXPECT_TRUE(messages.isEmpty()); // closing asks nothing
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));

    // With the denial removed, the next show must enable every button again. The form keeps no
    // saved objects afterwards.
    db->Admin(QStringLiteral("delete from veran.permissao_usuario"));
    bool restored = false;
    whileShown([&] {
        restored = form->B_Grava->isEnabled() && form->Grava1->isEnabled() && form->B_Novo->isEnabled();
        for (TSpeedButton *b : form->ClientArea()->findChildren<TSpeedButton *>())
            restored = restored && b->isEnabled();
        form->B_Sair->Click();
    });
    form->NovoRegistro(table.get());
    EXPECT_TRUE(restored);
    EXPECT_EQ(form->SavedObjectsCount(), 0);
}

TEST_F(DetailFormTest, ViewModeGivesTheButtonsTheirOwnStatesBack)
{
    // Mixed starting states, so the check after the view closes can tell real restoration from
    // simply enabling everything.
    form->B_Grava->setEnabled(true);
    form->B_Novo->setEnabled(false);
    form->Grava1->setEnabled(false);
    form->Novo1->setEnabled(true);
    bool anyEnabledWhileShown = true;
    whileShown([&] {
        anyEnabledWhileShown = form->B_Grava->isEnabled() || form->B_Novo->isEnabled() || form->Grava1->isEnabled()
                               || form->Novo1->isEnabled();
        form->B_Sair->Click();
    });
    // While viewing, all four are disabled; on exit each goes back to its own earlier state.
    form->ConsultaRegistro(table.get());
    EXPECT_FALSE(anyEnabledWhileShown);
    EXPECT_TRUE(form->B_Grava->isEnabled());
    EXPECT_FALSE(form->B_Novo->isEnabled());
    EXPECT_FALSE(form->Grava1->isEnabled());
    EXPECT_TRUE(form->Novo1->isEnabled());
}


// The server ends the session while the change's statement runs (here it
// waits for another session's lock): the user reads in Portuguese that
// nothing was saved or deleted, and the record is handed back for the next try.
TEST_F(DetailFormTest, ASessionEndedDuringTheChangeIsToldNotDoneAndTheRecordIsKept)
{
    // The form's statements go through a connection whose backend pid the test knows, so that
    // session can be terminated.
    PGconn *host = db->Connect();
    db->Adopt(*database, host);
    table->Open();
    // Two changes that each wait on the blocker's lock. Inserting key 7 waits on the blocker's
    // uncommitted 7, and deleting row 2 waits on its FOR UPDATE lock. Each case names the words
    // the user must read.
    const struct {
        const char *told;
        std::function<void()> change;
    } cases[] = {
        {"o registro não foi gravado",
         [this] {
             whileShown([this] {
                 type(form->edtCodigo, QStringLiteral("7"));
                 type(form->edtNome, QStringLiteral("Saco"));
                 QTest::keyClick(form->edtNome, Qt::Key_S, Qt::ControlModifier);
                 EXPECT_EQ(form->edtNome->text(), QStringLiteral("Saco"));
                 EXPECT_EQ(table->State(), TDataSetState::dsEdit);
                 answer = mrNo;
                 form->Close();
             });
             form->NovoRegistro(table.get());
         }},
        {"o registro não foi excluído",
         [this] {
             table->Next();
             // The delete ends in EAbort after the message has been shown; the record stays in the
             // list.
             EXPECT_THROW(form->ExcluiRegistro(table.get(), false, mrYes), EAbort);
             EXPECT_EQ(table->RecordCount(), 2);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        messages.clear();
        PGconn *blocker = db->Connect();
        // The blocker's transaction holds an uncommitted key 7 and a lock on row 2 until the
        // rollback below.
        PQclear(PQexec(blocker, "begin; insert into item values (7, 'Outro'); "
                                "select * from item where codigo = 2 for update"));
        // Once the change waits for the blocker, its session is ended.
        std::thread ends([pid = PQbackendPID(host)] {
            PGconn *admin = db->ConnectAdmin();
            const QByteArray sql = QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                  "where pid = %1 and wait_event_type = 'Lock'")
                                       .arg(pid)
                                       .toUtf8();
            for (int i = 0; i < 250; ++i) {
                PGresult *r = PQexec(admin, sql.constData());
                const bool done = PQntuples(r) > 0;
                PQclear(r);
                if (done)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            PQfinish(admin);
        });
        // Runs on this thread and stays blocked inside the statement until the session is ended.
        c.change();
        ends.join();
        // Rolling back drops the blocker's key 7, so the table is back to its two rows.
        PQclear(PQexec(blocker, "rollback"));
        PQfinish(blocker);
        ASSERT_GE(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.told))) << messages[0].toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rows(), QStringLiteral("1:Caixa,2:Palete"));
        // The ended session is reopened with its role and the query is read again before the next
        // case.
        PQreset(host);
        TestDatabase::OpenRole(host);
        table->Close();
        table->Open();
    }
    table->Close();
    // Undone before PQfinish releases host, so database does not keep a finished connection.
    db->Adopt(*database);
    PQfinish(host);
}

// The save's COMMIT goes out and the connection is lost with its answer: the
// form finds out whether the record is in the database before it says a
// word, and never asks for a saved record to be typed again. A proxy in front
// of the server cuts the connection right before the COMMIT reaches it, or
// right after.
class SaveInDoubtTest : public DetailFormTest {
protected:
    // The form's connection goes through a WireProxy, which can cut it right before or after a
    // chosen statement, and which can refuse new connections so the server seems unreachable.
    void SetUp() override
    {
        DetailFormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7002);
        proxy->Start();
        host = PQconnectdb((proxy->ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        TestDatabase::OpenRole(host);
        db->Adopt(*database, host);
        table->Open();
    }
    void TearDown() override
    {
        // The form and query go first; host is finished last, once nothing uses it.
        DetailFormTest::TearDown();
        db->Adopt(*database);
        PQfinish(host);
    }
    // What a host does with its connection once the server is back.
    void hostReconnects()
    {
        // PQreset opens a new session through the same proxy, and that new session needs its role
        // set again.
        PQreset(host);
        ASSERT_EQ(PQstatus(host), CONNECTION_OK);
        TestDatabase::OpenRole(host);
    }
    int saved(const QString &nome)
    {
        // 1 if row 7 holds the given name, 0 if not; this tells whether the save really happened.
        return db->Scalar(QStringLiteral("select count(*) from item where codigo = 7 and nome = '%1'").arg(nome))
            .toInt();
    }
    // The cut is armed only now: reading the lists commits too.
    void typeAndSave(WireProxy::Cut cut)
    {
        type(form->edtCodigo, QStringLiteral("7"));
        type(form->edtNome, QStringLiteral("Saco"));
        // Cut::Before keeps the COMMIT from reaching the server; Cut::After lets it through and
        // drops the answer.
        proxy->CutAt("commit", cut);
        QTest::keyClick(form->edtNome, Qt::Key_S, Qt::ControlModifier);
    }

    QTemporaryDir dir;
    std::unique_ptr<WireProxy> proxy;
    PGconn *host = nullptr;
};

// The COMMIT reached the server, so the form must find the record and say it was saved. It then
// closes as after a normal save, with nothing left in doubt.
TEST_F(SaveInDoubtTest, CutAfterTheCommitIsToldSavedAndTheFormCloses)
{
    bool open = true;
    whileShown([&] {
        typeAndSave(WireProxy::Cut::After);
        open = form->isVisible();
    });
    form->NovoRegistro(table.get());
    EXPECT_TRUE(proxy->CutDone());
    EXPECT_FALSE(open);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("o registro foi gravado"))) << messages[0].toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(saved(QStringLiteral("Saco")), 1);
    EXPECT_FALSE(table->UpdatesPending());
    EXPECT_FALSE(database->SaveInDoubt());
}

// The COMMIT never arrived, so the form says nothing was saved and keeps the typed values in
// dsEdit. After the reconnect, a second Ctrl+S saves quietly.
TEST_F(SaveInDoubtTest, CutBeforeTheCommitIsToldNotSavedAndKeepsTheTypedValues)
{
    QStringList first;
    QString nomeMantido;
    TDataSetState estado = TDataSetState::dsInactive;
    whileShown([&] {
        typeAndSave(WireProxy::Cut::Before);
        first = messages;
        nomeMantido = form->edtNome->text();
        estado = table->State();
        // Saved again once the host has its connection back.
        hostReconnects();
        QTest::keyClick(form->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    form->NovoRegistro(table.get());
    ASSERT_EQ(first.size(), 1) << first.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(first[0].contains(QStringLiteral("o registro não foi gravado"))) << first[0].toStdString();
    EXPECT_EQ(nomeMantido, QStringLiteral("Saco"));
    EXPECT_EQ(estado, TDataSetState::dsEdit);
    EXPECT_EQ(messages.size(), 1) << "the second save says nothing: it worked";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(saved(QStringLiteral("Saco")), 1);
    EXPECT_FALSE(table->UpdatesPending());
}

// With the server out of reach when the answer is lost, the user hears that
// it is not known yet, and the answer as soon as the server is back, without
// doing anything: the form asks again by itself.
TEST_F(SaveInDoubtTest, AnOutcomeNotKnownYetIsToldOnceTheServerAnswers)
{
    const struct {
        WireProxy::Cut when;
        const char *told;
        int rows;
    } cases[] = {
        {WireProxy::Cut::After, "o registro foi gravado", 1},
        {WireProxy::Cut::Before, "o registro não foi gravado", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        db->Exec(QStringLiteral("delete from item where codigo = 7"));
        messages.clear();
        // With new connections refused, the form cannot check the outcome at once. It first says
        // the outcome is not known yet, then the real outcome once connections are accepted,
        // without any further input.
        proxy->SetRefusing(true);
        QStringList whileDown;
        bool toldAtOnce = false;
        whileShown([&] {
            typeAndSave(c.when);
            whileDown = messages;
            proxy->SetRefusing(false);
            // Waits up to 5 s for the second message to show that the form asked again by itself.
            toldAtOnce = QTest::qWaitFor([&] { return messages.size() > 1; }, 5000);
            answer = mrNo;
            form->Close();
        });
        form->NovoRegistro(table.get());
        ASSERT_EQ(whileDown.size(), 1);
        EXPECT_TRUE(whileDown[0].contains(QStringLiteral("ainda não é possível saber"))) << whileDown[0].toStdString();
        EXPECT_TRUE(whileDown[0].contains(QStringLiteral("Não o digite de novo")));
        ASSERT_TRUE(toldAtOnce);
        EXPECT_TRUE(messages[1].contains(QString::fromUtf8(c.told))) << messages[1].toStdString();
        EXPECT_EQ(saved(QStringLiteral("Saco")), c.rows);
        EXPECT_FALSE(database->SaveInDoubt());
        hostReconnects();
        table->Close();
        table->Open();
    }
}

// The user discards the record while its save is still in doubt. The second message is the save
// question; the third, after connections come back, still reports the real outcome, saved.
TEST_F(SaveInDoubtTest, ARecordDiscardedWhileInDoubtIsStillToldWhatBecameOfIt)
{
    proxy->SetRefusing(true);
    whileShown([&] {
        typeAndSave(WireProxy::Cut::After);
        answer = mrNo; // "Dados alterados. Deseja gravar o registro?"
        form->Close();
    });
    form->NovoRegistro(table.get());
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("ainda não é possível saber")));
    EXPECT_FALSE(table->UpdatesPending());
    proxy->SetRefusing(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() > 2; }, 5000));
    EXPECT_TRUE(messages[2].contains(QStringLiteral("o registro foi gravado"))) << messages[2].toStdString();
    EXPECT_EQ(saved(QStringLiteral("Saco")), 1);
    EXPECT_FALSE(database->SaveInDoubt());
}

// Once the session's first save is in, a save of one change goes with its
// BEGIN and COMMIT as one unit of one round trip. Cut at each point of it,
// the user hears what the database holds.
TEST_F(SaveInDoubtTest, ASaveInOneRoundTripCutAtEachPointIsToldAsTheDatabaseHoldsIt)
{
    // The first save, through B_Novo, comes before Reset, so the cut and the log cover only the
    // second save. Each case cuts before or after one statement of that round trip, and the
    // message must match what the table holds.
    const struct {
        const char *at;
        WireProxy::Cut cut;
        const char *told;
        int rows;
    } cases[] = {
        {"pg_current_xact_id", WireProxy::Cut::Before, "o registro não foi gravado", 0},
        {"insert into item", WireProxy::Cut::Before, "o registro não foi gravado", 0},
        {"insert into item", WireProxy::Cut::After, "o registro foi gravado", 1}, // its sync point is the COMMIT's
        {"commit", WireProxy::Cut::Before, "o registro não foi gravado", 0},
        {"commit", WireProxy::Cut::After, "o registro foi gravado", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.at) + (c.cut == WireProxy::Cut::Before ? " before" : " after"));
        db->Exec(QStringLiteral("delete from item where codigo in (7, 8)"));
        table->Close();
        table->Open();
        messages.clear();
        whileShown([&] {
            type(form->edtCodigo, QStringLiteral("8"));
            type(form->edtNome, QStringLiteral("Lata"));
            form->B_Novo->Click(); // the session's first save
            proxy->Reset();
            type(form->edtCodigo, QStringLiteral("7"));
            type(form->edtNome, QStringLiteral("Saco"));
            proxy->CutAt(c.at, c.cut);
            QTest::keyClick(form->edtNome, Qt::Key_S, Qt::ControlModifier);
            answer = mrNo;
            form->Close();
        });
        form->NovoRegistro(table.get());
        ASSERT_TRUE(proxy->CutDone());
        // In the extended protocol 'P' is Parse and 'S' is Sync. No Sync between the BEGIN's Parse
        // and the COMMIT's Parse means the whole save was one unit, so a cut after the insert
        // still lets the COMMIT through.
        if (c.cut == WireProxy::Cut::After) { // all of it went on: one unit up to the COMMIT, no sync point between
            const std::vector<WireProxy::Message> log = proxy->Total().log;
            const auto begin = std::find_if(log.begin(), log.end(), [](const WireProxy::Message &m) {
                return m.type == 'P' && m.text.find("pg_current_xact_id") != std::string::npos;
            });
            const auto commit = std::find_if(begin, log.end(), [](const WireProxy::Message &m) {
                return m.type == 'P' && m.text == "COMMIT";
            });
            ASSERT_NE(commit, log.end()) << proxy->Report();
            EXPECT_TRUE(std::none_of(begin, commit, [](const WireProxy::Message &m) { return m.type == 'S'; }))
                << proxy->Report();
        }
        // The first save must stay in place whatever happens to the second.
        EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from item where codigo = 8")).toInt(), 1);
        // Exactly one message about the lost connection, the one containing "caiu", must name the
        // outcome.
        const QStringList told = messages.filter(QStringLiteral("caiu"));
        ASSERT_EQ(told.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromUtf8(c.told))) << told[0].toStdString();
        EXPECT_EQ(saved(QStringLiteral("Saco")), c.rows);
        EXPECT_FALSE(database->SaveInDoubt());
        hostReconnects();
    }
}

// A delete whose COMMIT answer was lost is reported as done or not done. The list follows the
// database: 1 row left if the delete went through, 2 if it did not.
TEST_F(SaveInDoubtTest, ADeleteWhoseAnswerWasLostIsToldDoneOrNotAndTheRecordFollows)
{
    const struct {
        WireProxy::Cut cut;
        const char *told;
        int left; // rows of the list, and of the table
    } cases[] = {
        {WireProxy::Cut::After, "o registro foi excluído", 1},
        {WireProxy::Cut::Before, "o registro não foi excluído", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        db->Exec(QStringLiteral("truncate item; insert into item values (1, 'Caixa'), (2, 'Palete')"));
        table->Close();
        table->Open();
        messages.clear();
        proxy->CutAt("commit", c.cut);
        try {
            // The EAbort is caught because the message has already been shown; the checks below
            // read what was said.
            form->ExcluiRegistro(table.get(), false, mrYes);
        } catch (const EAbort &) {
            // told already
        }
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.told))) << messages[0].toStdString();
        EXPECT_EQ(table->RecordCount(), c.left);
        EXPECT_FALSE(table->UpdatesPending());
        EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from item")).toInt(), c.left);
        hostReconnects();
    }
}

} // namespace
