// The gauging list form on a fresh copy of the demo database: the first show,
// the two modes, the plate box and its check, the company box, a new record's
// preset values and the failures the user must see.
#include "TApplication.h"
#include "TDBLookupComboBox.h"
#include "TDatabase.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TcxGrid.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxRadioGroup.h"
#include "ErpRows.h"
#include "ModuleFixture.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "U_AfericaoTemperaturaVeicularDetalhe.h"
#include "C_PesquisaGlobal5.h"
#include "TSpeedButton.h"
#include "TRpReport.h"
#include "TRpViewer.h"
#include "U_Preview.h"
#include "WireProxy.h"

#include <QApplication>
#include <algorithm>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AfericaoListaTest : public ModuleFixture {
protected:
    AfericaoListaTest() : ModuleFixture(db) {}
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("afericao_lista")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(1)"));
        db->Admin(QStringLiteral("delete from veran.permissao_usuario_empresa"));
        form = std::make_unique<TF_AfericaoTemperaturaVeicular>();
        F_AfericaoTemperaturaVeicular = form.get();
    }
    void TearDown() override { form.reset(); }

    void showForm()
    {
        form->Show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The company box's item of a company: its text carries the code as "(NN)",
    // Oracle's "09" format with the sign position blank.
    int itemDaEmpresa(int codigo) const
    {
        return form->cbEmpresas->findText(QStringLiteral("%1) ").arg(codigo, 2, 10, QLatin1Char('0')),
                                          Qt::MatchContains);
    }
    void escolheEmpresa(int codigo)
    {
        const int indice = itemDaEmpresa(codigo);
        ASSERT_GE(indice, 0);
        form->cbEmpresas->setCurrentIndex(indice);
        emit form->cbEmpresas->activated(indice);
    }
    // A click on the item's circle (a click beyond its caption is not the item's).
    void clicaModo(int item)
    {
        QRadioButton *b = form->rdgAfericoes->Buttons(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // "&Localiza" pressed: its errors reach the application's handler.
    void localiza()
    {
        app->Dispatch(form->B_Localiza, [this] { form->B_Localiza->Click(); });
    }
    int rows() const { return form->MainTable->Active() ? form->MainTable->RecordCount() : -1; }
    // The demo data's lists (erp/db/demo.sql): every gauging of a company, and
    // the latest of each piece of equipment it gauged.
    static int todas(int empresa) { return empresa == 1 ? 340 : empresa == 2 ? 80 : 40; }
    static int ultimas(int empresa) { return empresa == 1 ? 10 : empresa == 2 ? 12 : 6; }
    // Company 1's most gauged active plate (the lookup offers only those), first
    // by plate of the two with most gaugings, and its gaugings there.
    static inline const QString kPlacaMaisAferida = QStringLiteral("FRJ-1202");
    static constexpr int kAfericoesDaPlaca = 15;
    static inline const QString kDescricaoDaPlaca = QStringLiteral("FRJ-1202 - CAMINHÃO TRUCK REFR"); // 30 characters
    void typePlate(const QString &text)
    {
        form->edtPlaca->setFocus();
        form->edtPlaca->selectAll();
        QTest::keyClicks(form->edtPlaca, text);
    }

    static TestDatabase *db;
    std::unique_ptr<TF_AfericaoTemperaturaVeicular> form;
};

TestDatabase *AfericaoListaTest::db = nullptr;

TEST_F(AfericaoListaTest, FirstShowListsTheLatestPerEquipmentOfTheSessionCompany)
{
    showForm();
    EXPECT_EQ(form->cbEmpresas->KeyValue().toInt(), 1);
    EXPECT_EQ(form->EmpresaSelecionada(), 1);
    EXPECT_EQ(form->rdgAfericoes->ItemIndex(), 1);
    EXPECT_EQ(rows(), ultimas(1));
    // Newest first, and every row of the chosen company.
    form->MainTable->First();
    double anterior = 1e18;
    for (; !form->MainTable->Eof(); form->MainTable->Next()) {
        const double id = form->MainTable->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat();
        EXPECT_LT(id, anterior);
        anterior = id;
        EXPECT_EQ(form->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger(), 1);
    }
    EXPECT_TRUE(form->B_Altera->isEnabled());
    EXPECT_TRUE(form->B_Print->isEnabled());
}

TEST_F(AfericaoListaTest, ChoosingAModeOrACompanyReruns)
{
    showForm();
    // "Todas" searches at once, without "&Localiza".
    clicaModo(0);
    EXPECT_EQ(form->ModoSelecionado(), ModoAfericoes::Todas);
    EXPECT_EQ(rows(), todas(1));

    // Another company chosen in the box lists its rows at once.
    escolheEmpresa(2);
    EXPECT_EQ(form->EmpresaSelecionada(), 2);
    EXPECT_EQ(rows(), todas(2));
    // With the arrow keys and Tab too: never the former company's rows under the new name.
    form->cbEmpresas->setFocus();
    QTest::keyClick(form->cbEmpresas, Qt::Key_Up);
    QTest::keyClick(form->cbEmpresas, Qt::Key_Tab);
    ASSERT_EQ(form->EmpresaSelecionada(), 1);
    EXPECT_EQ(rows(), todas(1));
    escolheEmpresa(2);
    localiza();
    EXPECT_EQ(rows(), todas(2));
    clicaModo(1);
    EXPECT_EQ(rows(), ultimas(2));
}

TEST_F(AfericaoListaTest, CurrentCompanyNotAllowedLeavesTheBoxBlankOnTheFirstCompany)
{
    db->Admin(QStringLiteral("insert into veran.permissao_usuario_empresa(usuario, codigo_empresa) "
                             "values ('%1', 2), ('%1', 3)")
                  .arg(TestDatabase::kLogin));
    showForm();
    EXPECT_EQ(form->cbEmpresas->currentIndex(), -1);
    // First by display name: "(02) …" sorts before "(03) …".
    EXPECT_EQ(form->EmpresaSelecionada(), 2);
    EXPECT_EQ(rows(), ultimas(2));
}

TEST_F(AfericaoListaTest, PlateBoxFiltersAndChecksWhatWasTyped)
{
    const QString placa = kPlacaMaisAferida;
    const int daPlaca = kAfericoesDaPlaca;
    ASSERT_GT(daPlaca, 1);
    showForm();
    clicaModo(0);
    const int antes = rows();

    const struct {
        QString typed;
        bool found;
        int expectedRows; // after "&Localiza"; -2: unchanged
    } cases[] = {
        {placa, true, daPlaca},
        {QLatin1Char(' ') + placa, false, -2}, // compared exactly: not found, search stopped
        {QStringLiteral("   "), false, -2},    // blanks: the exit check warns
        {QStringLiteral("ZZZ-0000"), false, -2},
    };
    for (const auto &c : cases) {
        localiza(); // back to the whole list from a clean box
        form->edtPlaca->clear();
        localiza();
        ASSERT_EQ(rows(), antes);
        messages.clear();
        typePlate(c.typed);
        localiza();
        const std::string label = c.typed.toStdString();
        if (c.found) {
            EXPECT_TRUE(messages.isEmpty()) << label;
            EXPECT_EQ(form->lblPlaca->Caption(), kDescricaoDaPlaca) << label;
            EXPECT_EQ(rows(), c.expectedRows) << label;
        } else {
            EXPECT_EQ(messages, QStringList{QStringLiteral("Placa informada não encontrada! Por favor, verifique!")})
                << label;
            EXPECT_EQ(rows(), antes) << label;
            EXPECT_EQ(QApplication::focusWidget(), form->edtPlaca) << label;
        }
    }
    // An empty box shows every plate again.
    form->edtPlaca->clear();
    form->edtPlaca->setFocus();
    localiza();
    EXPECT_EQ(form->lblPlaca->Caption(), QStringLiteral("< Todas >"));
    EXPECT_EQ(rows(), antes);
}

// The lookup shows plates with a blank for the hyphen ("AZF 3921"); picked that
// way, the plate is found and the search lists its gaugings.
TEST_F(AfericaoListaTest, APlatePickedInTheLookupIsFoundAndSearched)
{
    const QString placa = kPlacaMaisAferida;
    const int daPlaca = kAfericoesDaPlaca;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(app.get());
    showForm();
    clicaModo(0);
    QTimer vigia; // picks the plate by its digits, the one row found accepted at once
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!F_PesquisaGlobal5->isVisible() || F_PesquisaGlobal5->Word_Search->text() == placa.mid(4))
            return;
        QApplication::setActiveWindow(F_PesquisaGlobal5);
        F_PesquisaGlobal5->ComboBox1->setCurrentIndex(F_PesquisaGlobal5->ComboBox1->findText(QStringLiteral("Placa")));
        F_PesquisaGlobal5->Word_Search->setFocus();
        QTest::keyClicks(F_PesquisaGlobal5->Word_Search, placa.mid(4));
        QTest::keyClick(F_PesquisaGlobal5->Word_Search, Qt::Key_Return);
    });
    vigia.start(10);
    app->Dispatch(form->btnVeiculo, [this] { form->btnVeiculoClick(form->btnVeiculo); });
    vigia.stop();
    EXPECT_EQ(form->edtPlaca->Text(), QString(placa).replace(QLatin1Char('-'), QLatin1Char(' ')));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->lblPlaca->Caption(), kDescricaoDaPlaca);
    localiza();
    EXPECT_EQ(rows(), daPlaca);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
}

// A wrong plate, then a click on a mode: one warning, and the group keeps
// showing the mode of the rows on screen.
TEST_F(AfericaoListaTest, AWrongPlateThenAModeWarnsOnceAndKeepsTheModeOfTheRows)
{
    showForm();
    ASSERT_EQ(form->rdgAfericoes->ItemIndex(), 1);
    const int antes = rows();
    typePlate(QStringLiteral("ZZZ-0000"));
    clicaModo(0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Placa informada não encontrada! Por favor, verifique!")});
    EXPECT_EQ(titles, QStringList{QStringLiteral("Advertência")});
    EXPECT_EQ(form->rdgAfericoes->ItemIndex(), 1);
    EXPECT_EQ(rows(), antes);
    EXPECT_EQ(QApplication::focusWidget(), form->edtPlaca);
    // Corrected, the next click runs the search in the mode clicked.
    form->edtPlaca->clear();
    clicaModo(0);
    EXPECT_EQ(form->rdgAfericoes->ItemIndex(), 0);
    EXPECT_EQ(rows(), todas(1));
}

TEST_F(AfericaoListaTest, BlanksOnlyAreNoPlateForTheSearch)
{
    showForm();
    form->edtPlaca->setText(QStringLiteral("   ")); // set without leaving the box
    form->B_Localiza->setFocus();
    form->B_LocalizaClick(form->B_Localiza);
    EXPECT_EQ(rows(), ultimas(1));
}

TEST_F(AfericaoListaTest, NewRecordTakesTheBoxCompanyAndTheLastSearchedRanges)
{
    showForm();
    // Company 2 chosen in the box: searched at once, so its ranges are the last searched.
    escolheEmpresa(2);
    const int proximo =
        db->Scalar(QStringLiteral("select last_value + 1 from veran_fro.sq_equipamento_ctl_temperatura")).toInt();

    form->MainTable->Insert();
    auto campo = [this](const char *nome) { return form->MainTable->FieldByName(QLatin1String(nome)); };
    EXPECT_GE(campo("ID_EQUIPAMENTO_CTL_TEMPERATURA")->AsInteger(), proximo);
    EXPECT_EQ(campo("CODIGO_EMPRESA")->AsInteger(), 2);
    EXPECT_EQ(campo("TIPO_EQUIPAMENTO")->AsInteger(), 1);
    EXPECT_FALSE(campo("DATA_HORA_FINALIZACAO")->IsNull());
    EXPECT_TRUE(campo("DATA_CONFERENCIA")->IsNull());
    // Company 2's ranges (8..1, -12..-20, -18..-24, stored upside down), written the module's way.
    EXPECT_EQ(campo("TEMPERATURA_RESFRIADO_FIM")->AsFloat(), 1);
    EXPECT_EQ(campo("TEMPERATURA_CONGELADO_ME_INI")->AsFloat(), -18);
    EXPECT_EQ(campo("DESCRICAO_TEMP_RESFRIADO")->AsString(), QStringLiteral("Temperatura esperada de 8 à 1 Cº"));
    EXPECT_EQ(campo("DESCRICAO_TEMP_CONGELADO_MI")->AsString(), QStringLiteral("Temperatura esperada de -12 à -20 Cº"));
    EXPECT_EQ(campo("DESCRICAO_TEMP_CONGELADO_ME")->AsString(), QStringLiteral("Temperatura esperada de -18 à -24 Cº"));
    form->MainTable->Cancel();
}

TEST_F(AfericaoListaTest, AZeroIntervalReachesTheErrorHandlerWithTheListClosed)
{
    db->Exec(QStringLiteral("update veran_ven.parametros set quantidade_dias_inspecao = 0 where codigo_empresa = 3"));
    showForm();
    escolheEmpresa(3); // searched at once
    db->Exec(QStringLiteral("update veran_ven.parametros set quantidade_dias_inspecao = 30 where codigo_empresa = 3"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("division by zero"))) << errors[0].toStdString();
    errors.clear();
    EXPECT_FALSE(form->MainTable->Active());
    EXPECT_FALSE(form->B_Altera->isEnabled());
    EXPECT_FALSE(form->B_Print->isEnabled());
}

TEST_F(AfericaoListaTest, MissingSequenceStopsNewBeforeTheEntryForm)
{
    showForm();
    db->Admin(QStringLiteral("alter sequence veran_fro.sq_equipamento_ctl_temperatura rename to sq_guardada"));
    bool entryShown = false;
    QTimer::singleShot(0, [&] {
        if (F_AfericaoTemperaturaVeicularDetalhe->isVisible()) {
            entryShown = true;
            F_AfericaoTemperaturaVeicularDetalhe->SetModalResult(mrCancel);
        }
    });
    app->Dispatch(form->B_Novo, [this] { form->B_Novo->Click(); });
    db->Admin(QStringLiteral("alter sequence veran_fro.sq_guardada rename to sq_equipamento_ctl_temperatura"));
    EXPECT_FALSE(entryShown);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Sequence VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA não existe!")});
    errors.clear();
}

TEST_F(AfericaoListaTest, DoubleClickOnAnEmptyListDoesNothing)
{
    ErpRows(*db).Insere(ErpRows::Empresa{.codigo = 77, .razaoSocial = QStringLiteral("Vazia")});
    db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(77)"));
    showForm();
    ASSERT_EQ(form->EmpresaSelecionada(), 77);
    EXPECT_EQ(rows(), 0);
    bool entryShown = false;
    QTimer::singleShot(0, [&] {
        if (F_AfericaoTemperaturaVeicularDetalhe->isVisible()) {
            entryShown = true;
            F_AfericaoTemperaturaVeicularDetalhe->SetModalResult(mrCancel);
        }
    });
    form->grdPrincipal->DblClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(entryShown);
    EXPECT_FALSE(form->B_Altera->isEnabled());
}

// Tab runs from the company box through the mode and the plate to the list,
// and from the list back to the company box; Shift+Tab the other way. Into
// the mode group, either way, the focus lands on the chosen item.
TEST_F(AfericaoListaTest, TabRunsThroughCompanyModePlateAndTheList)
{
    showForm();
    auto nome = [this](QWidget *w) -> QString {
        if (!w)
            return QStringLiteral("(nenhum)");
        if (form->rdgAfericoes->isAncestorOf(w))
            return w == form->rdgAfericoes->Buttons(form->rdgAfericoes->ItemIndex())
                       ? QStringLiteral("rdgAfericoes")
                       : QStringLiteral("rdgAfericoes, no item não escolhido");
        if (form->cxGrid1->isAncestorOf(w))
            return form->cxGrid1->objectName();
        return w->objectName();
    };
    const QStringList adiante{"cbEmpresas", "rdgAfericoes", "edtPlaca", "cxGrid1", "cbEmpresas"};
    for (const int modo : {0, 1})
        for (const bool voltando : {false, true}) {
            SCOPED_TRACE(QStringLiteral("modo %1%2").arg(modo).arg(voltando ? ", Shift+Tab" : "").toStdString());
            form->rdgAfericoes->SetItemIndex(modo);
            form->cbEmpresas->setFocus(Qt::TabFocusReason);
            QStringList ordem{nome(QApplication::focusWidget())};
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget(), voltando ? Qt::Key_Backtab : Qt::Key_Tab,
                                voltando ? Qt::ShiftModifier : Qt::NoModifier);
                ordem << nome(QApplication::focusWidget());
            }
            QStringList esperada = adiante;
            if (voltando)
                std::reverse(esperada.begin(), esperada.end());
            EXPECT_EQ(ordem, esperada);
        }
}

// Ctrl+H (the context menu's "Histórico do equipamento") previews every
// gauging of the current row's equipment, whatever its company.
TEST_F(AfericaoListaTest, HistoryOfTheCurrentRowsEquipmentOpensInThePreview)
{
    showForm();
    ASSERT_GT(rows(), 0);
    const QString placa = form->MainTable->FieldByName(QStringLiteral("PLACA"))->AsString();
    const QString equipamento = form->MainTable->FieldByName(QStringLiteral("CODIGO_EQUIPAMENTO"))->AsString();
    const int leituras = db->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura "
                                                   "where codigo_equipamento = %1")
                                        .arg(equipamento))
                             .toInt();
    EXPECT_EQ(form->HistoricoEquipamento1->text(), QStringLiteral("Histórico do equipamento"));
    QStringList textos;
    bool mostrada = false;
    QTimer::singleShot(0, [&] {
        if (F_Preview && F_Preview->isVisible()) {
            mostrada = true;
            EXPECT_TRUE(
                QTest::qWaitFor([] { return F_Preview->ppViewer1->Pages() != nullptr; }, 5000)); // laid out once shown
            const TRpPreparedReportPtr paginas = F_Preview->ppViewer1->Pages();
            if (paginas)
                for (const TRpDrawCommand &c : paginas->Page(0).commands)
                    if (c.kind == TRpDrawCommand::Text)
                        textos << c.text;
            F_Preview->Close();
        }
    });
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : form.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(mostrada);
    EXPECT_TRUE(textos.contains(QStringLiteral("Histórico do Equipamento")))
        << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.filter(QStringLiteral("Leituras: %1 ").arg(leituras)).size() == 1)
        << "every gauging of " << placa.toStdString();
    EXPECT_EQ(F_Preview, nullptr);
}

} // namespace

// The host's connection dies under an open screen (its session ended by the
// server, or the server gone): each action gets one message, in Portuguese,
// and once the host has its connection back (PQreset and its login steps)
// the same screen records, searches and deletes again, without being opened
// anew.
TEST_F(AfericaoListaTest, ALostHostConnectionGivesOneMessagePerActionAndTheScreenComesBack)
{
    const struct {
        const char *how;
        bool serverGone; // else only the host's session is ended
    } cases[] = {{"session ended", false}, {"server gone", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir dir;
        auto proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7003);
        proxy->Start();
        PGconn *host = PQconnectdb((proxy->ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        auto login = [&] {
            TestDatabase::OpenRole(host);
            PQclear(PQexec(host, "select veran.pkg_veran__set_empresa(1)"));
        };
        login();
        db->Adopt(*database, host);
        form = std::make_unique<TF_AfericaoTemperaturaVeicular>();
        F_AfericaoTemperaturaVeicular = form.get();
        showForm();
        clicaModo(0);
        ASSERT_GT(rows(), 0);
        if (c.serverGone)
            proxy->Stop();
        else {
            // The server's own process id: behind a pooler PQbackendPID is the pooler's key.
            PGresult *pid = PQexec(host, "select pg_backend_pid()");
            db->Admin(QStringLiteral("select pg_terminate_backend(%1, 5000)")
                          .arg(QString::fromLatin1(PQgetvalue(pid, 0, 0))));
            PQclear(pid);
        }

        answer = mrYes; // "Deseja excluir registro?"
        auto acao = [&](TSpeedButton *b) {
            errors.clear();
            messages.clear();
            app->Dispatch(b, [b] { b->Click(); });
            QTest::qWait(20); // whatever the loop still had to do
            return errors;
        };
        // The delete's first statement is the one that finds the connection
        // gone: the delete itself tells what became of the record.
        acao(form->B_Exclui);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(messages.filter(QStringLiteral("Deseja excluir")).size() + 1, messages.size())
            << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages.last().contains(QStringLiteral("caiu durante a exclusão e o registro não foi excluído")))
            << messages.last().toStdString();
        for (TSpeedButton *b : {form->B_Localiza, form->B_Novo}) {
            SCOPED_TRACE(b->objectName().toStdString());
            const QStringList told = acao(b);
            ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(told[0].startsWith(PgDriver::kConnectionLost)) << told[0].toStdString();
        }
        // The search that could not run left the list closed, its buttons as
        // for an empty one: there is nothing to change, and nothing is said.
        EXPECT_FALSE(form->MainTable->Active());
        EXPECT_FALSE(form->B_Altera->isEnabled());
        EXPECT_TRUE(acao(form->B_Altera).isEmpty());

        if (c.serverGone)
            proxy->Start();
        PQreset(host);
        ASSERT_EQ(PQstatus(host), CONNECTION_OK);
        login();
        // The search during the cut left its parameters closed: "&Novo" reads
        // them again and opens the entry form, as if nothing had happened.
        ASSERT_FALSE(form->Q_Parametros->Active());
        bool fichaAberta = false;
        QTimer fecha;
        QObject::connect(&fecha, &QTimer::timeout, [&] {
            if (form->Detalhe()->isVisible()) {
                fichaAberta = true;
                form->Detalhe()->SetModalResult(mrCancel);
            }
        });
        fecha.start(5);
        EXPECT_TRUE(acao(form->B_Novo).isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        fecha.stop();
        EXPECT_TRUE(fichaAberta);
        EXPECT_TRUE(form->Q_Parametros->Active());
        // What the database holds now: each case deletes one gauging.
        auto naBase = [] {
            return db
                ->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura "
                                        "where codigo_empresa = 1"))
                .toInt();
        };
        EXPECT_TRUE(acao(form->B_Localiza).isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        const int antes = naBase();
        EXPECT_EQ(rows(), antes);
        EXPECT_TRUE(acao(form->B_Exclui).isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(naBase(), antes - 1);
        form.reset();
        db->Adopt(*database);
        PQfinish(host);
    }
}
