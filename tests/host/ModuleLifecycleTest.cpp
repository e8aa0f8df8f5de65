// The module's life inside one process: start-up, DBSync, the screen display rule
// and LibExit, on a real database.
#include "RelatorioHistorico.h"
#include "TPopupMenu.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "VencimentosAfericao.h"
#include "AfericaoModule.h"
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "ExibeFormulario.h"
#include "GridSuite.h"
#include "Rotinas.h"
#include "TForm.h"
#include "TQuery.h"
#include "TestDatabase.h"
#include "U_MapeamentoDadosPlugBoleto.h"
#include "TMapeamento.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "U_AfericaoTemperaturaVeicularDetalhe.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "TcxGridColumn.h"
#include "QuandoModal.h"
#include "PdfProbe.h"
#include "RpDevices.h"
#include "TRpReport.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test starts with the module freshly loaded, every message box answered with OK and its text
// kept in messages, and the hand-over table empty; each test ends with the module finalised and
// unloaded, while the suite's database outlives them all.
class ModuleLifecycleTest : public ::testing::Test {
protected:
    // One database serves every test in the suite, so a test may leave nothing in it that changes
    // the next one; SetUp clears only the hand-over table.
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("lifecycle")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        AfericaoModule::Inicializa();
        // Start-up alone must leave the module loaded but not connected; ASSERT stops the test
        // before its body runs on a module that is in any other state.
        ASSERT_EQ(AfericaoModule::EstadoAtual(), AfericaoModule::Estado::Carregado);
        // Boxes are answered without a user, and their texts are collected so a test can check
        // which ones appeared; a test that needs captions replaces this answerer.
        Application()->MessageBoxAnswerer = [this](const TMessageRequest &r) {
            messages << r.text;
            return int(mrOk);
        };
        // A row left by an earlier test would be taken by the next DBSync, e.g. a LANGUAGE row
        // would change the active language of a test that hands over nothing.
        db->Exec(QStringLiteral("delete from veran.veran_session"));
    }
    void TearDown() override
    {
        // A test may already have finalised the module itself, and DBSync throws after LibExit, so
        // LibExit runs only when the state says it has not; unloading follows in every case.
        if (AfericaoModule::EstadoAtual() != AfericaoModule::Estado::Finalizado)
            AfericaoModule::LibExit();
        AfericaoModule::Descarrega();
    }
    static void handOver(const QString &values)
    {
        // values is spliced into the statement as it stands: one or more parenthesised (name,
        // c_value, n_value) tuples, e.g. "('OUTRA', 'fica', 5)".
        db->Exec(QStringLiteral("insert into veran.veran_session(name, c_value, n_value) values ") + values);
    }
    // The connection handle crosses into the module as an integer, and DBSync adopts this
    // connection rather than opening its own.
    static void dbSync() { AfericaoModule::DBSync(reinterpret_cast<std::intptr_t>(db->Connection())); }
    // DBSync with one hand-over row: the language, as the host writes it.
    static void dbSyncInLanguage(const char *language)
    {
        // The language lands in c_value as text, with 1 as its n_value.
        handOver(QStringLiteral("('*BDE*LANGUAGE', '%1', 1)").arg(QLatin1String(language)));
        dbSync();
    }
    // Valid only between start-up and LibExit, since LibExit frees DataModule_Library.
    static TDatabase *database() { return DataModule_Library->Database1; }

    static TestDatabase *db;
    QStringList messages;
};

TestDatabase *ModuleLifecycleTest::db = nullptr;

// The module-wide objects start-up creates, in the order it creates them, each
// read through its module-wide reference.
struct ObjetoDoModulo {
    const char *nome;
    // Reads the module-wide reference on each call, so it returns null once that reference has
    // been cleared.
    QObject *(*atual)();
};
// The entries' order is checked: LibExit must destroy the objects in exactly this order.
const ObjetoDoModulo kObjetosDoModulo[] = {
    {"F_PesquisaGlobal5", [] { return static_cast<QObject *>(F_PesquisaGlobal5); }},
    {"F_PesquisaGlobal2", [] { return static_cast<QObject *>(F_PesquisaGlobal2); }},
    {"F_PesquisaGlobal", [] { return static_cast<QObject *>(F_PesquisaGlobal); }},
    {"F_Erro", [] { return static_cast<QObject *>(F_Erro); }},
    {"DataModule_Library", [] { return static_cast<QObject *>(DataModule_Library); }},
};

TEST_F(ModuleLifecycleTest, StartUpCreatesTheModuleWideObjects)
{
    // ASSERT rather than EXPECT, so the checks below never dereference a null DataModule_Library.
    for (const ObjetoDoModulo &o : kObjetosDoModulo)
        ASSERT_NE(o.atual(), nullptr) << o.nome;
    EXPECT_EQ(DataModule_Library->parent(), Application());
    // With no exception hook before DBSync, errors go to plain boxes.
    EXPECT_FALSE(Application()->OnException) << "the error dialog is installed by DBSync";
    EXPECT_TRUE(GridSuite::Initialized());
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    // Start-up does not connect; a connection arrives only through DBSync.
    EXPECT_FALSE(database()->Connected());
    // 1 is the language before any hand-over, and the one a hand-over falls back to.
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), 1);
    EXPECT_EQ(database()->Params.Value(QStringLiteral("BATCH COUNT")), QStringLiteral("200"));
}

// The module names itself: the caption of a box of no kind, the creator of
// the documents it writes.
TEST_F(ModuleLifecycleTest, StartUpNamesTheApplicationInItsBoxesAndDocuments)
{
    QStringList captions;
    // Captured by reference, so this answerer must not outlive the test body.
    Application()->MessageBoxAnswerer = [&](const TMessageRequest &r) {
        captions << r.caption;
        return int(mrOk);
    };
    // MB_OK with no kind flag; the expected caption is the module's own name.
    Application()->MessageDlg(QStringLiteral("Aviso"), MB_OK);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Aferição Temperatura Veicular")});

    TRpReport report;
    report.Title = QStringLiteral("Folha");
    report.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("cabecalho"), 10)->Add<TRpLabel>()->Caption =
        QStringLiteral("Folha");
    // The temporary directory and the PDF inside it are removed when dir leaves scope.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("folha.pdf"));
    Rp::SavePdf(*report.Prepare(), pdf);
    // MultilineOption lets ^ and $ match one line of the info text, and " *" accepts any number of
    // spaces after the colon.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Creator: *VERAN - Sistemas Corporativos$"),
                                   QRegularExpression::MultilineOption)
                    .match(PdfProbe::Info(pdf))
                    .hasMatch())
        << PdfProbe::Info(pdf).toStdString();
}

// A plain TEST, not the fixture: it drives start-up, LibExit and unloading itself, with no DBSync,
// because the tables are built at start-up.
TEST(ModuleLoad, UnitInitialisationsBuildTheMappingTablesAndUnloadFreesThem)
{
    AfericaoModule::Inicializa();
    TMapeamento *tables[] = {MapeamentoTitulo(), MapeamentoImpressao(), MapeamentoCedente(), MapeamentoConta(),
                             MapeamentoConvenio()};
    int entries = 0;
    for (TMapeamento *t : tables) {
        ASSERT_NE(t, nullptr);
        entries += t->Count();
    }
    // The five tables are checked by their total, so this does not say how the entries are split
    // among them.
    EXPECT_EQ(entries, 95);
    AfericaoModule::LibExit();
    // Unloading frees the tables, after which their accessors return null.
    AfericaoModule::Descarrega();
    EXPECT_EQ(MapeamentoTitulo(), nullptr);
    EXPECT_EQ(MapeamentoConvenio(), nullptr);
}

TEST_F(ModuleLifecycleTest, DBSyncReplacesTheParameterListWithTheHandOverRows)
{
    // Only *BDE* rows are taken, with the prefix stripped and in n_value order (10, 20, 30), not
    // in insertion order; this gives SERVER NAME, LANGUAGE, DEFAULT COMPANY, and OUTRA stays out.
    handOver(QStringLiteral("('*BDE*LANGUAGE', '3', 20), ('*BDE*SERVER NAME', 'ERP', 10), "
                            "('*BDE*DEFAULT COMPANY', '2', 30), ('OUTRA', 'fica', 5)"));
    dbSync();
    EXPECT_EQ(database()->Params.Lines(), (QStringList{QStringLiteral("SERVER NAME=ERP"), QStringLiteral("LANGUAGE=3"),
                                                       QStringLiteral("DEFAULT COMPANY=2")}));
    EXPECT_EQ(database()->Handle(), db->Connection());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), 3);
    // DBSync deletes the rows it takes, so OUTRA is the only name left.
    EXPECT_EQ(db->Scalar(QStringLiteral("select string_agg(name, ',') from veran.veran_session")),
              QStringLiteral("OUTRA"));
    EXPECT_EQ(AfericaoModule::EstadoAtual(), AfericaoModule::Estado::Conectado);
}

// A host session without the role's rights (never opened, or lost between
// transactions behind a transaction pooler) is refused before anything moves.
TEST_F(ModuleLifecycleTest, DBSyncRefusesASessionWithoutTheRoleAndChangesNothing)
{
    // A second connection as the same login but without the role; the hand-over row is written
    // through it, so DBSync would see it.
    PGconn *semPapel = db->ConnectLogin();
    PQclear(
        PQexec(semPapel, "insert into veran.veran_session(name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)"));
    try {
        AfericaoModule::DBSync(reinterpret_cast<std::intptr_t>(semPapel));
        ADD_FAILURE() << "DBSync adopted a session without the role";
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("não tem o papel VERAN_USER"))) << e.what();
        EXPECT_TRUE(message.contains(QStringLiteral("pooler em modo transação"))) << e.what();
    }
    // Refusal leaves the module as it found it: still only loaded, no handle adopted, no exception
    // hook.
    EXPECT_EQ(AfericaoModule::EstadoAtual(), AfericaoModule::Estado::Carregado);
    EXPECT_EQ(database()->Handle(), nullptr);
    EXPECT_FALSE(Application()->OnException);
    // The row count is read through the refused connection, where the row was written.
    PGresult *r = PQexec(semPapel, "select count(*) from veran.veran_session");
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "1") << "the hand-over rows wait for a DBSync that takes them";
    PQclear(r);
    PQfinish(semPapel);
}

TEST_F(ModuleLifecycleTest, LanguageFromTheHandOver)
{
    const struct {
        const char *row; // null: no LANGUAGE row at all
        int language;
    } cases[] = {{nullptr, 1}, {"''", 1}, {"'x'", 1}, {"'2.5'", 1}, {"'2'", 2}, {"'3'", 3}, {"'1'", 1}};
    for (const auto &c : cases) {
        // Each case starts from 2, so a result of 1 shows that DBSync set it and did not merely
        // keep the previous case's value. Each DBSync also consumes its row, so cases do not leak
        // into one another.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(2);
        if (c.row)
            handOver(QStringLiteral("('*BDE*LANGUAGE', %1, 1)").arg(QLatin1String(c.row)));
        dbSync();
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), c.language)
            << (c.row ? c.row : "absent");
    }
}

// The error dialog and the inconsistency list it opens speak the language the
// host handed over, like the other framework forms.
TEST_F(ModuleLifecycleTest, TheErrorDialogAndTheInconsistencyListSpeakTheHandedOverLanguage)
{
    const struct {
        const char *language;
        const char *ok, *copy, *close;
        const char *caption, *print, *printHint, *exit, *date, *description;
    } cases[] = {
        {"2", "&OK", "Copiar información técnica", "Cerrar", "Inconsistencias Contables", "&Imprime",
         "Imprimir el informe", "&Salir", "Fecha", "Descripción"},
        {"3", "&OK", "Copy technical information", "Close", "Accounting Inconsistencies", "&Print", "Print the report",
         "E&xit", "Date", "Description"},
        {"1", "&OK", "Copiar informações técnicas", "Fechar", "Inconsistências Contábeis", "&Imprime",
         "Imprimir o relatório", "&Sair", "Data", "Descrição"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // F_Erro is the object created at start-up and must change its texts in place, while lista
        // is built afresh in whatever language is active.
        dbSyncInLanguage(c.language);
        EXPECT_EQ(F_Erro->SpeedButton1->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(F_Erro->Copiarinformaestcnicas1->text(), QString::fromUtf8(c.copy));
        EXPECT_EQ(F_Erro->Fechar1->text(), QString::fromUtf8(c.close));

        // Lives on the stack and is destroyed at the end of each iteration.
        TF_ProcessarContabilizacaoInconsistencia lista;
        EXPECT_EQ(lista.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(lista.B_Imprime->text(), QString::fromUtf8(c.print));
        EXPECT_EQ(lista.Imprime1->text(), QString::fromUtf8(c.print));
        EXPECT_EQ(lista.B_Imprime->toolTip(), QString::fromUtf8(c.printHint));
        EXPECT_EQ(lista.B_Sair->text(), QString::fromUtf8(c.exit));
        EXPECT_EQ(lista.cxGrid1DBTableView1DATA->HeaderText(), QString::fromUtf8(c.date));
        EXPECT_EQ(lista.cxGrid1DBTableView1DESCRICAO->HeaderText(), QString::fromUtf8(c.description));
    }
}

// The history and due-list reports, and the list's history item, follow the
// handed-over language too.
TEST_F(ModuleLifecycleTest, TheHistoryAndDueReportsSpeakTheHandedOverLanguage)
{
    const struct {
        const char *language;
        const char *title, *date, *overdue, *menu;
    } cases[] = {
        {"2", "Historial del Equipo", "Fecha", "Vencida", "Historial del equipo"},
        {"3", "Equipment History", "Date", "Overdue", "Equipment history"},
        {"1", "Histórico do Equipamento", "Data", "Vencida", "Histórico do equipamento"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        dbSyncInLanguage(c.language);
        // Titles come from the active language and not from data, so an empty history is enough;
        // value(0) yields a default column when there is none, and the check then fails without an
        // out-of-range access.
        const RelatorioTabela historico = TabelaHistorico(HistoricoEquipamento{});
        EXPECT_EQ(historico.titulo, QString::fromUtf8(c.title));
        EXPECT_EQ(historico.colunas.value(0).titulo, QString::fromUtf8(c.date));
        // Two of the languages use the same word here.
        EXPECT_EQ(TextoSituacao(SituacaoVencimento::Vencida), QString::fromUtf8(c.overdue));
        TF_AfericaoTemperaturaVeicular lista;
        EXPECT_EQ(lista.HistoricoEquipamento1->text(), QString::fromUtf8(c.menu));
    }
}

TEST_F(ModuleLifecycleTest, SecondDBSyncWithoutNewRowsEmptiesTheListAndClosesDatasets)
{
    // This DBSync consumes the LANGUAGE row, so the second one finds none.
    dbSyncInLanguage("2");
    TQuery open;
    // The alias resolves through Database1, so the query runs on the adopted connection.
    open.DatabaseName = QStringLiteral("Data_Base");
    open.SQL().Add(QStringLiteral("select * from veran_fis.empresa"));
    open.Open();
    // With no rows, DBSync still closes open datasets, empties the parameters and returns to
    // language 1, while keeping the same handle.
    dbSync();
    EXPECT_FALSE(open.Active());
    EXPECT_EQ(database()->Params.Count(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), 1);
    EXPECT_EQ(database()->Handle(), db->Connection());
}

TEST_F(ModuleLifecycleTest, LibExitFreesTheObjectsButNeverTheHostsConnection)
{
    // LibExit then runs from the connected state, as it would in a host.
    dbSync();
    // Each object goes in creation order, its reference already empty.
    QStringList order, expected;
    for (const ObjetoDoModulo &o : kObjetosDoModulo) {
        // o is captured by value, so its name and accessor survive the loop. " set" is appended
        // when the module-wide reference still points somewhere at destruction, e.g. "F_Erro set",
        // so the reference must be cleared before the delete.
        QObject::connect(o.atual(), &QObject::destroyed, [&order, o] {
            order << (QLatin1String(o.nome) + (o.atual() ? QStringLiteral(" set") : QString()));
        });
        expected << QLatin1String(o.nome);
    }
    AfericaoModule::LibExit();
    EXPECT_EQ(order, expected);
    for (const ObjetoDoModulo &o : kObjetosDoModulo)
        EXPECT_EQ(o.atual(), nullptr) << o.nome;
    EXPECT_FALSE(GridSuite::Initialized());
    EXPECT_EQ(AfericaoModule::EstadoAtual(), AfericaoModule::Estado::Finalizado);
    // Freeing the module's objects must leave the adopted connection open and usable for the host.
    EXPECT_EQ(PQstatus(db->Connection()), CONNECTION_OK);
    EXPECT_EQ(db->Scalar(QStringLiteral("select 1")), QStringLiteral("1"));
    // After LibExit, DBSync throws.
    EXPECT_THROW(dbSync(), Exception); // nothing may be called after LibExit
}

TEST_F(ModuleLifecycleTest, ErrorsGoToAPlainBoxBeforeDBSyncAndToTheErrorDialogAfter)
{
    // Before DBSync the error goes to a plain box, which SetUp's answerer records.
    Application()->HandleException(nullptr, Exception(QStringLiteral("antes do DBSync")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("antes do DBSync")});

    dbSync();
    QString memo;
    {
        // The first lambda says when the dialog is up; the second reads its memo and presses OK,
        // so HandleException can return. The block limits the watcher to this one call.
        QuandoModal fecha([] { return F_Erro->isVisible(); },
                          [&] {
                              memo = F_Erro->Memo1->toPlainText();
                              F_Erro->SpeedButton1->Click();
                          });
        // In the database's words, through the adopted connection.
        Application()->HandleException(nullptr, Exception(QStringLiteral("ERROR:  division by zero")));
    }
    // The memo shows the database's error in the module's own words, while the original text stays
    // available as the technical message.
    EXPECT_EQ(memo, QStringLiteral("Divisão por zero."));
    EXPECT_EQ(F_Erro->MensagemTecnica(), QStringLiteral("ERROR:  division by zero"));
    // The single box is the one from before DBSync.
    EXPECT_EQ(messages.size(), 1) << "no plain box once the dialog is installed";
}

// The host stays up all day: a modeless screen that the user closes goes,
// its entry form with it, as a modal one goes after its display.
TEST_F(ModuleLifecycleTest, AModelessScreenClosedByTheUserLeavesNoFormBehind)
{
    dbSync();
    const struct {
        const char *how;
        void (*fecha)(TF_AfericaoTemperaturaVeicular *);
    } cases[] = {
        {"its Sair button", [](TF_AfericaoTemperaturaVeicular *t) { t->B_Sair->Click(); }},
        {"the window's close box", [](TF_AfericaoTemperaturaVeicular *t) { t->close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // The widgets present before opening, so that anything left afterwards can be named.
        const QWidgetList antes = QApplication::topLevelWidgets();
        // false opens the screen modeless.
        AfericaoModule::Ex_F_AfericaoTemperaturaVeicular(false);
        QPointer<TF_AfericaoTemperaturaVeicular> tela = F_AfericaoTemperaturaVeicular;
        ASSERT_FALSE(tela.isNull());
        ASSERT_TRUE(tela->isVisible());
        // The entry form the screen opened; it has to go when the screen goes.
        QPointer<TF_AfericaoTemperaturaVeicularDetalhe> detalhe = tela->Detalhe();
        ASSERT_FALSE(detalhe.isNull());
        c.fecha(tela);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the host's loop, once back in it
        EXPECT_TRUE(tela.isNull());
        EXPECT_TRUE(detalhe.isNull());
        EXPECT_EQ(F_AfericaoTemperaturaVeicular, nullptr);
        EXPECT_EQ(F_AfericaoTemperaturaVeicularDetalhe, nullptr);
        QStringList sobrando;
        // Any top-level widget that was not there before is listed by class and object name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!antes.contains(w))
                sobrando << QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        EXPECT_TRUE(sobrando.isEmpty()) << sobrando.join(QStringLiteral(", ")).toStdString();
    }
    // Neither way of closing may raise a box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// With two modeless screens open, closing the first leaves the module-wide
// reference on the second; closing that one empties it.
TEST_F(ModuleLifecycleTest, ClosingOneOfTwoModelessScreensKeepsTheOther)
{
    dbSync();
    AfericaoModule::Ex_F_AfericaoTemperaturaVeicular(false);
    // The module-wide reference points at the screen opened last.
    QPointer<TF_AfericaoTemperaturaVeicular> primeira = F_AfericaoTemperaturaVeicular;
    AfericaoModule::Ex_F_AfericaoTemperaturaVeicular(false);
    QPointer<TF_AfericaoTemperaturaVeicular> segunda = F_AfericaoTemperaturaVeicular;
    ASSERT_FALSE(primeira.isNull());
    ASSERT_FALSE(segunda.isNull());
    ASSERT_NE(primeira, segunda);

    primeira->B_Sair->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeira.isNull());
    ASSERT_FALSE(segunda.isNull());
    EXPECT_TRUE(segunda->isVisible());
    // After the first screen closes, the reference and its entry form's reference both point at
    // the surviving screen.
    EXPECT_EQ(F_AfericaoTemperaturaVeicular, segunda.data());
    EXPECT_EQ(F_AfericaoTemperaturaVeicularDetalhe, segunda->Detalhe());

    segunda->B_Sair->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(segunda.isNull());
    EXPECT_EQ(F_AfericaoTemperaturaVeicular, nullptr);
    EXPECT_EQ(F_AfericaoTemperaturaVeicularDetalhe, nullptr);
}

// A screen that counts how often it was shown; a modal display ends at once.
class TelaDeTeste : public TForm {
public:
    using TForm::TForm;
    // Shows of this form, readable only while the form lives.
    int mostrada = 0;
    // A counter outside the form, for checks made after the form has been destroyed.
    int *contador = nullptr;

protected:
    void showEvent(QShowEvent *e) override
    {
        ++mostrada;
        if (contador)
            ++*contador;
        TForm::showEvent(e);
        // The zero-delay timer fires once the modal loop runs and ends it with mrOk, so no user
        // input is needed.
        if (isModal())
            QTimer::singleShot(0, this, [this] { SetModalResult(mrOk); });
    }
};

class ExibeFormularioTest : public ModuleLifecycleTest {
protected:
    void SetUp() override
    {
        ModuleLifecycleTest::SetUp();
        dbSync();
        database()->StartTransaction(); // as a host may be when it opens a screen
        // Read once and then used as a fixed clock by the tests below.
        servidor = DataHoraServidor();
    }
    void TearDown() override
    {
        // Undoes whatever the test did inside the transaction before the module is finalised.
        database()->Rollback();
        ModuleLifecycleTest::TearDown();
    }
    TDateTime servidor = 0;
};

TEST_F(ExibeFormularioTest, ModalOpensOnlyWithinThreeHoursOfTheServer)
{
    // Both clocks pinned: the boundary cases do not depend on the server's second
    // changing between two reads.
    constexpr double hora = 1.0 / 24, segundo = 1.0 / 86400;
    const struct {
        double desvio;
        bool abre;
    } cases[] = {{0, true},
                 {3 * hora, true},
                 {-3 * hora, true},
                 {3 * hora + segundo, false},
                 {-3 * hora - segundo, false}};
    for (const auto &c : cases) {
        messages.clear();
        int mostradas = 0;
        auto *tela = new TelaDeTeste(Application());
        tela->contador = &mostradas;
        QPointer<TelaDeTeste> vigia = tela;
        // One clock returns servidor + desvio and the other returns servidor, so the gap is
        // exactly desvio: exactly three hours opens, and one second more refuses.
        ExibeFormulario(
            tela, true, [&] { return servidor + c.desvio; }, [&] { return servidor; });
        // The form is gone whether it was shown or refused.
        EXPECT_TRUE(vigia.isNull()) << "the form is destroyed in both cases, desvio " << c.desvio;
        EXPECT_EQ(mostradas, c.abre ? 1 : 0) << c.desvio;
        if (c.abre) {
            EXPECT_TRUE(messages.isEmpty()) << c.desvio;
        } else {
            EXPECT_EQ(messages,
                      QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")})
                << c.desvio;
        }
    }
}

TEST_F(ExibeFormularioTest, ModalOnTheServersOwnClockRefusesADayApart)
{
    // The clock the host really gets; a day is far enough from the boundary for
    // the server's second to move meanwhile.
    for (const double desvio : {1.0, -1.0}) {
        messages.clear();
        int mostradas = 0;
        auto *tela = new TelaDeTeste(Application());
        tela->contador = &mostradas;
        // Only one clock is passed here, and the other is the server's own.
        ExibeFormulario(tela, true, [&] { return DataHoraServidor() + desvio; });
        EXPECT_EQ(mostradas, 0) << desvio;
        EXPECT_EQ(messages, QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")})
            << desvio;
    }
}

TEST_F(ExibeFormularioTest, ModalShowsTheFormAndModelessSkipsTheCheck)
{
    auto *modal = new TelaDeTeste(Application());
    // Stays at -1 unless the form is destroyed.
    int vezes = -1;
    QObject::connect(modal, &QObject::destroyed, [&] { vezes = 0; });
    ExibeFormulario(modal, true, [&] { return servidor; });
    EXPECT_EQ(vezes, 0); // destroyed after its modal display

    auto *primeira = new TelaDeTeste(Application());
    auto *segunda = new TelaDeTeste(Application());
    // A modeless display skips the clock comparison, so a one-day gap still shows the form without
    // a box.
    ExibeFormulario(primeira, false, [&] { return servidor + 1; }); // a day apart: no check
    ExibeFormulario(segunda, false, [&] { return servidor - 1; });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_TRUE(segunda->isVisible());
    EXPECT_EQ(primeira->mostrada, 1);
    // Closed by the user, a modeless form goes once the host's loop runs again;
    // a close that its handlers refuse keeps it.
    QPointer<TelaDeTeste> vigiaPrimeira(primeira), vigiaSegunda(segunda);
    // caNone refuses the close, so this form stays visible and has to be deleted by hand.
    segunda->OnClose = [](QObject *, TCloseAction &acao) { acao = TCloseAction::caNone; };
    primeira->Close();
    segunda->Close();
    // Pending deletes run as they would in the host's loop, so the closed form is gone after this
    // call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigiaPrimeira.isNull());
    ASSERT_FALSE(vigiaSegunda.isNull());
    EXPECT_TRUE(segunda->isVisible());
    delete segunda;
}

TEST_F(ExibeFormularioTest, ModelessStillReadsTheServerClock)
{
    // The transaction is ended and the database closed before its name is changed.
    database()->Rollback();
    database()->Close();
    DataModule_Library->Database1->DatabaseName = QStringLiteral("Nenhum"); // no "Data_Base" to ask
    auto *tela = new TelaDeTeste(Application());
    // A modeless display skips the comparison but still reads the server's clock, which fails with
    // no database to ask, so the form is never shown.
    EXPECT_THROW(ExibeFormulario(tela, false, [&] { return servidor; }), Exception);
    EXPECT_EQ(tela->mostrada, 0);
    // Restores the name, the connection and an open transaction, so TearDown's Rollback finds the
    // state it expects.
    DataModule_Library->Database1->DatabaseName = QStringLiteral("Data_Base");
    dbSync();
    database()->StartTransaction();
}

} // namespace
