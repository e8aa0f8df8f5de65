// The gauging entry form driven through the real list form on a fresh copy of the
// demo database, typed with the keyboard on the offscreen platform. Fixture rows
// of its own: companies 77 (ranges in order) and 78 (every range upside down),
// equipment, carrier and employee codes from 77001, the gauging 770001.
#include "C_PesquisaGlobal5.h"
#include "ConsultasAfericao.h"
#include "InstalacaoUmaAfericao.h"
#include "Rotinas.h"
#include "ScopeExit.h"
#include "TDBEdit.h"
#include "TDBLookupComboBox.h"
#include "TDBMemo.h"
#include "TDBText.h"
#include "TDatabase.h"
#include "TcxDateEdit.h"
#include "TcxRadioGroup.h"
#include "ErpRows.h"
#include "ModuleFixture.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "U_AfericaoTemperaturaVeicularDetalhe.h"
#include "WireProxy.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The platform's clGreen and clRed.
const QColor kVerde(0, 128, 0);
const QColor kVermelho(255, 0, 0);

// The form's question on leaving with unsaved typing. The fixture's answerOf compares box texts
// against it exactly, so it must match what the form shows, character for character.
const QString kPerguntaGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Refusal texts of the code checks. Tests compare the captured `messages` list against them
// exactly, so a refused code must produce exactly one of them.
const QString kEquipamentoInvalido = QStringLiteral("ATENÇÃO: Equipamento não cadastrado ou já baixado!");
const QString kFuncionarioInvalido = QStringLiteral("ATENÇÃO: Funcionário não cadastrado, por favor verifique!");
const QString kTransportadoraInvalida = QStringLiteral("ATENÇÃO: Transportadora não cadastrada, por favor verifique!");

// Each test gets a fresh list form and entry form on the suite's database. Rows inserted in
// SetUpTestSuite last for the whole suite. Gauging 770001, the gaugings of companies 77 and 78,
// and every permission row are reset before each test.
class AfericaoDetalheTest : public ModuleFixture {
protected:
    // Passes the static `db`. gtest builds each fixture after SetUpTestSuite, so it is already set
    // here.
    AfericaoDetalheTest() : ModuleFixture(db)
    {
        // With No as the default answer, leaving the form with unsaved typing discards it; a test
        // that wants Yes sets `answer`.
        answer = mrNo;
        // Only the save question gets `answer`. Every other box (refusals, notices) is
        // acknowledged with Ok, so the form carries on as after a user's click.
        answerOf = [this](const TMessageRequest &r) { return r.text == kPerguntaGravar ? answer : int(mrOk); };
    }
    static void SetUpTestSuite()
    {
        // The label becomes part of the database name, which gets the process id and a counter so
        // parallel runs do not collide.
        db = new TestDatabase(QStringLiteral("afericao_detalhe"));
        const ErpRows erp(*db);
        // Company 77 keeps the default ranges: chilled 0..5, frozen internal -18..-12 and frozen
        // external -25..-15.
        erp.Insere(ErpRows::Empresa{.codigo = 77, .razaoSocial = QStringLiteral("Empresa Detalhe")});
        // The six values fill resfriadoIni, resfriadoFim, congeladoMiIni, … in order. Every pair
        // is given with its start above its end (chilled 5..0), so the verdict test can check that
        // a range is read the same in either order.
        erp.Insere(ErpRows::Empresa{.codigo = 78,
                                    .razaoSocial = QStringLiteral("Empresa Faixas Invertidas"),
                                    .faixas = {5, 0, -12, -18, -15, -25}});
        // This owner's document is the one both carriers 77001 and 77002 also carry. The equipment
        // check must still find a single match for equipment 77001.
        erp.Insere(ErpRows::Proprietario{.codigo = 77001,
                                         .nome = QStringLiteral("Dono Detalhe"),
                                         .cnpjCpf = QStringLiteral("11222333000181")});
        // Owner without a document, the owner of equipment 77003.
        erp.Insere(ErpRows::Proprietario{.codigo = 77002, .nome = QStringLiteral("Dono Sem Documento")});
        // Two carriers share the owner's document: the equipment check must still find it once.
        erp.Insere(ErpRows::Transportadora{.sequencial = 77001,
                                           .razaoSocial = QStringLiteral("Frio Sul Transportes"),
                                           .cgc = QStringLiteral("11222333000181")});
        erp.Insere(ErpRows::Transportadora{.sequencial = 77002,
                                           .razaoSocial = QStringLiteral("Rodo Gelo Ltda"),
                                           .cgc = QStringLiteral("11222333000181")});
        // A carrier whose code really is negative. The code-check test contrasts it with -5, which
        // no carrier has, to show that carrier codes below zero are still looked up.
        erp.Insere(ErpRows::Transportadora{.sequencial = -6, .razaoSocial = QStringLiteral("Transportadora Negativa")});
        // Padded with spaces; the first test expects the saved nome_motorista trimmed to "ZEFERINO
        // ATIVO".
        erp.Insere(ErpRows::Funcionario{.codigo = 77001, .nome = QStringLiteral("  ZEFERINO ATIVO  ")});
        // Having a dismissal date is what makes 77002 no active employee; typing it as driver is
        // refused and cleared.
        erp.Insere(ErpRows::Funcionario{.codigo = 77002,
                                        .nome = QStringLiteral("DEMITIDO SILVA"),
                                        .demissao = QDate(2020, 1, 31)});
        // The equipment of gauging 770001. Its plate and description give the text "TST-7701 -
        // Carreta frigorifica".
        erp.Insere(ErpRows::Equipamento{.codigo = 77001,
                                        .placa = QStringLiteral("TST-7701"),
                                        .proprietario = 77001,
                                        .descricao = QStringLiteral("Carreta frigorifica"),
                                        .modelo = QStringLiteral("Modelo X")});
        // Written off through `baixa`, so typing 77002 as equipment is refused with
        // kEquipamentoInvalido.
        erp.Insere(ErpRows::Equipamento{.codigo = 77002,
                                        .placa = QStringLiteral("TST-7702"),
                                        .proprietario = 77001,
                                        .descricao = QStringLiteral("Carreta baixada"),
                                        .baixa = QDateTime(QDate(2025, 1, 1), QTime(0, 0))});
        // Equipment without gaugings of its own. Its plate, description and model show as
        // "TST-7703 - Truck bau Curto".
        erp.Insere(ErpRows::Equipamento{.codigo = 77003,
                                        .placa = QStringLiteral("TST-7703"),
                                        .proprietario = 77002,
                                        .descricao = QStringLiteral("Truck bau"),
                                        .modelo = QStringLiteral("Curto")});
    }
    static void TearDownTestSuite()
    {
        // Deleting the TestDatabase drops the suite's database and closes its connections.
        delete db;
        db = nullptr;
    }

    void SetUp() override
    {
        // Clears denials left by nega() in earlier tests, so each test starts with every change
        // allowed.
        db->Admin(QStringLiteral("delete from veran.permissao_usuario"));
        // Removes every gauging of both companies, including those earlier tests saved, so
        // `existe` and the list start alike in each test.
        db->Exec(QStringLiteral("delete from veran_fro.equipamento_ctl_temperatura where codigo_empresa in (77, 78)"));
        // Reinserts gauging 770001 with the values EveryControlShowsAndWritesItsOwnColumn expects
        // to see in each control.
        ErpRows(*db).Insere(ErpRows::Afericao{.id = 770001,
                                              .empresa = 77,
                                              .equipamento = 77001,
                                              .transportadora = 77001,
                                              .tipo = 2,
                                              .data = QDateTime(QDate(2026, 1, 10), QTime(0, 0)),
                                              .temperaturaVeiculo = 3,
                                              .temperaturaTermometro = 3.5,
                                              .motorista = 77001,
                                              .nomeMotorista = QStringLiteral("ZEFERINO ATIVO"),
                                              .finalizacao = QDateTime(QDate(2026, 1, 10), QTime(7, 8, 9)),
                                              .odometro = 1500,
                                              .marcaFrio = QStringLiteral("Thermo King"),
                                              .observacao = QStringLiteral("inicial")});
        // Session-wide (third argument false) company 77 on the suite's connection, which the list
        // and form read through "Data_Base".
        db->Exec(QStringLiteral("select set_config('veran.empresa', '77', false)"));
        // The lookup dialog, owned by the application object. TearDown deletes it and nulls the
        // global pointer.
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(app.get());
        abreLista();
    }
    // The list and with it the entry form, shown on "Data_Base" as it stands.
    // The host's login steps on its connection: the role, company 77.
    static void entraComoHost(PGconn *host)
    {
        // A fresh or reset host session has neither the role nor the company, so both are set
        // again each time.
        TestDatabase::OpenRole(host);
        PQclear(PQexec(host, "select set_config('veran.empresa', '77', false)"));
    }

    // The host's connection through the test's wire proxy, logged in and
    // adopted, the list of company 77 open; the caller finishes it.
    PGconn *hostPeloProxy(WireProxy &proxy)
    {
        proxy.Start();
        // The host connects through the proxy's address but to the suite's own database, so every
        // statement the forms send passes the proxy.
        PGconn *host = PQconnectdb((proxy.ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        entraComoHost(host);
        // Swaps "Data_Base" onto the proxied connection; from here the proxy can cut what the
        // forms send.
        db->Adopt(*database, host);
        // The list is reopened so it reads on the new connection; it is then searched for company
        // 77 again.
        abreLista();
        cbEmpresasSeleciona(77);
        // Drops boxes raised while reopening, so the caller counts only its own messages.
        messages.clear();
        return host;
    }

    void abreLista()
    {
        // Deleting the previous list also releases its entry form. On the first call `lista` is
        // null and the delete does nothing.
        delete lista;
        lista = new TF_AfericaoTemperaturaVeicular(app.get());
        F_AfericaoTemperaturaVeicular = lista;
        lista->Show();
        // The entry form exists once the list is shown. It is taken from its global pointer, and
        // the ASSERTs stop the test if opening failed or raised an error.
        form = F_AfericaoTemperaturaVeicularDetalhe;
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    }
    void TearDown() override
    {
        // The list goes before the lookup dialog; the fixture's destructor then checks that
        // `errors` is empty.
        delete lista; // releases the entry form
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
    }

    // ------------------------------------------------------------ driving

    // Runs the steps once the modal window is up; a test that forgot to close
    // the window fails on its checks, it does not hang.
    void whileShown(std::function<void()> steps)
    {
        // The zero-delay timer fires only once an event loop runs, which is the modal loop the
        // following Click starts. With `form` as context, the step is dropped if the form is
        // deleted first.
        QTimer::singleShot(0, form, [this, steps] {
            // The offscreen platform activates no window by itself. processEvents lets the form's
            // activation work, including the read-only pass, finish before the steps look at it.
            QApplication::setActiveWindow(form);
            QCoreApplication::processEvents(); // the read-only pass runs at activation
            steps();
            // Closing a modal form still up makes the blocking Click return, so a forgetful test
            // fails on its checks instead of hanging.
            if (form->isVisible() && form->Modal())
                form->SetModalResult(mrCancel);
        });
    }
    void novo(std::function<void()> steps)
    {
        // The timer must be queued before Click, because Click blocks in the modal loop until the
        // form closes.
        whileShown(std::move(steps));
        lista->B_Novo->Click();
    }
    void altera(int id, std::function<void()> steps)
    {
        // Moves the list's current row to gauging `id`, since "Altera" opens whichever row is
        // current. Reaching Eof means the id is not listed.
        TQuery *t = lista->MainTable;
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsInteger() == id)
                break;
        ASSERT_FALSE(t->Eof()) << "gauging " << id << " not listed";
        whileShown(std::move(steps));
        lista->B_Altera->Click();
    }
    // Another company in the list's box, searched, as the user would before New.
    void cbEmpresasSeleciona(int empresa)
    {
        // Picks the company in the list's box and runs the search, so New takes that company.
        lista->cbEmpresas->SetKeyValue(empresa);
        lista->B_LocalizaClick(lista->B_Localiza);
    }
    static void nega(int update)
    {
        // One permission row for the login; `update` 1 denies changes and 0 allows them. SetUp
        // deletes the row again.
        db->Admin(QStringLiteral("insert into veran.permissao_usuario(usuario, no_insert, no_update, no_delete) "
                                 "values ('%1', 0, %2, 0)")
                      .arg(TestDatabase::kLogin)
                      .arg(update));
    }

    // Types into the focused control and presses Enter, as a dock operator does.
    static QWidget *foco() { return QApplication::focusWidget(); }
    static void digita(const QString &texto)
    {
        QWidget *w = foco();
        ASSERT_NE(w, nullptr);
        // Selecting first makes the typed text replace the field's content. Empty `texto` sends
        // only Enter, which leaves the field untouched.
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->selectAll();
        if (!texto.isEmpty())
            QTest::keyClicks(w, texto);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Types into one control and leaves it with Enter.
    static void digitaEm(QLineEdit *edit, const QString &texto)
    {
        edit->setFocus();
        edit->selectAll();
        // With all selected, Backspace empties the field; typing replaces it.
        if (texto.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Fills what the database requires of a new gauging.
    void preencheObrigatorios()
    {
        // Date, equipment and carrier: without an equipment the save fails on codigo_equipamento
        // being null, as AFailedAutomaticSave shows.
        digitaEm(form->edtData, QStringLiteral("15/01/2026"));
        digitaEm(form->edtEquipamento, QStringLiteral("77001"));
        digitaEm(form->edtTransp, QStringLiteral("77001"));
    }

    // Answers every lookup dialog that opens with `resposta`, noting in which
    // control of the entry form the focus was when it opened.
    void atendePesquisas(std::function<void(TF_PesquisaGlobal5 &)> resposta)
    {
        // Polls every 5 ms for a visible lookup dialog, since F3 shows it from inside the key
        // handler. `atendendo` keeps a tick from handling the same dialog twice while an answer is
        // still being given.
        vigia = std::make_unique<QTimer>();
        vigia->setInterval(5);
        QObject::connect(vigia.get(), &QTimer::timeout, [this, resposta] {
            if (!F_PesquisaGlobal5->isVisible() || atendendo)
                return;
            atendendo = true;
            // The control focused when the dialog opened is what `pesquisas` records, telling
            // which field's F3 opened it.
            QWidget *f = form->focusWidget();
            pesquisas << (f ? f->objectName() : QString());
            QApplication::setActiveWindow(F_PesquisaGlobal5);
            resposta(*F_PesquisaGlobal5);
            // A dialog the answer left open is closed, so the form's F3 handler always returns.
            if (F_PesquisaGlobal5->isVisible())
                F_PesquisaGlobal5->Close();
            atendendo = false;
        });
        vigia->start();
    }
    // Escape in the search box cancels the dialog; nothing is picked.
    static void cancela(TF_PesquisaGlobal5 &d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }
    // Back in the entry form after a dialog: the platform gives no activation by itself.
    void voltaAoFormulario() { QApplication::setActiveWindow(form); }

    // ------------------------------------------------------------ reading

    QString coluna(int id, const char *nome) const
    {
        // Reads through the database as text, so values come as the server prints them: "-16.0"
        // for a temperature, "" for NULL.
        return db->Scalar(QStringLiteral("select %1::text from veran_fro.equipamento_ctl_temperatura "
                                         "where id_equipamento_ctl_temperatura = %2")
                              .arg(QLatin1String(nome))
                              .arg(id));
    }
    int existe(int id) const
    {
        // Row count for the key, 0 or 1: whether the gauging has reached the database.
        return db
            ->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura "
                                    "where id_equipamento_ctl_temperatura = %1")
                         .arg(id))
            .toInt();
    }
    int chaveEmEdicao() const
    {
        // Key of the list's current row. During New this is the new record's key before it is
        // saved.
        return lista->MainTable->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsInteger();
    }
    // What the list's dataset holds now, saved or not, as against `coluna`, which reads the
    // database.
    QString campo(const char *nome) const { return lista->MainTable->FieldByName(QLatin1String(nome))->AsString(); }
    static QColor cor(QWidget *w) { return w->palette().color(QPalette::WindowText); }
    // The three verdicts as shown: "A" green, "R" red, "-" hidden, "?" otherwise.
    QString vereditos() const
    {
        // Order is chilled, frozen internal, frozen external. A visible verdict counts only when
        // text and colour both match, so green "Reprovado" reads "?".
        QString s;
        for (TDBText *t : {form->txtResfriadoMI, form->txtCongeladoMI, form->txtCongeladoME}) {
            if (!t->isVisible())
                s += QLatin1Char('-');
            else if (t->text() == QLatin1String("Aprovado") && cor(t) == kVerde)
                s += QLatin1Char('A');
            else if (t->text() == QLatin1String("Reprovado") && cor(t) == kVermelho)
                s += QLatin1Char('R');
            else
                s += QLatin1Char('?');
        }
        return s;
    }
    QString erros() const { return errors.join(QLatin1Char('|')); }

    // Shared by every test of the suite, set in SetUpTestSuite.
    static TestDatabase *db;
    TF_AfericaoTemperaturaVeicular *lista = nullptr;
    TF_AfericaoTemperaturaVeicularDetalhe *form = nullptr;
    // The lookup watcher; it lives until the fixture goes, so it keeps answering dialogs for the
    // whole test.
    std::unique_ptr<QTimer> vigia;
    // Set while an answer runs; see atendePesquisas.
    bool atendendo = false;
    // Object names of the controls focused when each lookup opened, in order.
    QStringList pesquisas;
};

// Null outside SetUpTestSuite and TearDownTestSuite.
TestDatabase *AfericaoDetalheTest::db = nullptr;

// ---------------------------------------------------------------- automatic save

TEST_F(AfericaoDetalheTest, NewGaugingTypedWithEnterIsSavedOnLeavingTheTemperatureAndSairNoKeepsIt)
{
    // Starting at -1, an unset count fails its check instead of passing as 0.
    int chave = 0, antesDaTemperatura = -1, depoisDaTemperatura = -1;
    QString texto1, texto2, focoAposTipo, veredito;
    QWidget *focoNoTipo = nullptr;
    novo([&] {
        chave = chaveEmEdicao();
        // A new gauging opens with the date focused.
        EXPECT_EQ(foco(), form->edtData);
        // Typed without slashes; the edit takes the digits as 15/01/2026.
        digita(QStringLiteral("15012026"));
        // Equipment without gaugings: the new one is its latest, so the list's
        // "last per plate" mode still finds it when the texts are reloaded.
        digita(QStringLiteral("77003"));
        // Enter after an employee code moves to the read-only name box. The empty digita after it
        // only presses Enter there.
        digita(QStringLiteral("77001")); // driver: an employee, so the name box is skipped over read-only
        EXPECT_EQ(foco(), form->edtNomeMotorista);
        digita(QString());
        digita(QStringLiteral("77001")); // carrier
        // Enter from the carrier lands on the type group's selected button; Left then Enter moves
        // the choice and leaves the group.
        focoNoTipo = foco();
        QTest::keyClick(foco(), Qt::Key_Left); // from the chosen "Carreta" to "Truk", the item before it
        QTest::keyClick(foco(), Qt::Key_Return);
        focoAposTipo = foco() ? foco()->objectName() : QString();
        digita(QStringLiteral("Thermo King"));
        digita(QStringLiteral("1234"));
        // Counted just before and after the Enter that leaves the vehicle temperature; that exit
        // is what inserts the gauging.
        antesDaTemperatura = existe(chave);
        digita(QStringLiteral("-16"));
        depoisDaTemperatura = existe(chave);
        // -16 is outside 0..5 (R), inside -18..-12 (A) and inside -25..-15 (A), so the verdicts
        // read "RAA".
        veredito = vereditos();
        texto1 = form->DBText1->text();
        texto2 = form->DBText2->text();
        // The thermometer is typed after the save; Escape then asks the save question, which
        // answers No.
        digita(QStringLiteral("-15,5"));         // thermometer, typed after the save
        QTest::keyClick(foco(), Qt::Key_Escape); // "&Sair"; the save question is answered No
    });
    EXPECT_EQ(focoNoTipo, form->cxDBRadioGroup1->Buttons(1)) << "Enter into the type group lands on the chosen item";
    EXPECT_EQ(focoAposTipo, QStringLiteral("edtTemp")) << "one Enter leaves the type group";
    EXPECT_EQ(antesDaTemperatura, 0);
    EXPECT_EQ(depoisDaTemperatura, 1);
    EXPECT_EQ(veredito, QStringLiteral("RAA"));
    // The deviation texts come back from the database, not from the insert.
    EXPECT_EQ(texto1, QStringLiteral("Temperatura esperada de 0 à 5 Cº  Variação: -16 Cº"));
    EXPECT_EQ(texto2, QStringLiteral("Temperatura esperada de -18 à -12 Cº  "));
    EXPECT_TRUE(messages.contains(kPerguntaGravar)) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->isVisible());
    // The row from the automatic save stays although the closing answer was No.
    ASSERT_EQ(existe(chave), 1) << "\"&Sair\" with No keeps what the temperature saved";
    EXPECT_EQ(coluna(chave, "temperatura_veiculo"), QStringLiteral("-16.0"));
    EXPECT_EQ(coluna(chave, "temperatura_termometro"), QString()) << "typed after the save: discarded";
    EXPECT_EQ(coluna(chave, "tipo_equipamento"), QStringLiteral("2"));
    EXPECT_EQ(coluna(chave, "nome_motorista"), QStringLiteral("ZEFERINO ATIVO")) << "the employee's name, trimmed";
    // After leaving, the list is back in browse with nothing pending; the discarded thermometer
    // left no edit behind.
    EXPECT_EQ(lista->MainTable->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(lista->MainTable->UpdatesPending());
}

TEST_F(AfericaoDetalheTest, ARoutineDroppedSinceTheOpeningStillSavesAndBringsTheTextsBack)
{
    // The list asked for the one-gauging routine when it opened; it is gone
    // before the save reads the deviation texts back.
    db->Admin(QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(AssinaturaUmaAfericao()));
    // Puts the routine back when the test ends, on success or failure, so later tests find it
    // again.
    ScopeExit reinstala([] { db->Admin(SqlDaRotinaUmaAfericao()); });
    int chave = 0, depoisDaTemperatura = -1;
    QString texto1;
    novo([&] {
        chave = chaveEmEdicao();
        digita(QStringLiteral("15012026"));
        digita(QStringLiteral("77003"));
        digita(QStringLiteral("77001"));
        digita(QString());
        digita(QStringLiteral("77001"));
        // Enter on the type group keeps its current choice and moves on.
        QTest::keyClick(foco(), Qt::Key_Return);
        digita(QStringLiteral("Thermo King"));
        digita(QStringLiteral("1234"));
        digita(QStringLiteral("-16"));
        depoisDaTemperatura = existe(chave);
        texto1 = form->DBText1->text();
        QTest::keyClick(foco(), Qt::Key_Escape);
    });
    EXPECT_EQ(depoisDaTemperatura, 1);
    EXPECT_EQ(texto1, QStringLiteral("Temperatura esperada de 0 à 5 Cº  Variação: -16 Cº"));
    // Dropping the routine raised no error; the texts above still came back.
    EXPECT_TRUE(errors.isEmpty()) << erros().toStdString();
}

TEST_F(AfericaoDetalheTest, EveryControlShowsAndWritesItsOwnColumn)
{
    QStringList mostrado;
    bool nomeSomenteLeitura = false;
    altera(770001, [&] {
        // Reads what each control shows: labels by their text and the rest as line edits, in the
        // order of the expected list.
        for (QWidget *w :
             std::initializer_list<QWidget *>{form->txtEmpresa, form->txtCodigo, form->edtData, form->edtEquipamento,
                                              form->txtEquipamento, form->edtMotorista, form->edtNomeMotorista,
                                              form->edtTransp, form->txtTransp, form->edtTemp, form->edtHorimetro,
                                              form->edtTempVeiculo, form->edtTempTermometro}) {
            if (auto *l = qobject_cast<QLabel *>(w))
                mostrado << l->text();
            else
                mostrado << static_cast<QLineEdit *>(w)->text();
        }
        // The type group's selected index and the memo complete the read-back.
        mostrado << QString::number(form->cxDBRadioGroup1->ItemIndex()) << form->DBMemo1->toPlainText();
        // An employee driver makes the name box read-only.
        nomeSomenteLeitura = form->edtNomeMotorista->isReadOnly();

        digitaEm(form->edtData, QStringLiteral("20/01/2026"));
        digitaEm(form->edtEquipamento, QStringLiteral("77003"));
        // Emptying the driver makes the name typeable, so the typed name is saved with a null
        // code.
        digitaEm(form->edtMotorista, QString()); // no employee: the name is typed
        digitaEm(form->edtNomeMotorista, QStringLiteral("Avulso Pereira"));
        digitaEm(form->edtTransp, QStringLiteral("77002"));
        // Clicking the third button is what stores tipo_equipamento 3.
        QTest::mouseClick(form->cxDBRadioGroup1->Buttons(2), Qt::LeftButton); // "Outros"
        digitaEm(form->edtTemp, QStringLiteral("Carrier"));
        digitaEm(form->edtHorimetro, QStringLiteral("2001"));
        digitaEm(form->edtTempVeiculo, QStringLiteral("-20"));
        // Typed with a comma; the database keeps -19.5.
        digitaEm(form->edtTempTermometro, QStringLiteral("-19,5"));
        form->DBMemo1->setFocus();
        form->DBMemo1->selectAll();
        QTest::keyClicks(form->DBMemo1, QStringLiteral("porta lacrada"));
        // Ctrl+S in the memo triggers "&Grava", which saves and closes the form.
        QTest::keyClick(form->DBMemo1, Qt::Key_S, Qt::ControlModifier); // "&Grava"
    });
    // Values as shown: the date as dd/MM/yyyy, the thermometer with a comma, the equipment as
    // plate and description.
    EXPECT_EQ(mostrado, (QStringList{QStringLiteral("77"), QStringLiteral("770001"), QStringLiteral("10/01/2026"),
                                     QStringLiteral("77001"), QStringLiteral("TST-7701 - Carreta frigorifica"),
                                     QStringLiteral("77001"), QStringLiteral("ZEFERINO ATIVO"), QStringLiteral("77001"),
                                     QStringLiteral("Frio Sul Transportes"), QStringLiteral("Thermo King"),
                                     QStringLiteral("1500"), QStringLiteral("3"), QStringLiteral("3,5"),
                                     QStringLiteral("0"), QStringLiteral("inicial")}));
    EXPECT_TRUE(nomeSomenteLeitura);
    EXPECT_FALSE(form->isVisible());
    const struct {
        const char *coluna, *valor;
    } gravado[] = {
        {"codigo_empresa", "77"},
        {"data_conferencia", "2026-01-20 00:00:00"},
        {"codigo_equipamento", "77003"},
        {"codigo_motorista", ""},
        {"nome_motorista", "Avulso Pereira"},
        {"sequencial_transportadora", "77002"},
        {"tipo_equipamento", "3"},
        {"marca_equipamento_frio", "Carrier"},
        {"odometro_horimetro", "2001"},
        {"temperatura_veiculo", "-20.0"},
        {"temperatura_termometro", "-19.5"},
        {"observacao", "porta lacrada"},
        {"data_hora_finalizacao", "2026-01-10 07:08:09"}, // written on insert only
    };
    // Each column is reported by name, so one wrong column does not hide the others.
    for (const auto &g : gravado)
        EXPECT_EQ(coluna(770001, g.coluna), QString::fromUtf8(g.valor)) << g.coluna;
}

TEST_F(AfericaoDetalheTest, TemperatureLeftEmptyHidesTheVerdictsAndSavesNothing)
{
    int chave = 0, gravadas = -1;
    QString vazio, preenchido, esvaziado;
    novo([&] {
        chave = chaveEmEdicao();
        preencheObrigatorios();
        // An empty temperature hides all three verdicts, and leaving it saves nothing.
        digitaEm(form->edtTempVeiculo, QString());
        vazio = vereditos();
        gravadas = existe(chave);
        // 4 is inside 0..5 but outside both frozen ranges: "ARR". Leaving the field inserts the
        // gauging.
        digitaEm(form->edtTempVeiculo, QStringLiteral("4"));
        preenchido = vereditos();
        digitaEm(form->edtTempVeiculo, QString());
        esvaziado = vereditos();
        form->B_Sair->Click();
    });
    EXPECT_EQ(vazio, QStringLiteral("---"));
    EXPECT_EQ(gravadas, 0);
    EXPECT_EQ(preenchido, QStringLiteral("ARR"));
    EXPECT_EQ(esvaziado, QStringLiteral("---"));
    // The insert made on leaving 4 stays, though the temperature was emptied after it and the
    // closing answer was No.
    EXPECT_EQ(existe(chave), 1) << "saved when 4 was typed";
}

TEST_F(AfericaoDetalheTest, VerdictsFollowTheRecordsOwnRangesInEitherOrderWithTheBoundsInside)
{
    const struct {
        // Bounds count as inside. Example: -12 is a bound of -18..-12 (A) and outside 0..5 and
        // -25..-15 (R), giving "RAR". Company 78's reversed ranges must give the same verdict for
        // each temperature.
        const char *temperatura, *normal, *invertida;
    } casos[] = {
        {"5", "ARR", "ARR"},                                                 // a bound of the chilled range
        {"0", "ARR", "ARR"},   {"5,1", "RRR", "RRR"}, {"-12", "RAR", "RAR"}, // a bound of the frozen internal range
        {"-16", "RAA", "RAA"},                                               // inside both frozen ranges
        {"-25", "RRA", "RRA"}, {"-30", "RRR", "RRR"},
    };
    for (int empresa : {77, 78}) {
        // Chosen before New, so the new record takes that company, as the CODIGO_EMPRESA check
        // confirms.
        cbEmpresasSeleciona(empresa);
        novo([&] {
            preencheObrigatorios();
            for (const auto &c : casos) {
                digitaEm(form->edtTempVeiculo, QString::fromUtf8(c.temperatura));
                EXPECT_EQ(vereditos(), QString::fromUtf8(empresa == 77 ? c.normal : c.invertida))
                    << "company " << empresa << ", " << c.temperatura;
            }
            EXPECT_EQ(campo("CODIGO_EMPRESA"), QString::number(empresa));
            form->B_Sair->Click();
        });
    }
}

TEST_F(AfericaoDetalheTest, NovoSavesAndStartsTheNextGaugingWithTheScreenSetUpAgain)
{
    int primeira = 0, segunda = 0;
    QString vereditoAntes, vereditoDepois;
    bool nomeEditavel = false;
    novo([&] {
        primeira = chaveEmEdicao();
        preencheObrigatorios();
        // An employee driver, so the name box is read-only before "&Novo".
        digitaEm(form->edtMotorista, QStringLiteral("77001"));
        digitaEm(form->edtTempVeiculo, QStringLiteral("3"));
        vereditoAntes = vereditos();
        // Insert in the thermometer is "&Novo": it saves the current record and starts another.
        QTest::keyClick(form->edtTempTermometro, Qt::Key_Insert); // "&Novo": save and insert
        segunda = chaveEmEdicao();
        vereditoDepois = vereditos();
        // The new record has no driver, so the name box is editable again.
        nomeEditavel = !form->edtNomeMotorista->isReadOnly();
        form->B_Sair->Click();
    });
    EXPECT_EQ(vereditoAntes, QStringLiteral("ARR"));
    EXPECT_NE(segunda, primeira);
    EXPECT_EQ(vereditoDepois, QStringLiteral("---"));
    EXPECT_TRUE(nomeEditavel) << "the new record has no driver yet";
    EXPECT_EQ(existe(primeira), 1);
    // The second record had no temperature typed, so it was never saved.
    EXPECT_EQ(existe(segunda), 0);
}

TEST_F(AfericaoDetalheTest, FocusLostToAnotherWindowIsNoLeavingOfTheTemperature)
{
    int chave = 0, aoTrocarDeJanela = -1, aoSairDoCampo = -1;
    novo([&] {
        chave = chaveEmEdicao();
        preencheObrigatorios();
        form->edtTempVeiculo->setFocus();
        QTest::keyClicks(form->edtTempVeiculo, QStringLiteral("-16"));
        // A window of the test's own, created on the stack and gone when the step ends.
        QWidget outra;
        outra.show();
        // Activating another window takes the focus from the form; that must not count as leaving
        // the temperature and must not save.
        QApplication::setActiveWindow(&outra); // the operator looks at another program
        aoTrocarDeJanela = existe(chave);
        voltaAoFormulario();
        // Back on the form, the focus returns to the temperature, and only Enter there saves.
        EXPECT_EQ(foco(), form->edtTempVeiculo);
        QTest::keyClick(form->edtTempVeiculo, Qt::Key_Return);
        aoSairDoCampo = existe(chave);
        form->B_Sair->Click();
    });
    EXPECT_EQ(aoTrocarDeJanela, 0);
    EXPECT_EQ(aoSairDoCampo, 1);
}

// ---------------------------------------------------------------- change denial

TEST_F(AfericaoDetalheTest, ChangeDenialColoursTheVerdictsButSavesNothingAndCancelsTheEdit)
{
    // Denies changes; the list still opens the gauging, and the form must refuse to save it.
    nega(1);
    QString veredito;
    bool gravaLigado = true;
    altera(770001, [&] {
        // "&Grava" is disabled under the denial.
        gravaLigado = form->B_Grava->isEnabled();
        digitaEm(form->edtTempVeiculo, QStringLiteral("-16"));
        // The verdicts still follow the typed value (-16: "RAA") though nothing is saved.
        veredito = vereditos();
        digitaEm(form->edtTempTermometro, QStringLiteral("-16"));
        form->B_Sair->Click();
    });
    EXPECT_FALSE(gravaLigado);
    EXPECT_EQ(veredito, QStringLiteral("RAA"));
    // With saving denied, closing asks no save question.
    EXPECT_TRUE(messages.isEmpty()) << "closing asks nothing";
    EXPECT_EQ(coluna(770001, "temperatura_veiculo"), QStringLiteral("3.0"));
    EXPECT_EQ(coluna(770001, "temperatura_termometro"), QStringLiteral("3.5"));
    EXPECT_EQ(lista->MainTable->State(), TDataSetState::dsBrowse);
    // The dataset shows "3" where the database text is "3.0"; the field holds the old value
    // because the edit was cancelled.
    EXPECT_EQ(campo("TEMPERATURA_VEICULO"), QStringLiteral("3")) << "the edit was cancelled";
}

// ---------------------------------------------------------------- lookups

TEST_F(AfericaoDetalheTest, F3OpensTheLookupOfItsFieldAndOnlyTheDriversInTheReadOnlyPass)
{
    const struct {
        int negaAlteracao;
        QStringList abertas;
    } casos[] = {
        {0, {QStringLiteral("edtEquipamento"), QStringLiteral("edtMotorista"), QStringLiteral("edtTransp")}},
        {1, {QStringLiteral("edtMotorista")}},
    };
    // Every lookup is cancelled, so none of them may change a field.
    atendePesquisas(cancela);
    for (const auto &c : casos) {
        // Clears the previous case's row before adding this case's own.
        db->Admin(QStringLiteral("delete from veran.permissao_usuario"));
        nega(c.negaAlteracao);
        pesquisas.clear();
        QString antes, depois;
        altera(770001, [&] {
            antes = campo("CODIGO_MOTORISTA") + QLatin1Char('/') + campo("SEQUENCIAL_TRANSPORTADORA") + QLatin1Char('/')
                    + campo("CODIGO_EQUIPAMENTO");
            const struct {
                TDBEdit *edit;
                Qt::KeyboardModifiers modificadores;
            } teclas[] = {{form->edtEquipamento, Qt::NoModifier},
                          {form->edtMotorista, Qt::ShiftModifier},
                          {form->edtTransp, Qt::ControlModifier}};
            for (const auto &t : teclas) {
                // Each cancelled dialog took the activation, so the form is made active again
                // before the next key.
                voltaAoFormulario();
                t.edit->setFocus();
                QTest::keyClick(t.edit, Qt::Key_F3, t.modificadores);
            }
            depois = campo("CODIGO_MOTORISTA") + QLatin1Char('/') + campo("SEQUENCIAL_TRANSPORTADORA")
                     + QLatin1Char('/') + campo("CODIGO_EQUIPAMENTO");
            form->B_Sair->Click();
        });
        EXPECT_EQ(pesquisas, c.abertas) << "denial " << c.negaAlteracao;
        EXPECT_EQ(depois, antes) << "a cancelled lookup changes nothing";
    }
}

TEST_F(AfericaoDetalheTest, AnAcceptedLookupFillsTheCodeAndRunsTheFieldsCheck)
{
    const struct {
        const char *palavra;
        // Member pointers let one loop drive the three edits of the same form.
        TDBEdit *TF_AfericaoTemperaturaVeicularDetalhe::*edit;
        const char *codigo, *campoNome, *nome;
    } casos[] = {
        {"TST-7703", &TF_AfericaoTemperaturaVeicularDetalhe::edtEquipamento, "77003", "DESCRICAO_EQUIPAMENTO",
         "TST-7703 - Truck bau Curto"},
        {"ZEFERINO", &TF_AfericaoTemperaturaVeicularDetalhe::edtMotorista, "77001", "NOME_MOTORISTA", "ZEFERINO ATIVO"},
        {"Rodo Gelo", &TF_AfericaoTemperaturaVeicularDetalhe::edtTransp, "77002", "RAZAO_TRANSPORTADORA",
         "Rodo Gelo Ltda"},
    };
    const char *palavra = nullptr;
    atendePesquisas([&](TF_PesquisaGlobal5 &d) {
        // Exact matching, so the word finds a single row and Enter accepts it at once.
        d.RadioIdentico->setChecked(true);
        d.Word_Search->setFocus();
        d.Word_Search->selectAll();
        QTest::keyClicks(d.Word_Search, QString::fromUtf8(palavra));
        QTest::keyClick(d.Word_Search, Qt::Key_Return); // one row found: accepted at once
    });
    novo([&] {
        // The dismissed employee is refused and cleared first, so the name box is editable before
        // the driver is picked.
        digitaEm(form->edtMotorista, QStringLiteral("77002")); // not active: cleared with a message
        for (const auto &c : casos) {
            palavra = c.palavra;
            TDBEdit *edit = form->*c.edit;
            voltaAoFormulario();
            edit->setFocus();
            edit->selectAll();
            // A half-typed "9" is in the edit when F3 opens; the picked code must replace it.
            QTest::keyClicks(edit, QStringLiteral("9")); // half typed: the picked code replaces it
            QTest::keyClick(edit, Qt::Key_F3);
            voltaAoFormulario();
            // Enter after the pick runs the field's check, which fills the name field of the
            // dataset.
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(edit->text(), QLatin1String(c.codigo)) << c.palavra;
            EXPECT_EQ(campo(c.campoNome), QString::fromUtf8(c.nome)) << c.palavra;
        }
        EXPECT_TRUE(form->edtNomeMotorista->isReadOnly()) << "an employee picked: the name is his";
        form->B_Sair->Click();
    });
    // Exactly three lookups, one for each F3.
    EXPECT_EQ(pesquisas.size(), 3);
}

// ---------------------------------------------------------------- code checks

// Each code is checked on leaving its field: a known code shows its name, a
// refused one says so and keeps the focus and the typed code, the previous name
// staying; -5 clears the equipment without asking the database while a carrier
// looks it up; 0 and nothing clear the name.
TEST_F(AfericaoDetalheTest, EquipmentAndCarrierCodeChecks)
{
    using Form = TF_AfericaoTemperaturaVeicularDetalhe;
    // Member pointers and field names, so equipment and carrier cases share one loop. `recusa`
    // refers to file-level constants that outlive the test.
    const struct Campo {
        TDBEdit *Form::*edit;
        TDBText *Form::*nome;
        const char *campoCodigo, *campoNome;
        const QString &recusa;
    } equipamento{&Form::edtEquipamento, &Form::txtEquipamento, "CODIGO_EQUIPAMENTO", "DESCRICAO_EQUIPAMENTO",
                  kEquipamentoInvalido},
        transportadora{&Form::edtTransp, &Form::txtTransp, "SEQUENCIAL_TRANSPORTADORA", "RAZAO_TRANSPORTADORA",
                       kTransportadoraInvalida};
    // Cases run in order on one record and depend on each other. For example, 77002 is refused and
    // leaves "TST-7703 - Truck bau Curto", the name set by 77003 just before.
    const struct {
        const Campo &campo;
        const char *codigo;
        bool recusado;
        const char *nome;
    } casos[] = {
        {equipamento, "77001", false, "TST-7701 - Carreta frigorifica"},
        {equipamento, "-5", false, ""},
        {equipamento, "77003", false, "TST-7703 - Truck bau Curto"},
        {equipamento, "77002", true, "TST-7703 - Truck bau Curto"}, // written off
        {equipamento, "99999", true, "TST-7703 - Truck bau Curto"},
        {equipamento, "0", false, ""},
        {transportadora, "77001", false, "Frio Sul Transportes"},
        {transportadora, "-5", true, "Frio Sul Transportes"}, // looked up, absent
        {transportadora, "-6", false, "Transportadora Negativa"},
        {transportadora, "0", false, ""},
        {transportadora, "77002", false, "Rodo Gelo Ltda"},
        {transportadora, "", false, ""},
    };
    novo([&] {
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(c.campo.campoCodigo) + " " + c.codigo);
            TDBEdit *edit = form->*c.campo.edit;
            // Cleared per case, so each case sees only its own refusal or none.
            messages.clear();
            digitaEm(edit, QLatin1String(c.codigo));
            EXPECT_EQ(messages, c.recusado ? QStringList{c.campo.recusa} : QStringList{});
            EXPECT_EQ(campo(c.campo.campoNome), QString::fromUtf8(c.nome));
            EXPECT_EQ((form->*c.campo.nome)->text(), QString::fromUtf8(c.nome));
            // A refused code keeps the focus, and the typed code stays in both the edit and the
            // dataset.
            if (c.recusado) {
                EXPECT_EQ(foco(), edit);
                EXPECT_EQ(edit->text(), QLatin1String(c.codigo)) << "the typed code stays";
                EXPECT_EQ(campo(c.campo.campoCodigo), QLatin1String(c.codigo));
            }
        }
        form->B_Sair->Click();
    });
}

TEST_F(AfericaoDetalheTest, DriverEmptiedMakesTheNameTypeableAndItIsStoredWithoutCode)
{
    // Palette colours for comparison: the read-only name box shows the button face, an editable
    // one the window colour.
    const QColor janela = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);
    bool leituraAntes = false, leituraDepois = true;
    QColor fundoAntes, fundoDepois;
    altera(770001, [&] {
        leituraAntes = form->edtNomeMotorista->isReadOnly();
        fundoAntes = form->edtNomeMotorista->palette().color(QPalette::Base);
        digitaEm(form->edtMotorista, QString());
        leituraDepois = form->edtNomeMotorista->isReadOnly();
        fundoDepois = form->edtNomeMotorista->palette().color(QPalette::Base);
        digitaEm(form->edtNomeMotorista, QStringLiteral("Motorista Terceiro"));
        // "&Grava" saves and closes without asking, which is why `messages` must stay empty.
        form->B_Grava->Click();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(leituraAntes);
    EXPECT_EQ(fundoAntes, face);
    EXPECT_FALSE(leituraDepois);
    EXPECT_EQ(fundoDepois, janela);
    EXPECT_EQ(coluna(770001, "codigo_motorista"), QString());
    EXPECT_EQ(coluna(770001, "nome_motorista"), QStringLiteral("Motorista Terceiro"));
}

TEST_F(AfericaoDetalheTest, DriverWhoIsNoActiveEmployeeIsClearedWithAMessage)
{
    // Typed in a new gauging, and met when an old gauging whose driver has left opens.
    QString codigo, nome;
    bool editavel = false;
    QWidget *focoAposMensagem = nullptr;
    novo([&] {
        // 77002 was dismissed: the driver is refused with an information box and cleared.
        digitaEm(form->edtMotorista, QStringLiteral("77002"));
        focoAposMensagem = foco();
        codigo = campo("CODIGO_MOTORISTA");
        nome = campo("NOME_MOTORISTA");
        editavel = !form->edtNomeMotorista->isReadOnly();
        form->B_Sair->Click();
    });
    EXPECT_EQ(messages.value(0), kFuncionarioInvalido);
    // The box is titled "Informação".
    EXPECT_EQ(titles.value(0), QStringLiteral("Informação"));
    EXPECT_EQ(focoAposMensagem, form->edtMotorista);
    EXPECT_EQ(codigo, QString());
    EXPECT_EQ(nome, QString());
    // Once the driver is cleared, the name box becomes editable.
    EXPECT_TRUE(editavel);

    // Points the stored gauging at the dismissed employee. The search after it makes the list read
    // the change before the form opens.
    db->Exec(QStringLiteral("update veran_fro.equipamento_ctl_temperatura set codigo_motorista = 77002 "
                            "where id_equipamento_ctl_temperatura = 770001"));
    lista->B_LocalizaClick(lista->B_Localiza);
    messages.clear();
    altera(770001, [&] {
        codigo = campo("CODIGO_MOTORISTA");
        nome = campo("NOME_MOTORISTA");
        form->B_Sair->Click();
    });
    // The refusal shows as the form opens, and the driver comes cleared.
    EXPECT_EQ(messages.value(0), kFuncionarioInvalido) << "shown as soon as the form opens";
    EXPECT_EQ(codigo, QString());
    EXPECT_EQ(nome, QString());
}

// ---------------------------------------------------------------- failed automatic save

TEST_F(AfericaoDetalheTest, AFailedAutomaticSaveShowsTheDatabaseErrorAndKeepsEditing)
{
    int chave = 0;
    QString texto1;
    TDataSetState estado = TDataSetState::dsInactive;
    novo([&] {
        chave = chaveEmEdicao();
        // Only the date, so the temperature's save fails on the missing equipment.
        digitaEm(form->edtData, QStringLiteral("15/01/2026")); // no equipment, no carrier
        digitaEm(form->edtTempVeiculo, QStringLiteral("-16"));
        estado = lista->MainTable->State();
        texto1 = form->DBText1->text();
        form->B_Sair->Click();
    });
    // The database error reaches the application's exception handler once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("null value in column \"codigo_equipamento\"")))
        << errors.first().toStdString();
    // Cleared after checking; the fixture's destructor fails the test on any error left.
    errors.clear();
    EXPECT_EQ(estado, TDataSetState::dsEdit);
    // After a failed save the text is not read back, so it shows no "Variação" part.
    EXPECT_EQ(texto1, QStringLiteral("Temperatura esperada de 0 à 5 Cº")) << "not refreshed";
    EXPECT_EQ(existe(chave), 0);
    // The failed save leaves no transaction open on "Data_Base".
    EXPECT_FALSE(database->InTransaction());
}

// The automatic save's COMMIT goes out through a proxy that cuts the
// connection right after it reaches the server, or right before: the operator
// hears whether the gauging was saved, once, and what was typed stays on the
// form; "&Grava" once the host has its connection back saves it exactly once.
TEST_F(AfericaoDetalheTest, AGaugingWhoseCommitAnswerWasLostIsToldSavedOrNotAndSavedOnce)
{
    const struct {
        WireProxy::Cut cut;
        const char *told;
        int savedAtOnce;
    } cases[] = {
        {WireProxy::Cut::After, "o registro foi gravado", 1},
        {WireProxy::Cut::Before, "o registro não foi gravado", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        // A fresh folder for each case's proxy.
        QTemporaryDir dir;
        auto proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7004);
        PGconn *host = hostPeloProxy(*proxy);
        auto login = [&] { entraComoHost(host); };
        int chave = 0, salvaLogo = -1;
        QStringList ditas;
        QString temperatura;
        TDataSetState estado = TDataSetState::dsInactive;
        novo([&] {
            chave = chaveEmEdicao();
            preencheObrigatorios();
            // Armed only now, so the cut hits the COMMIT of the temperature's save and nothing
            // earlier.
            proxy->CutAt("commit", c.cut);
            digitaEm(form->edtTempVeiculo, QStringLiteral("-16"));
            ditas = messages;
            salvaLogo = existe(chave);
            estado = lista->MainTable->State();
            temperatura = form->edtTempVeiculo->text();
            // Reconnects through the proxy. The new session needs the role and company again,
            // which `login` sets.
            PQreset(host);
            login();
            // "&Grava" on the reconnected host must insert the record when the lost COMMIT did
            // not, and must not insert it twice when it did.
            form->B_Grava->Click();
        });
        EXPECT_TRUE(proxy->CutDone());
        // The operator is told exactly once whether the record was saved.
        ASSERT_EQ(ditas.size(), 1) << ditas.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ditas[0].contains(QString::fromUtf8(c.told))) << ditas[0].toStdString();
        EXPECT_EQ(salvaLogo, c.savedAtOnce);
        // The form stays in edit with the typed temperature, whichever way the cut went.
        EXPECT_EQ(estado, TDataSetState::dsEdit);
        EXPECT_EQ(temperatura, QStringLiteral("-16"));
        EXPECT_TRUE(errors.isEmpty()) << erros().toStdString();
        EXPECT_EQ(messages.size(), 1) << "\"&Grava\" says nothing: it saved";
        // Exactly one row in both cases: saved once, never twice.
        EXPECT_EQ(existe(chave), 1);
        EXPECT_EQ(coluna(chave, "temperatura_veiculo").toDouble(), -16);
        // Order matters: the list goes, then "Data_Base" goes back to the suite's connection, then
        // the proxied host connection is closed.
        delete lista; // before the connection it reads on goes
        lista = nullptr;
        db->Adopt(*database);
        PQfinish(host);
        // The next case starts with no leftover errors.
        errors.clear();
    }
}

// "&Grava" on a gauging the automatic save already inserted: its COMMIT is
// cut right after it reaches the server, or right before. The operator hears
// which, and the database holds what was typed exactly when told saved.
TEST_F(AfericaoDetalheTest, AGravaWhoseCommitAnswerWasLostIsToldAsTheDatabaseHoldsIt)
{
    const struct {
        WireProxy::Cut cut;
        const char *told;
        bool saved;
    } cases[] = {
        {WireProxy::Cut::After, "o registro foi gravado", true},
        {WireProxy::Cut::Before, "o registro não foi gravado", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        QTemporaryDir dir;
        auto proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7006);
        PGconn *host = hostPeloProxy(*proxy);
        int chave = 0;
        QStringList ditas;
        novo([&] {
            chave = chaveEmEdicao();
            preencheObrigatorios();
            digitaEm(form->edtTempVeiculo, QStringLiteral("-16"));
            digitaEm(form->edtTempTermometro, QStringLiteral("-15,5"));
            form->DBMemo1->setFocus();
            QTest::keyClicks(form->DBMemo1, QStringLiteral("porta fria"));
            proxy->CutAt("commit", c.cut);
            // The click is run through the application's Dispatch, with the button as sender.
            app->Dispatch(form->B_Grava, [this] { form->B_Grava->Click(); });
            ditas = messages;
        });
        EXPECT_TRUE(proxy->CutDone());
        ASSERT_EQ(ditas.size(), 1) << ditas.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ditas[0].contains(QString::fromUtf8(c.told))) << ditas[0].toStdString();
        // The temperature's save inserted the row before the cut, so it exists in both cases. Only
        // the values typed after it depend on the cut.
        EXPECT_EQ(existe(chave), 1);
        EXPECT_EQ(coluna(chave, "observacao") == QStringLiteral("porta fria"), c.saved);
        EXPECT_EQ(coluna(chave, "temperatura_termometro").toDouble() == -15.5, c.saved);
        delete lista; // before the connection it reads on goes
        lista = nullptr;
        db->Adopt(*database);
        PQfinish(host);
        errors.clear();
    }
}

// "&Grava" saves the gauging and closes the entry form; the connection is
// lost as the list reads its rows again, which rides with the save's COMMIT,
// so that the COMMIT's answer goes with it. The save is no failure: the user
// reads that the record was saved (it was), the list stays closed, and once
// the host has its connection back "&Novo" reads it again.
TEST_F(AfericaoDetalheTest, AConnectionLostAsTheListReadsAgainAfterASaveIsNoFailureOfTheSave)
{
    QTemporaryDir dir;
    auto proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7005);
    PGconn *host = hostPeloProxy(*proxy);
    auto login = [&] { entraComoHost(host); };
    int chave = 0;
    novo([&] {
        chave = chaveEmEdicao();
        preencheObrigatorios();
        digitaEm(form->edtTempVeiculo, QStringLiteral("-16"));
        // Cut before the statement that names the list's own text column, i.e. the list's read
        // after the save, which is sent with the save's COMMIT.
        proxy->CutAt("DESCRICAO_TEMP_RESFRIADO_TEMP", WireProxy::Cut::Before); // the list's own text
        form->B_Grava->Click();
    });
    EXPECT_TRUE(proxy->CutDone());
    EXPECT_TRUE(errors.isEmpty()) << erros().toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // The message tells that the record was saved although the reading failed; no error reaches
    // the handler.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("mas o registro foi gravado"))) << messages[0].toStdString();
    EXPECT_EQ(existe(chave), 1);
    // The list stays closed with "Altera" disabled until it can read again.
    EXPECT_FALSE(lista->MainTable->Active());
    EXPECT_FALSE(lista->B_Altera->isEnabled());

    PQreset(host);
    login();
    int outra = 0;
    // After reconnecting, "&Novo" reopens the list; the new key is above the saved one.
    novo([&] { outra = chaveEmEdicao(); });
    EXPECT_GT(outra, chave);
    EXPECT_TRUE(errors.isEmpty()) << erros().toStdString();
    EXPECT_TRUE(lista->MainTable->Active());
    delete lista; // before the connection it reads on goes
    lista = nullptr;
    db->Adopt(*database);
    PQfinish(host);
}

// A text edit takes no more characters than its column holds (the brand, 40):
// what is typed beyond them is refused as typed, not at the save.
TEST_F(AfericaoDetalheTest, ATextEditTakesNoMoreThanItsColumnHolds)
{
    const QString longa = QStringLiteral("Thermo King Precedent S-700 com unidade auxiliar");
    // The text must exceed the 40-character column for the check to mean anything.
    ASSERT_GT(longa.size(), 40);
    int chave = 0;
    QString marca;
    novo([&] {
        chave = chaveEmEdicao();
        preencheObrigatorios();
        digitaEm(form->edtTemp, longa);
        marca = form->edtTemp->text();
        form->B_Grava->Click();
    });
    // The edit itself stops at 40 characters as they are typed, and the database holds those 40.
    EXPECT_EQ(marca, longa.left(40));
    EXPECT_EQ(coluna(chave, "marca_equipamento_frio"), longa.left(40));
}

// A carrier's name is shown as stored, tags and all, never as markup.
TEST_F(AfericaoDetalheTest, NamesFromTheDatabaseAreShownAsStoredNeverAsMarkup)
{
    const QString nome = QStringLiteral("<b>Frio</b> & <i>Gelo</i> Ltda");
    // Inserted for this test only. SetUp does not remove carriers, so it stays for the rest of the
    // suite.
    ErpRows(*db).Insere(ErpRows::Transportadora{.sequencial = 77003, .razaoSocial = nome});
    QString mostrado;
    int largura = 0;
    novo([&] {
        digitaEm(form->edtTransp, QStringLiteral("77003"));
        mostrado = form->txtTransp->text();
        largura = form->txtTransp->sizeHint().width();
    });
    // A plain-text label with the same font and text gives the width the tags have when drawn as
    // characters.
    QLabel comoEscrito;
    comoEscrito.setTextFormat(Qt::PlainText);
    comoEscrito.setFont(form->txtTransp->font());
    comoEscrito.setText(nome);
    EXPECT_EQ(mostrado, nome);
    // Rich text would drop the tags and be narrower, so equal widths show the name was drawn as
    // plain text.
    EXPECT_EQ(largura, comoEscrito.sizeHint().width()) << "the tags are drawn as text";
}

// Two sessions on one gauging: while this one has it open, another saves a new
// hour-meter. This one's next save (the temperature's) would write back the
// hour-meter it read; it is refused instead, and the other's value stays.
TEST_F(AfericaoDetalheTest, AChangeAnotherSessionSavedMeanwhileIsNotOverwritten)
{
    // A second session with the role opened; the test closes it itself.
    PGconn *outra = db->Connect();
    answer = mrNo;
    altera(770001, [&] {
        // Committed at once by the other session while the form holds the old hour-meter.
        PQclear(PQexec(outra, "update veran_fro.equipamento_ctl_temperatura set odometro_horimetro = 2222 "
                              "where id_equipamento_ctl_temperatura = 770001"));
        // Leaving the temperature tries to save, which would write back the hour-meter 1500 the
        // form read.
        digitaEm(form->edtTempVeiculo, QStringLiteral("4"));
        form->B_Sair->Click();
    });
    PQfinish(outra);
    // Refused with the "changed or deleted by another user" error.
    EXPECT_EQ(errors, QStringList{QStringLiteral("O registro foi alterado ou excluído por outro usuário.")});
    errors.clear();
    EXPECT_EQ(coluna(770001, "odometro_horimetro"), QStringLiteral("2222"));
    // The refused save wrote nothing: the temperature stays 3.0 as well.
    EXPECT_EQ(coluna(770001, "temperatura_veiculo"), QStringLiteral("3.0"));
    EXPECT_FALSE(database->InTransaction());
}

// A value the field refuses ("12x" in the hour-meter) keeps the focus in the
// field until it is mended: the field after it is not left on the way (its
// exit would save the gauging again), every save asked for meanwhile says why
// it did not happen, and the mended value is what gets saved.
TEST_F(AfericaoDetalheTest, AValueTheFieldRefusesKeepsTheFocusUntilMended)
{
    const QString recusado = QStringLiteral("'12x' não é um valor numérico válido");
    int chave = 0;
    QWidget *focoAposRecusa = nullptr, *focoAposEmenda = nullptr;
    QString selecionado, horimetroNoBanco;
    int errosAposRecusa = 0;
    bool fechou = false;
    novo([&] {
        chave = chaveEmEdicao();
        preencheObrigatorios();
        // Saved on leaving, so the later failed saves are saves of an existing row.
        digitaEm(form->edtTempVeiculo, QStringLiteral("3")); // saved at once
        // "12x" is refused on leaving: one error, the focus stays and the whole text is selected
        // for typing over.
        digitaEm(form->edtHorimetro, QStringLiteral("12x"));
        focoAposRecusa = foco();
        selecionado = form->edtHorimetro->selectedText();
        errosAposRecusa = int(errors.size());
        // Ctrl+S asks for a save while the bad value stands. It is refused and told again: the
        // second of the two identical errors.
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier); // "&Grava": refused again, and told
        // Nothing of the refused text reached the database.
        horimetroNoBanco = coluna(chave, "odometro_horimetro");
        digitaEm(form->edtHorimetro, QStringLiteral("1500"));
        // After the mend, Enter moves the focus on to the vehicle temperature.
        focoAposEmenda = foco();
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        fechou = !form->isVisible();
    });
    EXPECT_EQ(errosAposRecusa, 1) << erros().toStdString();
    EXPECT_EQ(focoAposRecusa, form->edtHorimetro);
    EXPECT_EQ(selecionado, QStringLiteral("12x")) << "all of the refused text, ready to be typed over";
    EXPECT_EQ(errors, QStringList(2, recusado)) << erros().toStdString();
    errors.clear();
    EXPECT_EQ(horimetroNoBanco, QString()) << "nothing of the refused text saved";
    EXPECT_EQ(focoAposEmenda, form->edtTempVeiculo);
    // With the value mended, Ctrl+S saves and closes; the database then holds 1500.
    EXPECT_TRUE(fechou);
    EXPECT_EQ(coluna(chave, "odometro_horimetro"), QStringLiteral("1500"));
    EXPECT_EQ(coluna(chave, "temperatura_veiculo"), QStringLiteral("3.0"));
}

} // namespace
