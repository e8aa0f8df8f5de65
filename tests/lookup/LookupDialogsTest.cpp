// The three lookup dialogs on a real database, driven with keys and clicks on
// the offscreen platform while their modal display runs.
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "TDatabase.h"
#include "ModuleFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The lookup dialogs write these markers into their SQL as lines of their own. The tests compare
// whole lines, so a search's WHERE line is expected right after kMarcadorWhere and a sort's ORDER
// BY line right after kMarcadorOrderBy.
const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// What the callers pass: quoted aliases become titles and search columns.
const QString kPessoas = QStringLiteral("SELECT codigo \"Código\", nome \"Nome\", cidade \"Cidade\" FROM pessoa");

// Every test in the suite shares one TestDatabase, and ModuleFixture also provides app, errors and
// messages. Rows are only read, except where a test checks that the row count is unchanged.
class LookupTest : public ModuleFixture {
protected:
    // db is filled in SetUpTestSuite, which gtest runs before it constructs any test object of the
    // suite, so the base class always receives the live database here.
    LookupTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        // The seed rows cover edge cases. Two Souzas live in Curitiba and two people in Blumenau.
        // There are accented names, a name holding a quote, a semicolon and a SQL comment, and
        // names with the LIKE wildcards % and _. Row 7 has a NULL name. The numero table gets 150
        // rows from PostgreSQL's generate_series.
        db = new TestDatabase(QStringLiteral("lookup"));
        db->Exec(QStringLiteral(
            "create table pessoa(codigo numeric primary key, nome varchar(60), cidade varchar(40));"
            "insert into pessoa values"
            " (1, 'Ana Souza', 'Curitiba'), (2, 'José Ávila', 'Joinville'), (3, 'João Souza', 'Curitiba'),"
            " (4, 'O''Brien; -- x', 'Dublin'), (5, '50% Desconto_A', 'Blumenau'), (6, '50 Descontos', 'Blumenau'),"
            " (7, NULL, 'Lages');"
            "create table numero(n numeric primary key);"
            "insert into numero select generate_series(1, 150)"));
    }
    static void TearDownTestSuite()
    {
        // The database is deleted once, after the last test of the suite. The pointer is reset so
        // a later suite run starts from a null db.
        delete db;
        db = nullptr;
    }
    // Runs the steps once the modal dialog is up; a test that left it open
    // cancels it rather than hanging.
    static void whileShown(TForm *dialog, std::function<void()> steps)
    {
        // A zero-delay single shot fires only when an event loop runs. That is the modal loop Open
        // starts, so whileShown must be called before Open. The dialog is the context object, so
        // the shot is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, steps] {
            // On the offscreen platform nothing activates the window by itself. Without this call,
            // key clicks and the focusWidget checks would not reach the dialog.
            QApplication::setActiveWindow(dialog);
            steps();
            // A failed ASSERT leaves the lambda early, and some tests simply do not close the
            // dialog. Setting mrCancel here ends the modal loop so Open returns instead of
            // hanging.
            if (dialog->Modal() && dialog->ModalResult() == mrNone)
                dialog->SetModalResult(mrCancel);
        });
    }
    // Gathers column 0 of every record as an int, in cursor order. Tests that do not care about
    // order sort the result themselves.
    static QList<int> codes(TQuery *q)
    {
        QList<int> r;
        // An inactive query, for example after a search the database rejected, yields an empty
        // list rather than an error.
        if (!q->Active())
            return r;
        const int n = q->RecordCount();
        for (int i = 0; i < n; ++i)
            r << q->RecordValue(i, 0).toInt();
        return r;
    }
    // Counts the SQL lines that contain text anywhere. It is used to see that a rejected WHERE
    // line is still in the query text.
    static int linesContaining(const TQuery *q, const QString &text)
    {
        int n = 0;
        for (const QString &l : q->SQL().Lines())
            n += l.contains(text) ? 1 : 0;
        return n;
    }
    // Counts the lines that start with "WHERE ". The markers are comment lines and never count, so
    // 0 means no search condition is applied and 1 means exactly one.
    static int whereLines(const TQuery *q)
    {
        int n = 0;
        for (const QString &l : q->SQL().Lines())
            n += l.startsWith(QLatin1String("WHERE ")) ? 1 : 0;
        return n;
    }
    // A missing item fails the test. ASSERT_GE returns only from this helper, so the caller's
    // steps continue with the combo unchanged.
    static void choose(QComboBox *combo, const QString &item)
    {
        const int i = combo->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        combo->setCurrentIndex(i);
    }
    static void type(TEdit *edit, const QString &text)
    {
        // Focus first, so the key events and the Delete below go to this edit.
        edit->setFocus();
        edit->selectAll();
        // Clearing through a Delete key press, rather than setting the text, runs the edit's own
        // key and change handling. An empty word therefore leaves the dialog as a user would, with
        // B_Localiza disabled.
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            // ASCII characters are sent as real key clicks. Others, such as é or Á, are inserted
            // directly, which fills the text without a key event.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                edit->insert(c); // keys of the offscreen keyboard are ASCII only
        }
    }

    // db is set once per suite and read by every test and by the fixture base.
    static TestDatabase *db;
};

TestDatabase *LookupTest::db = nullptr;

// ---------------------------------------------------------------- TF_PesquisaGlobal5

TEST_F(LookupTest, Lookup5WrapsTheSelectBetweenTheMarkersAndCancelReturnsNull)
{
    // Open's arguments here: column 1 (Código) is the result, the default field is 2 (Nome), and
    // the padded " Nome " still becomes a plain ORDER BY "Nome" line. The query text is nested in
    // a subselect so the quoted aliases can be used in WHERE and ORDER BY.
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        EXPECT_EQ(dialog.Query->SQL().Lines(),
                  (QStringList{QStringLiteral("SELECT * FROM ("), kPessoas, QStringLiteral(")"), kMarcadorWhere,
                               kMarcadorOrderBy, QStringLiteral("ORDER BY \"Nome\"")}));
        EXPECT_EQ(codes(dialog.Query), (QList<int>{6, 5, 1, 2, 3, 4, 7})); // by name, nulls last
        EXPECT_EQ(dialog.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        // One entry per quoted alias of the caller's SELECT.
        EXPECT_EQ(dialog.ComboBox1->count(), 3);
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(dialog.Panel1->isVisible());
        EXPECT_TRUE(dialog.Pesquisar1->isEnabled());
        // In word-search style, focus starts on the word edit.
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape); // Cancela1 clicks B_Cancela
    });
    // The queued steps run inside this call's modal loop, and their Escape makes it return Null.
    const QVariant result = dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QStringLiteral(" Nome "));
    EXPECT_TRUE(result.isNull());
    EXPECT_FALSE(dialog.Query->Active()); // no cursor held between calls
}

// The default field is Nome and the default mode is uppercase "Contendo". "jos" becomes %JOS%,
// which "JOSÉ ÁVILA" contains but "JOÃO SOUZA" does not. Exactly one row matches, so Enter alone
// accepts it.
TEST_F(LookupTest, Lookup5AcceptsASingleRowAtOnce)
{
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        type(dialog.Word_Search, QStringLiteral("jos")); // only José contains JOS
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dialog.ModalResult(), int(mrOk));
    });
    const QVariant result = dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString());
    EXPECT_EQ(result.toInt(), 2);
    EXPECT_FALSE(dialog.Query->Active());
}

// "souza" matches rows 1 and 3. With more than one row, Enter only searches and leaves the cursor
// on the first record. Down then Return on the grid picks code 3.
TEST_F(LookupTest, Lookup5WithSeveralRowsStaysOnTheFirstUntilTheGridAcceptsOne)
{
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        type(dialog.Word_Search, QStringLiteral("souza"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        // The ASSERT leaves the steps if the dialog already closed. whileShown then cancels, and
        // the final expectation fails instead of the run hanging.
        ASSERT_EQ(dialog.ModalResult(), int(mrNone));
        EXPECT_EQ(codes(dialog.Query), (QList<int>{1, 3}));
        EXPECT_EQ(dialog.Query->RecNo(), 1);
        EXPECT_TRUE(errors.isEmpty()); // the stop after several rows is silent
        dialog.DBGrid1->setFocus();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Down);
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Return); // OK1 clicks B_OK
    });
    EXPECT_EQ(dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString()).toInt(), 3);
}

TEST_F(LookupTest, Lookup5WithNoRowStaysOpenAndEveryWayOfCancellingReturnsNull)
{
    // Each way of cancelling gets its own fresh dialog. SCOPED_TRACE labels any failure with the
    // route that was used.
    const std::vector<std::pair<const char *, std::function<void(TF_PesquisaGlobal5 &)>>> cancels{
        {"button", [](TF_PesquisaGlobal5 &d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); }},
        {"Esc", [](TF_PesquisaGlobal5 &d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"window closed", [](TF_PesquisaGlobal5 &d) { d.close(); }},
    };
    for (const auto &[how, cancel] : cancels) {
        SCOPED_TRACE(how);
        TF_PesquisaGlobal5 dialog(app.get());
        // The init-capture copies the std::function. Before C++20 a structured binding cannot be
        // named in a lambda capture.
        whileShown(&dialog, [&, cancel = cancel] {
            // No name contains NINGUEM, so the search returns an empty query while the dialog
            // stays modal and waits.
            type(dialog.Word_Search, QStringLiteral("ninguem"));
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            EXPECT_EQ(dialog.ModalResult(), int(mrNone));
            EXPECT_TRUE(dialog.Query->IsEmpty());
            cancel(dialog);
        });
        EXPECT_TRUE(dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString()).isNull());
    }
}

// With an empty word the search button is disabled, and a mouse click on it changes nothing. Enter
// in the edit still searches, with the parameter "%%".
TEST_F(LookupTest, EnterSearchesAnEmptyWordThoughTheDisabledButtonIgnoresTheMouse)
{
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        type(dialog.Word_Search, QString());
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        QTest::mouseClick(dialog.B_Localiza, Qt::LeftButton);
        EXPECT_EQ(whereLines(dialog.Query), 0);
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dialog.Query->ParamByName(QStringLiteral("WordSearch")).AsString(), QStringLiteral("%%"));
        // "%%" matches every non-null name. LIKE on NULL is not true, so row 7 drops out: 6 of 7
        // rows.
        EXPECT_EQ(codes(dialog.Query).size(), 6); // every name but the null one
        // Any character re-enables B_Localiza.
        type(dialog.Word_Search, QStringLiteral("x"));
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
    });
    dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString());
}

// First searches Cidade for A. Curitiba (1, 3), Blumenau (5, 6) and Lages (7) contain an A, while
// Joinville and Dublin do not. Then it sorts by the Nome title.
TEST_F(LookupTest, TitleClickKeepsTheSearchAndANewSearchKeepsTheSort)
{
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        choose(dialog.ComboBox1, QStringLiteral("Cidade"));
        type(dialog.Word_Search, QStringLiteral("a"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        const QList<int> found = codes(dialog.Query);
        ASSERT_GT(found.size(), 1);

        // Grid column 1 (zero-based) is Nome, because column 0 is Código.
        const int nomeColumn = 1;
        for (int click = 0; click < 2; ++click) { // the same title twice: the same order
            // The click lands 5 pixels inside the section's left edge and 5 pixels down, so it
            // hits that title and not a border.
            QTest::mouseClick(dialog.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(dialog.DBGrid1->horizontalHeader()->sectionViewportPosition(nomeColumn) + 5, 5));
            // Lines from index 3 follow "SELECT * FROM (", the caller's text and ")". The sort
            // adds an ORDER BY line while the WHERE line stays.
            EXPECT_EQ(dialog.Query->SQL().Lines().mid(3),
                      (QStringList{kMarcadorWhere, QStringLiteral("WHERE Upper(\"Cidade\") LIKE :WordSearch"),
                                   kMarcadorOrderBy, QStringLiteral("ORDER BY \"Nome\"")}));
            // Names in order, with row 7's NULL name last. A second click on the same title gives
            // the same ASC order; there is no toggle in this dialog.
            EXPECT_EQ(codes(dialog.Query), (QList<int>{6, 5, 1, 3, 7})); // Joinville and Dublin have no A
        }

        // A new search on another field rewrites the WHERE line, but the ORDER BY from the earlier
        // title click survives. %O% matches every non-null name: 6, 5, 1, 2, 3, 4.
        choose(dialog.ComboBox1, QStringLiteral("Nome"));
        type(dialog.Word_Search, QStringLiteral("o"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dialog.Query->SQL().Lines().mid(3),
                  (QStringList{kMarcadorWhere, QStringLiteral("WHERE Upper(\"Nome\") LIKE :WordSearch"),
                               kMarcadorOrderBy, QStringLiteral("ORDER BY \"Nome\"")}));
        EXPECT_EQ(codes(dialog.Query), (QList<int>{6, 5, 1, 2, 3, 4}));
    });
    dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString());
}

TEST_F(LookupTest, RowidIsNeitherShownNorOfferedButCountsForTheDefaultField)
{
    // Column 1 is named ROWID, so the dialog hides it and does not offer it as a field. It still
    // counts in the field numbering and can be the result.
    const QString sql = QStringLiteral("SELECT TO_CHAR(n) \"ROWID\", n \"Código\", 'N' || n \"Nome\" FROM numero");
    const struct {
        int defaultField;
        QString chosen;
    } cases[] = {{3, QStringLiteral("Nome")}, {2, QStringLiteral("Código")}, {1, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.defaultField);
        TF_PesquisaGlobal5 dialog(app.get());
        whileShown(&dialog, [&] {
            EXPECT_EQ(dialog.ComboBox1->count(), 2);
            EXPECT_EQ(dialog.ComboBox1->findText(QStringLiteral("ROWID")), -1);
            EXPECT_EQ(dialog.ComboBox1->currentText(), c.chosen);
            EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0));
            EXPECT_FALSE(dialog.DBGrid1->isColumnHidden(1));
            // Every one of the 150 rows is read. The dialog then checks again that column 0 is
            // still hidden after the full read.
            EXPECT_EQ(codes(dialog.Query).size(), 150); // reading every row rebuilds the grid
            EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0));
            dialog.DBGrid1->setFocus();
            // Ctrl+End goes to the last row, and Return accepts it. The result is column 1, the
            // hidden ROWID text "150".
            QTest::keyClick(dialog.DBGrid1, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
        });
        // The hidden column can still be returned.
        EXPECT_EQ(dialog.Open(sql, 1, c.defaultField, 3, pgWordSearch, QStringLiteral("Código")).toString(),
                  QStringLiteral("150"));
    }
}

// pgSingle hides the search panel and its button and gives the grid focus. F3 then adds no WHERE
// line.
TEST_F(LookupTest, SingleStyleShowsTheGridOnlyAndF3DoesNothing)
{
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        EXPECT_FALSE(dialog.Panel1->isVisible());
        EXPECT_FALSE(dialog.B_Localiza->isVisible());
        EXPECT_EQ(dialog.Tag, 0);
        EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1);
        QTest::keyClick(dialog.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(whereLines(dialog.Query), 0);
        // Down moves to the second row. The single click selects that cell, and the double click
        // accepts it.
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Down);
        const QPoint cell = dialog.DBGrid1->visualRect(dialog.DBGrid1->currentIndex()).center();
        QTest::mouseClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    });
    // Result column 2 is Nome. The second row in Código order is José Ávila.
    EXPECT_EQ(dialog.Open(kPessoas, 2, 2, 3, pgSingle, QStringLiteral("Código")).toString(),
              QStringLiteral("José Ávila"));
}

TEST_F(LookupTest, TheInstanceIsReusedWithItsWordAndCaseModeButFreshDropDowns)
{
    // One instance serves two Open calls. The checks after the first call show what carries over
    // and what is reset.
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        choose(dialog.ComboBox1, QStringLiteral("Cidade"));
        choose(dialog.ComboBox2, QStringLiteral("="));
        dialog.RadioIdentico->setChecked(true);
        type(dialog.Word_Search, QStringLiteral("Lages"));
        // Cidade = 'Lages' in exact case matches only row 7, which is accepted at once.
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // one row: accepted
    });
    EXPECT_EQ(dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString()).toInt(), 7);

    whileShown(&dialog, [&] {
        // The word and the case mode carry over, with the word selected so typing replaces it.
        // Both combos return to their defaults, and the query text is rebuilt with no WHERE line.
        EXPECT_EQ(dialog.Word_Search->Text(), QStringLiteral("Lages"));
        EXPECT_EQ(dialog.Word_Search->selectedText(), QStringLiteral("Lages")); // typing replaces it
        EXPECT_TRUE(dialog.RadioIdentico->isChecked());
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(whereLines(dialog.Query), 0); // a fresh text
    });
    // The second call is left open, so whileShown cancels it and Null comes back.
    EXPECT_TRUE(dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString()).isNull());
}

TEST_F(LookupTest, AHostileWordIsOnlyData)
{
    // The first word is row 4's own name. The second is SQL-shaped text that matches no name.
    const QString words[] = {QStringLiteral("O'Brien; -- x"), QStringLiteral("'); DELETE FROM pessoa; --")};
    QList<int> found[2];
    for (int i = 0; i < 2; ++i) {
        TF_PesquisaGlobal5 dialog(app.get());
        whileShown(&dialog, [&] {
            // Exact-case mode compares the raw word, so row 4's name matches itself exactly.
            dialog.RadioIdentico->setChecked(true);
            type(dialog.Word_Search, words[i]);
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            found[i] = codes(dialog.Query);
            // The word must appear in no line of the query text. It travels only in the
            // :WordSearch parameter.
            for (const QString &line : dialog.Query->SQL().Lines())
                EXPECT_FALSE(line.contains(QStringLiteral("Brien")) || line.contains(QStringLiteral("DELETE")))
                    << line.toStdString();
        });
        const QVariant result = dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QString());
        // The first word finds row 4 alone, which is accepted. The second finds nothing, so
        // whileShown cancels and the result is not checked.
        if (i == 0) {
            EXPECT_EQ(result.toInt(), 4);
        }
    }
    EXPECT_TRUE(found[1].isEmpty());
    // The pessoa table still holds its 7 rows after both searches.
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from pessoa")), QStringLiteral("7"));
}

// Comparing numeric Código to a text parameter with < makes PostgreSQL reject the query. The error
// must reach the fixture's error list exactly once.
TEST_F(LookupTest, ARejectedSearchReachesTheHandlerAndTheNextSearchReplacesIt)
{
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        choose(dialog.ComboBox1, QStringLiteral("Código"));
        choose(dialog.ComboBox2, QStringLiteral("<"));
        dialog.RadioIdentico->setChecked(true);
        type(dialog.Word_Search, QStringLiteral("abc"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("operator does not exist: numeric < text")))
            << errors[0].toStdString();
        // The message is cleared, so the fixture does not report it as unexpected.
        errors.clear();
        // No busy cursor is left over after the failure.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The rejected WHERE line stays in the text until the next search replaces it.
        EXPECT_EQ(linesContaining(dialog.Query, QStringLiteral("WHERE \"Código\" < :WordSearch")), 1);

        // The next search replaces the failed WHERE line rather than adding a second one, and
        // returns codes 1 and 2.
        type(dialog.Word_Search, QStringLiteral("3"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(codes(dialog.Query), (QList<int>{1, 2}));
        EXPECT_EQ(whereLines(dialog.Query), 1);
    });
    dialog.Open(kPessoas, 1, 2, 3, pgWordSearch, QStringLiteral("Código"));
}

// The gauging screens' own lookup text: DISTINCT over outer joins, a package
// function and accented aliases, on the demo fleet.
TEST_F(LookupTest, TheGaugingEquipmentLookupFindsAPlateByItsBlankSeparatedForm)
{
    // The query is written in Oracle style, with (+) outer joins and schema-qualified tables and
    // functions. It runs on the test database's demo fleet data.
    const QString equipamentos = QStringLiteral(
        "SELECT DISTINCT        REPLACE(E.NUMERO_PLACA, '-', ' ') \"Placa\",       "
        "SUBSTR(VERAN_FRO.DESCRICAO_EQUIPAMENTO(e.codigo_equipamento),1,30) \"Descrição\" "
        "FROM VERAN_FRO.equipamento e, veran_ven.parametro_equipamento p, veran_rh.funcionario f "
        "WHERE e.codigo_equipamento = p.codigo_equipamento (+)   AND p.codigo_motorista = f.codigo_funcionario (+)   "
        "AND e.ATIVO_INATIVO = 'A'");
    // The expected plate is built the way the query's Placa column builds it: dashes become
    // blanks. It is the first active plate in sort order.
    const QString plate = db->Scalar(QStringLiteral(
        "select replace(numero_placa, '-', ' ') from veran_fro.equipamento where ativo_inativo = 'A' order by 1 limit 1"));
    ASSERT_FALSE(plate.isEmpty());
    TF_PesquisaGlobal5 dialog(app.get());
    whileShown(&dialog, [&] {
        choose(dialog.ComboBox1, QStringLiteral("Placa"));
        // The plate is typed in lower case, including the blank. The default uppercase mode still
        // finds it, and the single match is accepted on Enter.
        type(dialog.Word_Search, plate.toLower());
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(equipamentos, 1, 2, 3, pgWordSearch, QString()).toString(), plate);
}

// ---------------------------------------------------------------- TF_PesquisaGlobal2

TEST_F(LookupTest, Lookup2BuildsOneWhereLinePerOperatorAndCaseMode)
{
    // Each case sets the field, operator and case mode, then types the word. It checks the WHERE
    // line, the bound value and the codes found. The operators "Contendo", "Iniciado" and
    // "Finalizado" wrap the word as %w%, w% and %w. The modes uppercase, lowercase or keep both
    // the column and the word. The word is trimmed first, as " Souza " and " 3 " show. In "JOSé"
    // only the ASCII letters are uppercased, so it misses "JOSÉ ÁVILA". A typed % stays a
    // wildcard, so "50%" finds both 5 and 6.
    enum Mode { Maiusculas, Minusculas, Identico };
    const struct {
        const char *campo, *operador;
        Mode mode;
        QString word, line, value;
        QList<int> codes;
    } cases[] = {
        {"Nome",
         "Contendo",
         Maiusculas,
         QStringLiteral("souza"),
         QStringLiteral("WHERE Upper(\"Nome\") LIKE :WordSearch"),
         QStringLiteral("%SOUZA%"),
         {1, 3}},
        {"Nome",
         "Iniciado",
         Minusculas,
         QStringLiteral("JO"),
         QStringLiteral("WHERE Lower(\"Nome\") LIKE :WordSearch"),
         QStringLiteral("jo%"),
         {2, 3}},
        {"Nome",
         "Finalizado",
         Identico,
         QStringLiteral(" Souza "),
         QStringLiteral("WHERE \"Nome\" LIKE :WordSearch"),
         QStringLiteral("%Souza"),
         {1, 3}},
        {"Nome",
         "Finalizado",
         Identico,
         QStringLiteral("souza"),
         QStringLiteral("WHERE \"Nome\" LIKE :WordSearch"),
         QStringLiteral("%souza"),
         {}},
        {"Nome",
         "Contendo",
         Maiusculas,
         QStringLiteral("JOSÉ"),
         QStringLiteral("WHERE Upper(\"Nome\") LIKE :WordSearch"),
         QStringLiteral("%JOSÉ%"),
         {2}},
        {"Nome",
         "Contendo",
         Maiusculas,
         QStringLiteral("josé"),
         QStringLiteral("WHERE Upper(\"Nome\") LIKE :WordSearch"),
         QStringLiteral("%JOSé%"),
         {}},
        {"Nome",
         "Contendo",
         Maiusculas,
         QStringLiteral("50%"),
         QStringLiteral("WHERE Upper(\"Nome\") LIKE :WordSearch"),
         QStringLiteral("%50%%"),
         {5, 6}},
        {"Código",
         "=",
         Identico,
         QStringLiteral(" 3 "),
         QStringLiteral("WHERE \"Código\" = :WordSearch"),
         QStringLiteral("3"),
         {3}},
        {"Código",
         ">=",
         Identico,
         QStringLiteral("5"),
         QStringLiteral("WHERE \"Código\" >= :WordSearch"),
         QStringLiteral("5"),
         {5, 6, 7}},
        {"Código",
         "<",
         Identico,
         QStringLiteral("2"),
         QStringLiteral("WHERE \"Código\" < :WordSearch"),
         QStringLiteral("2"),
         {1}},
        {"Código",
         "<>",
         Identico,
         QStringLiteral("1"),
         QStringLiteral("WHERE \"Código\" <> :WordSearch"),
         QStringLiteral("1"),
         {2, 3, 4, 5, 6, 7}},
        // A number column compared as text goes through TO_CHAR, as Oracle converts it.
        {"Código",
         "Contendo",
         Maiusculas,
         QStringLiteral("7"),
         QStringLiteral("WHERE Upper(TO_CHAR(\"Código\")) LIKE :WordSearch"),
         QStringLiteral("%7%"),
         {7}},
        {"Código",
         "Iniciado",
         Identico,
         QStringLiteral("2"),
         QStringLiteral("WHERE TO_CHAR(\"Código\") LIKE :WordSearch"),
         QStringLiteral("2%"),
         {2}},
        {"Cidade",
         "<=",
         Maiusculas,
         QStringLiteral("c"),
         QStringLiteral("WHERE Upper(\"Cidade\") <= :WordSearch"),
         QStringLiteral("C"),
         {5, 6}},
        {"Cidade",
         ">",
         Minusculas,
         QStringLiteral("K"),
         QStringLiteral("WHERE Lower(\"Cidade\") > :WordSearch"),
         QStringLiteral("k"),
         {7}},
    };
    // One modal run goes through every case on the same instance. Each Return searches and moves
    // focus to the grid.
    TF_PesquisaGlobal2 dialog(app.get());
    whileShown(&dialog, [&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.line.toStdString() + " / " + c.word.toStdString());
            choose(dialog.ComboBox1, QString::fromUtf8(c.campo));
            choose(dialog.ComboBox2, QString::fromUtf8(c.operador));
            (c.mode == Maiusculas   ? dialog.RadioMaiuscula
             : c.mode == Minusculas ? dialog.RadioMinuscula
                                    : dialog.RadioIdentico)
                ->setChecked(true);
            type(dialog.Word_Search, c.word);
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            // No ORDER BY line follows the marker, because this Open call has no sort argument.
            EXPECT_EQ(dialog.Query->SQL().Lines(),
                      (QStringList{QStringLiteral("SELECT * FROM ("), kPessoas, QStringLiteral(")"), kMarcadorWhere,
                                   c.line, kMarcadorOrderBy}));
            EXPECT_EQ(dialog.Query->ParamByName(QStringLiteral("WordSearch")).AsString(), c.value);
            QList<int> found = codes(dialog.Query);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, c.codes);
            EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1);
        }
        // Even the cases with a single match were not accepted. TF_PesquisaGlobal2 waits for a
        // choice in the grid.
        EXPECT_EQ(dialog.ModalResult(), int(mrNone)); // no single-row acceptance here
    });
    // The case list leaves the dialog open, so whileShown cancels and Null comes back.
    EXPECT_TRUE(dialog.Open(kPessoas, 1, 2, 1, pgWordSearch).isNull());
}

TEST_F(LookupTest, Lookup2AcceptsTheRowChosenInTheGridWithEnter)
{
    TF_PesquisaGlobal2 dialog(app.get());
    whileShown(&dialog, [&] {
        // This dialog's default operator is "Iniciado". "50" becomes 50%, which matches rows 5 and
        // 6.
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Iniciado"));
        type(dialog.Word_Search, QStringLiteral("50"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // searches and moves to the grid
        EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1);
        // Clicking the Nome title adds ORDER BY "Nome" and keeps the WHERE line, putting 6 before
        // 5.
        QTest::mouseClick(dialog.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(dialog.DBGrid1->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        EXPECT_EQ(dialog.Query->SQL().Lines().mid(3),
                  (QStringList{kMarcadorWhere, QStringLiteral("WHERE Upper(\"Nome\") LIKE :WordSearch"),
                               kMarcadorOrderBy, QStringLiteral("ORDER BY \"Nome\"")}));
        EXPECT_EQ(codes(dialog.Query), (QList<int>{6, 5}));
        dialog.DBGrid1->setFocus();
        // Return on the grid accepts the current first row, code 6. Result column 3 is Cidade,
        // which is Blumenau.
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(kPessoas, 3, 2, 2, pgWordSearch).toString(), QStringLiteral("Blumenau"));
    EXPECT_FALSE(dialog.Query->Active());
}

// ---------------------------------------------------------------- TF_PesquisaGlobal

class BaseLookupTest : public LookupTest {
protected:
    // A fresh TF_PesquisaGlobal is built for each test with the caller's three-line query, whose
    // :WordSearch parameter the dialog fills. Word search is on, and ResultField 2 makes Nome the
    // value Open returns.
    void SetUp() override
    {
        LookupTest::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal>(app.get());
        dialog->Query->SQL().Assign({QStringLiteral("SELECT codigo \"Código\", nome \"Nome\", cidade \"Cidade\""),
                                     QStringLiteral("  FROM pessoa"),
                                     QStringLiteral(" WHERE UPPER(nome) LIKE :WordSearch")});
        dialog->WordSearch = true;
        dialog->ResultField = 2;
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base teardown, while app still exists.
        dialog.reset();
        LookupTest::TearDown();
    }
    // Clicks the title of the given zero-based grid column, 5 pixels inside its left edge.
    void clickTitle(int column)
    {
        QHeaderView *h = dialog->DBGrid1->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
    }
    std::unique_ptr<TF_PesquisaGlobal> dialog;
};

TEST_F(BaseLookupTest, TheWordFillsWordSearchByModeAndEveryColumnIsKept)
{
    const struct {
        // A pointer to a member selects each case's radio button. Buttons 1, 2 and 3 give %W%, W%
        // and %W, always uppercased and trimmed.
        QRadioButton *TF_PesquisaGlobal::*mode;
        QString word, value;
        QList<int> codes;
    } cases[] = {
        {&TF_PesquisaGlobal::RadioButton1, QStringLiteral(" souza "), QStringLiteral("%SOUZA%"), {1, 3}},
        {&TF_PesquisaGlobal::RadioButton2, QStringLiteral("jo"), QStringLiteral("JO%"), {2, 3}},
        {&TF_PesquisaGlobal::RadioButton3, QStringLiteral("tos"), QStringLiteral("%TOS"), {6}},
    };
    whileShown(dialog.get(), [&] {
        // At first show the word edit is empty and the parameter is "%%", so all 6 non-null names
        // are listed.
        EXPECT_TRUE(dialog->Word_Search->Text().isEmpty()); // the design "%" is cleared
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        EXPECT_EQ(dialog->Query->ParamByName(QStringLiteral("WordSearch")).AsString(), QStringLiteral("%%"));
        EXPECT_EQ(codes(dialog->Query).size(), 6);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.value.toStdString());
            (dialog.get()->*c.mode)->setChecked(true);
            type(dialog->Word_Search, c.word);
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return); // Pesquisar2: search, then the grid
            EXPECT_EQ(dialog->Query->ParamByName(QStringLiteral("WordSearch")).AsString(), c.value);
            QList<int> found = codes(dialog->Query);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, c.codes);
            EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        }
        // After the last search, Return on the grid accepts row 6.
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open().toString(), QStringLiteral("50 Descontos"));
    // GetResults keeps every column of the accepted row, by 1-based column number.
    EXPECT_EQ(dialog->GetResults(1).toInt(), 6);
    EXPECT_EQ(dialog->GetResults(3).toString(), QStringLiteral("Blumenau"));
    EXPECT_FALSE(dialog->Query->Active());

    // A cancelled call returns Null and keeps the last accepted row.
    whileShown(dialog.get(), [&] { QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape); });
    // Escape cancels. Open returns Null, but GetResults still holds row 6 from the earlier call.
    EXPECT_TRUE(dialog->Open().isNull());
    EXPECT_EQ(dialog->GetResults(1).toInt(), 6);
}

TEST_F(BaseLookupTest, WithoutWordSearchThePanelIsHiddenAndTheCallersQueryRuns)
{
    // With WordSearch off, the dialog runs the caller's query as given, and the search panel and
    // the Pesquisar1 action are unavailable.
    dialog->WordSearch = false;
    dialog->Query->SQL().Assign(
        {QStringLiteral("SELECT codigo \"Código\", nome \"Nome\" FROM pessoa ORDER BY codigo")});
    whileShown(dialog.get(), [&] {
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
        EXPECT_EQ(codes(dialog->Query), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        dialog->DBGrid1->setFocus();
        // Down from row 1 lands on code 2, and its Nome is returned.
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open().toString(), QStringLiteral("José Ávila"));
}

TEST_F(BaseLookupTest, TitleClicksAlternateTheDirectionAndKeepTheWhere)
{
    whileShown(dialog.get(), [&] {
        type(dialog->Word_Search, QStringLiteral("o"));
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        // A title click turns the SQL into one line. The WHERE comes back with a lowercase
        // "where", and an ORDER BY with a direction comment is appended.
        const QString where = QStringLiteral(" where UPPER(nome) LIKE :WordSearch");
        const QString head = QStringLiteral("SELECT codigo \"Código\", nome \"Nome\", cidade \"Cidade\" FROM pessoa");
        // Clicking the same title again flips ASC and DESC. Another title starts at ASC. %O% keeps
        // rows 1 to 6.
        const struct {
            int column;
            QString order;
            QList<int> codes;
        } clicks[] = {
            {0, QStringLiteral(" order by \"Código\" ASC /* ORDER ASC */"), {1, 2, 3, 4, 5, 6}},
            {0, QStringLiteral(" order by \"Código\" DESC /* ORDER DESC */"), {6, 5, 4, 3, 2, 1}},
            {0, QStringLiteral(" order by \"Código\" ASC /* ORDER ASC */"), {1, 2, 3, 4, 5, 6}},
            {2, QStringLiteral(" order by \"Cidade\" ASC /* ORDER ASC */"), {5, 6, 1, 3, 4, 2}},
        };
        for (const auto &c : clicks) {
            SCOPED_TRACE(c.order.toStdString());
            clickTitle(c.column);
            // ASSERT_EQ leaves the steps if the text was not flattened, since the comparison below
            // assumes a single line.
            ASSERT_EQ(dialog->Query->SQL().Count(), 1); // the text becomes one line
            EXPECT_EQ(dialog->Query->SQL()[0].simplified(), (head + where + c.order).simplified());
            QList<int> found = codes(dialog->Query);
            // By Cidade, Blumenau (5, 6) comes first, then Curitiba (1, 3), then Dublin and
            // Joinville. Each tied pair is sorted before the comparison.
            if (c.column == 2) { // two people in each of two cities: their order is not fixed
                std::sort(found.begin(), found.begin() + 2);
                std::sort(found.begin() + 2, found.begin() + 4);
            }
            EXPECT_EQ(found, c.codes);
            // Sorting never changes the bound search value.
            EXPECT_EQ(dialog->Query->ParamByName(QStringLiteral("WordSearch")).AsString(), QStringLiteral("%O%"));
        }
    });
    dialog->Open();
}

// The caller already orders by "Nome". Clicking the Nome title drops the ORDER BY and leaves one
// line ending in CRLF, with all 7 rows.
TEST_F(BaseLookupTest, ATitleMatchingTheCallersOrderByLeavesNoOrderBy)
{
    dialog->WordSearch = false;
    dialog->Query->SQL().Assign(
        {QStringLiteral("SELECT codigo \"Código\", nome \"Nome\" FROM pessoa"), QStringLiteral("ORDER BY \"Nome\"")});
    whileShown(dialog.get(), [&] {
        clickTitle(1);
        EXPECT_EQ(dialog->Query->SQL().Lines(),
                  QStringList{QStringLiteral("SELECT codigo \"Código\", nome \"Nome\" FROM pessoa\r\n")});
        EXPECT_EQ(codes(dialog->Query).size(), 7);
    });
    dialog->Open();
}

TEST_F(BaseLookupTest, ASortTheDatabaseRejectsIsUndoneWithErroNoFiltro)
{
    // "where" inside a literal splits the text in the wrong place.
    dialog->WordSearch = false;
    // The literal 'somewhere' contains "where". The dialog splits the text there, and the database
    // rejects the rebuilt query.
    const QStringList callers{QStringLiteral("SELECT codigo \"Código\", 'somewhere' \"Texto\" FROM pessoa"),
                              QStringLiteral("ORDER BY codigo")};
    dialog->Query->SQL().Assign(callers);
    whileShown(dialog.get(), [&] {
        clickTitle(1);
        // The failed sort shows "Erro no filtro!" as a message. It then restores the caller's
        // lines and reopens the query, with all 7 rows and no busy cursor.
        EXPECT_EQ(messages, QStringList{QStringLiteral("Erro no filtro!")});
        EXPECT_EQ(dialog->Query->SQL().Lines(), callers);
        EXPECT_TRUE(dialog->Query->Active());
        EXPECT_EQ(codes(dialog->Query), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    dialog->Open();
    // The rejection reaches only the message, not the fixture's error list.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString(); // a silent abort
}

} // namespace
