// The list form on a real database: button rules from the contents and the
// user's rights, title-click sorting through the section markers, and the kept
// filter criteria.
#include "C_DetailGrid5.h"
#include "C_EntryGrid5.h"
#include "C_FiltroGlobal2.h"
#include "U_Listagem5.h"

#include <QTest>
#include <QTimer>
#include "TsiLangDispatcher.h"
#include "TDBGrid.h"
#include "TPopupMenu.h"
#include "TDataSetModel.h"
#include "TDatabase.h"
#include "ModuleFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class EntryGridTest : public ModuleFixture {
protected:
    // db is read here when each test object is built; gtest runs SetUpTestSuite before the first
    // of them, so the pointer is already set by then.
    EntryGridTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        // One database serves the whole suite; the tests only read the item rows, so each one sees
        // codes 1 to 3.
        db = new TestDatabase(QStringLiteral("entrygrid"));
        // The quoted column keeps its mixed-case name, which the title-click tests expect back as
        // ORDER BY "Nome".
        db->Exec(QStringLiteral("create table item(codigo numeric primary key, \"Nome\" varchar(40))"));
        // Sorted by name the first row is Caixa (Caixa, Lona, Palete), and codigo > 1 leaves two
        // rows; later tests count on both.
        db->Exec(QStringLiteral("insert into item values (1, 'Caixa'), (2, 'Palete'), (3, 'Lona')"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // Rights rows are cleared before every test so a denial written by one test cannot carry
        // into the next.
        db->Admin(QStringLiteral("delete from veran.permissao_usuario"));
        form = std::make_unique<TF_EntryGrid5>();
        // The fixture keeps only the raw grid pointer and deletes neither the grid nor its model;
        // the grid hangs under the form's client area and the model under the grid.
        grid = new TDBGrid(form->ClientArea());
        auto *model = new TDataSetModel(grid);
        // The grid shows whatever MainTable selects; tests that need the form to print from it set
        // form->Grid themselves.
        model->SetDataSet(form->MainTable);
        grid->setModel(model);
    }
    void TearDown() override
    {
        // The form is destroyed before messages are checked, so a box raised while it closes is
        // caught as well.
        form.reset();
        EXPECT_TRUE(messages.isEmpty()) << "no box was expected: " << messages.join(QLatin1Char('|')).toStdString();
    }
    void show(const QString &where)
    {
        // The SQL is exactly two lines, the select and the where text; with an empty where the
        // second line is blank, which the title-click tests see in front of the markers.
        form->MainTable->SQL().Assign({QStringLiteral("select codigo, \"Nome\" from item"), where});
        form->Show();
    }
    // Each argument is written as a flag column for the test login, 1 denying insert, update or
    // delete; the button tests pass 0 for update.
    static void deny(int insert, int update, int del)
    {
        db->Admin(QStringLiteral("insert into veran.permissao_usuario(usuario, no_insert, no_update, no_delete) "
                                 "values ('%1', %2, %3, %4)")
                      .arg(TestDatabase::kLogin)
                      .arg(insert)
                      .arg(update)
                      .arg(del));
    }

    static TestDatabase *db;
    std::unique_ptr<TF_EntryGrid5> form;
    TDBGrid *grid = nullptr;
};

TestDatabase *EntryGridTest::db = nullptr;

TEST_F(EntryGridTest, ButtonRulesFollowTheContentsAndTheRights)
{
    // "where 1 = 1" gives all three rows and "where 1 = 0" an empty list; the flags become the
    // rights row, and the four bools are the expected enabled states.
    const struct {
        const char *where;
        int noInsert, noDelete;
        bool novo, altera, exclui, print;
    } cases[] = {
        {"where 1 = 1", 0, 0, true, true, true, true},
        {"where 1 = 0", 0, 0, true, false, false, false}, // empty: only New follows its right
        {"where 1 = 0", 1, 0, false, false, false, false},
        {"where 1 = 1", 0, 1, true, true, false, true}, // delete denial on a non-empty list
        {"where 1 = 1", 1, 1, false, true, false, true},
    };
    // Each case clears the rights, writes its own, and closes the form and its query so that
    // show() assigns the SQL to a closed query and opens the form anew for this case.
    for (const auto &c : cases) {
        db->Admin(QStringLiteral("delete from veran.permissao_usuario"));
        deny(c.noInsert, 0, c.noDelete);
        form->Close();
        form->MainTable->Close();
        show(QString::fromUtf8(c.where));
        // Failure output names the case, for example "where 1 = 0 ins=1 del=0".
        const QString label =
            QStringLiteral("%1 ins=%2 del=%3").arg(QLatin1String(c.where)).arg(c.noInsert).arg(c.noDelete);
        EXPECT_EQ(form->B_Novo->isEnabled(), c.novo) << label.toStdString();
        EXPECT_EQ(form->B_Altera->isEnabled(), c.altera) << label.toStdString();
        EXPECT_EQ(form->B_Exclui->isEnabled(), c.exclui) << label.toStdString();
        EXPECT_EQ(form->B_Print->isEnabled(), c.print) << label.toStdString();
        // The menu items mirror their buttons.
        EXPECT_EQ(form->Novo1->isEnabled(), c.novo);
        EXPECT_EQ(form->Altera1->isEnabled(), c.altera);
        EXPECT_EQ(form->Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(form->Imprime1->isEnabled(), c.print);
    }
}

// On an empty list a visible Delete is disabled (second case above); a hidden one set enabled by
// hand is expected to stay enabled, and its menu item follows it.
TEST_F(EntryGridTest, AHiddenButtonKeepsItsStateAndItsMenuItemMirrorsIt)
{
    form->B_Exclui->setVisible(false);
    form->B_Exclui->setEnabled(true);
    show(QStringLiteral("where 1 = 0"));
    EXPECT_TRUE(form->B_Exclui->isEnabled());
    EXPECT_TRUE(form->Exclui1->isEnabled());
}

// Shift+F10 in the grid opens the form's context menu, as the Menu key does;
// Escape closes it again.
TEST_F(EntryGridTest, ShiftF10OpensTheContextMenuFromTheKeyboard)
{
    show(QStringLiteral("where 1 = 1"));
    // Focus only settles in the active window, so the form is activated first; the ASSERT stops
    // the test before the key could go to another widget.
    QApplication::setActiveWindow(form.get());
    grid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), form->PopupMenu1);
    // Escape is sent only when a popup is up, so a menu that never opened fails the check above
    // instead of dereferencing null.
    if (QWidget *menu = QApplication::activePopupWidget())
        QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(EntryGridTest, TitleClickRewritesOnlyTheOrderBySection)
{
    // From {select, ""} the click on column 1 appends the WHERE marker, the ORDER BY marker and
    // the clause; the query is reopened, and Caixa comes first by name.
    show(QString());
    form->CliqueTitulo(grid, 1);
    EXPECT_EQ(form->MainTable->SQL().Lines(),
              (QStringList{QStringLiteral("select codigo, \"Nome\" from item"), QString(),
                           QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                           QStringLiteral("ORDER BY \"Nome\"")}));
    EXPECT_TRUE(form->MainTable->Active());
    EXPECT_EQ(form->MainTable->Fields(1)->AsString(), QStringLiteral("Caixa"));

    form->CliqueTitulo(grid, 0); // the second click replaces the last two lines only
    QStringList esperado{QStringLiteral("select codigo, \"Nome\" from item"), QString(),
                         QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                         QStringLiteral("ORDER BY \"CODIGO\"")};
    EXPECT_EQ(form->MainTable->SQL().Lines(), esperado);
}

TEST_F(EntryGridTest, AnExistingWhereMarkerIsNotRepeated)
{
    // The WHERE marker is already present, so only the ORDER BY marker and clause are appended
    // after the where line, and codigo > 1 leaves two rows.
    form->MainTable->SQL().Assign({QStringLiteral("select codigo, \"Nome\" from item"),
                                   QStringLiteral("/* Clausula WHERE */"), QStringLiteral("where codigo > 1")});
    form->Show();
    form->CliqueTitulo(grid, 1);
    EXPECT_EQ(form->MainTable->SQL().Lines(),
              (QStringList{QStringLiteral("select codigo, \"Nome\" from item"), QStringLiteral("/* Clausula WHERE */"),
                           QStringLiteral("where codigo > 1"), QStringLiteral("/* Clausula ORDER BY */"),
                           QStringLiteral("ORDER BY \"Nome\"")}));
    EXPECT_EQ(form->MainTable->RecordCount(), 2);
}

TEST_F(EntryGridTest, PrintWithoutAGridDoesNothingAndClosingDropsTheCriteria)
{
    show(QString());
    // form->Grid is not set in this test, so Print has nothing to list and must raise no error.
    form->B_Print->Click();
    EXPECT_TRUE(errors.isEmpty());
    form->Q_Criterio_Filtro2->Append();
    form->Q_Criterio_Filtro2->FieldByName(QStringLiteral("campo"))->SetAsString(QStringLiteral("codigo"));
    form->Q_Criterio_Filtro2->Post();
    // Closing the form closes the criteria query, so the row posted above is gone when the form is
    // shown again.
    form->Close();
    EXPECT_FALSE(form->Q_Criterio_Filtro2->Active());
    form->Show();
    EXPECT_TRUE(form->Q_Criterio_Filtro2->IsEmpty());
}

} // namespace

namespace {

TEST(ListAndDetailTexts, FollowTheLanguageDispatcher)
{
    // Both forms translate through one dispatcher, so a single SetActiveLanguage switches their
    // texts together; languages are numbered from 1 in LangNames order.
    TsiLangDispatcher dispatcher;
    dispatcher.LangNames = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    dispatcher.LangCodes = {QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("en")};
    dispatcher.FilePrefix = QStringLiteral(":/i18n/afericao_");
    TF_EntryGrid5 list;
    list.Translate(&dispatcher);
    TF_DetailGrid5 detail;
    detail.Translate(&dispatcher);
    const struct {
        int language;
        const char *novo, *pesquisa, *listagem, *sairMenu, *excluir, *grava;
    } cases[] = {
        {2, "&Nuevo", "&Pesquisa", "Listado", "&Salir", "Desea borrar el registro?", "&Grava"},
        {3, "&New", "&Pesquisa", "Report", "E&xit", "Do you delete record?", "&Grava"},
        {1, "&Novo", "&Pesquisa", "Listagem ", "&Sair", "Deseja excluir registro?", "&Grava"},
    };
    for (const auto &c : cases) {
        dispatcher.SetActiveLanguage(c.language);
        EXPECT_EQ(list.B_Novo->text(), QString::fromUtf8(c.novo));
        EXPECT_EQ(list.B_Pesquisa_Principal->text(), QString::fromUtf8(c.pesquisa)); // no translation: Portuguese
        EXPECT_EQ(list.IDS_0(), QString::fromUtf8(c.listagem));
        EXPECT_EQ(list.Sair1->text(), QString::fromUtf8(c.sairMenu));
        EXPECT_EQ(detail.B_Novo->text(), QString::fromUtf8(c.novo));
        EXPECT_EQ(detail.IDS_0(), QString::fromUtf8(c.excluir));
        EXPECT_EQ(detail.B_Grava->text(), QString::fromUtf8(c.grava));
        EXPECT_EQ(list.B_Novo->toolTip(), QString()); // hints stay Portuguese (New has none shown)
    }
}

} // namespace

namespace {

TEST_F(EntryGridTest, FilterButtonKeepsTheAcceptedCriteriaForTheNextFilter)
{
    show(QString());
    form->Q_Criterio_Filtro2->Append();
    const QStringList criterio{QStringLiteral("E"), QStringLiteral("CODIGO"), QStringLiteral("MAIOR"),
                               QStringLiteral("1"), QString()};
    // The five values are set by field index, in field order; the third is the one read back after
    // filtering.
    for (int i = 0; i < criterio.size(); ++i)
        form->Q_Criterio_Filtro2->Fields(i)->SetAsString(criterio[i]);
    form->Q_Criterio_Filtro2->Post();

    // -1 tells a lambda that never ran apart from a dialog that received no criteria.
    int offered = -1;
    // B_Filtro opens the dialog modally, so the check runs from the event loop once it spins: it
    // finds the dialog among the form's children, counts the criteria handed over and clicks OK.
    QTimer::singleShot(0, form.get(), [&] {
        auto *dialog = form->findChild<TF_FiltroGlobal2 *>();
        ASSERT_NE(dialog, nullptr);
        offered = dialog->Q_Criterio->RecordCount(); // the kept criterion came in
        QApplication::setActiveWindow(dialog);
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    });
    form->B_Filtro->Click();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(form->findChild<TF_FiltroGlobal2 *>(), nullptr); // released
    // Codes 2 and 3 pass the filter, so two rows remain.
    EXPECT_EQ(form->MainTable->RecordCount(), 2);              // codigo > 1
    ASSERT_EQ(form->Q_Criterio_Filtro2->RecordCount(), 1);     // accepted criteria kept
    form->Q_Criterio_Filtro2->First();
    EXPECT_EQ(form->Q_Criterio_Filtro2->Fields(2)->AsString().trimmed(), QStringLiteral("MAIOR"));
}

TEST_F(EntryGridTest, PrintListsTheGridUnderItsCaptionAndFreesTheListing)
{
    show(QString());
    // The title is the Portuguese listing text plus the caption: "Listagem " + "Itens" gives
    // "Listagem Itens".
    form->SetCaption(QStringLiteral("Itens"));
    form->Grid = grid;
    QString title;
    // The preview is modal, so the label is read from inside its loop and the preview is closed to
    // let Click return.
    QTimer::singleShot(0, form.get(), [&] {
        title = F_Listagem5 ? F_Listagem5->QRLabel1->Caption : QString();
        if (QWidget *preview = QApplication::activeModalWidget())
            preview->close();
    });
    form->B_Print->Click();
    EXPECT_EQ(title, QStringLiteral("Listagem Itens"));
    EXPECT_EQ(F_Listagem5, nullptr);
}

} // namespace
