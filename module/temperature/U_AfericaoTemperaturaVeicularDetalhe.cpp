/*
 * Edits one temperature gauging held in a list form's dataset. It builds its labels, edits and
 * lookup buttons in code, binds each one to the list's data source, and sends field exits, F3
 * presses and button clicks to checks that fill in the descriptive fields. Showing the form, or
 * leaving the vehicle temperature, compares the reading with three pairs of bounds stored on the
 * record, writes Aprovado or Reprovado into each status field and colours the verdicts. When the
 * dataset is inserting or editing, it then saves the record and reloads three deviation texts
 * through a query made at first use. Every field is reached through registro(), which prefers the
 * inherited MainTable and falls back to the list's.
 */
#include "U_AfericaoTemperaturaVeicularDetalhe.h"
#include "TApplication.h"
#include "U_Datamodule_Library.h"

#include "C_PesquisaGlobal5.h"
#include "Exception.h"
#include "Rotinas.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TDBText.h"
#include "TLabel.h"
#include "TcxDateEdit.h"
#include "TcxRadioGroup.h"
#include "TeclasDoControle.h"
#include "U_AfericaoTemperaturaVeicular.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <memory>

// The destructor clears this pointer only when it refers to the instance being destroyed.
TF_AfericaoTemperaturaVeicularDetalhe *F_AfericaoTemperaturaVeicularDetalhe = nullptr;

namespace {

// Matches the code that teclaVirtual produces for Qt::Key_F3: 112 + (Key_F3 - Key_F1) = 112 + 2 =
// 114.
constexpr int VK_F3 = 114;

// Green marks an approved verdict and red a rejected one; navy and grey are used for the key texts
// and the range texts.
const QColor kVerde(0, 128, 0);
const QColor kVermelho(255, 0, 0);
const QColor kMarinho(0, 0, 128);
const QColor kCinza(128, 128, 128);

// Equipment in use (not written off) with its owner; the carrier of the owner's
// document is optional.
const QStringList kEquipamentoEmUso = {
    QStringLiteral("select e.codigo_equipamento,"),
    QStringLiteral("       substr(veran_fro.descricao_equipamento(e.codigo_equipamento), 1, 30) descricao_veiculo"),
    QStringLiteral("  from veran_fro.equipamento e, veran_fro.proprietario p, veran_ven.transportadora t"),
    QStringLiteral(" where e.codigo_proprietario = p.codigo_proprietario"),
    QStringLiteral("   and p.cnpj_cpf = t.cgc (+)"),
    QStringLiteral("   and e.data_baixa is null"),
    QStringLiteral("   and e.codigo_equipamento = :veiculo"),
};

// pesquisa returns column 1, the code, and searches column 2, the description. Only equipment that
// has not been written off is offered, blocked or not; the situation text is derived from
// situacao_bloqueio.
const QString kPesquisaEquipamento = QStringLiteral(
    "select /*PRG#9113*/ e.codigo_equipamento \"Código\",\n"
    "       substr(veran_fro.descricao_equipamento(e.codigo_equipamento), 1, 30) \"Descrição\",\n"
    "       e.numero_placa \"Placa\",\n"
    "       case when e.situacao_bloqueio = 'D' then 'Desbloqueado' else 'Bloqueado' end \"Situação\"\n"
    "  from veran_fro.equipamento e\n"
    " where e.data_baixa is null\n"
    " order by e.codigo_equipamento");

// Only active employees are offered, ordered by name; the code column is what gets stored.
const QString kPesquisaMotorista = QStringLiteral("select FUN.CODIGO_FUNCIONARIO \"Código\", FUN.NOME \"Nome\"\n"
                                                  "  from VERAN_RH.V_FUNCIONARIO_ATIVO FUN\n"
                                                  " order by NOME");

// Lists every carrier by corporate name; its sequential number is what gets stored in
// SEQUENCIAL_TRANSPORTADORA.
const QString kPesquisaTransportadora = QStringLiteral(
    "select T.SEQUENCIAL_TRANSPORTADORA \"Código\", T.RAZAO_SOCIAL \"Razão Social\", T.CGC \"CNPJ\"\n"
    "  from VERAN_VEN.TRANSPORTADORA T\n"
    " order by T.RAZAO_SOCIAL");

// Every lookup of this form: result column 1, search column 2, "Contendo".
QVariant pesquisa(const QString &sql) { return F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString()); }

// Treats an invalid QVariant and a valid but null one the same way, as no value.
bool nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Both bounds count as inside, in either order; a missing value fails.
bool naFaixa(TField *temperatura, TField *ini, TField *fim)
{
    // A null reading or a null bound makes the range fail, so AvaliaTemperatura writes Reprovado
    // for it.
    if (temperatura->IsNull() || ini->IsNull() || fim->IsNull())
        return false;
    const double t = temperatura->AsFloat(), a = ini->AsFloat(), b = fim->AsFloat();
    // Example with bounds -18 and -12, stored in either order: -15 passes, -12 passes because
    // bounds are inclusive, and -11 fails.
    return (a <= t && t <= b) || (b <= t && t <= a);
}

// Qt's function keys as the platform's virtual key codes (F1 = 112).
int teclaVirtual(int teclaQt)
{
    // Relies on Qt's F1 to F24 codes being consecutive. Key_F5 becomes 116, while letters and
    // other keys keep their Qt codes.
    if (teclaQt >= Qt::Key_F1 && teclaQt <= Qt::Key_F24)
        return 112 + (teclaQt - Qt::Key_F1);
    return teclaQt;
}

// The palette is copied, one role is changed, and the copy is set back, so every other role keeps
// its value.
void pinta(QWidget *w, QPalette::ColorRole papel, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(papel, cor);
    w->setPalette(p);
}

void negrito(QWidget *w, const QColor &cor)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    pinta(w, QPalette::WindowText, cor);
}

} // namespace

TF_AfericaoTemperaturaVeicularDetalhe::TF_AfericaoTemperaturaVeicularDetalhe(QObject *owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_AfericaoTemperaturaVeicularDetalhe"));
    SetCaption(QStringLiteral("Aferição Temperatura Veicular - Detalhe"));
    setFixedSize(800, 582);
    // qobject_cast yields null when the owner is null or not the list form; the module-wide list
    // form is then used.
    lista_ = qobject_cast<TF_AfericaoTemperaturaVeicular *>(owner);
    if (!lista_)
        lista_ = F_AfericaoTemperaturaVeicular;
    // Controls must exist before ligaEventos and ligaDados run, because both dereference the
    // control pointers. Without any list form the controls stay unbound.
    criaControles();
    ligaEventos();
    if (lista_)
        ligaDados(lista_->DS_MainTable);
    FirstTabField = edtData;
    // The inherited tool bar follows the module's language; this form's own captions stay in Portuguese.
    if (DataModule_Library)
        Translate(DataModule_Library->siLangDispatcher_Main);
}

TF_AfericaoTemperaturaVeicularDetalhe::~TF_AfericaoTemperaturaVeicularDetalhe()
{
    // Leaves the global untouched when it points at a different instance.
    if (F_AfericaoTemperaturaVeicularDetalhe == this)
        F_AfericaoTemperaturaVeicularDetalhe = nullptr;
}

TF_AfericaoTemperaturaVeicular *TF_AfericaoTemperaturaVeicularDetalhe::Lista() const { return lista_; }

// ---------------------------------------------------------------- layout

void TF_AfericaoTemperaturaVeicularDetalhe::criaControles()
{
    QWidget *area = ClientArea();
    // Texts and labels are moved down 3 pixels so a 16-pixel line sits centred on a 21-pixel edit
    // in the same row: (21 - 16) / 2 ≈ 3.
    auto rotulo = [](QWidget *pai, const char *nome, const char *texto, int x, int y, int w = 130) {
        auto *l = new TLabel(QString::fromUtf8(texto), pai);
        l->setObjectName(QLatin1String(nome));
        l->setGeometry(x, y + 3, w, 16);
        return l;
    };
    auto texto = [](QWidget *pai, const char *nome, int x, int y, int w) {
        auto *t = new TDBText(pai);
        t->setObjectName(QLatin1String(nome));
        t->setGeometry(x, y + 3, w, 16);
        return t;
    };
    auto edicao = [](QWidget *pai, const char *nome, int x, int y, int w) {
        auto *e = new TDBEdit(pai);
        e->setObjectName(QLatin1String(nome));
        e->setGeometry(x, y, w, 21);
        return e;
    };
    // Captures this only for StandardIcon, which is the fallback used when the icon theme has no
    // "edit-find".
    auto lupa = [this](QWidget *pai, const char *nome, int x, int y) {
        auto *b = new TSpeedButton(pai);
        b->setObjectName(QLatin1String(nome));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(21, 21);
        b->move(x, y);
        b->SetGlyph(
            QIcon::fromTheme(QStringLiteral("edit-find"), StandardIcon(this, QStyle::SP_FileDialogContentsView)));
        b->SetHint(QStringLiteral("Pesquisar (F3)"));
        return b;
    };
    // A row's pieces hang off xc. The 97-wide code edit spans 150 to 247, the 21-pixel lookup
    // button starts at xc + 99 = 249, and the description starts at xc + 126 = 276.
    const int xc = 150; // the column of the controls

    Label1 = rotulo(area, "Label1", "Empresa", 16, 12);
    txtEmpresa = texto(area, "txtEmpresa", xc, 12, 60);
    negrito(txtEmpresa, kMarinho);
    Label2 = rotulo(area, "Label2", "Código", 230, 12, 50);
    txtCodigo = texto(area, "txtCodigo", 285, 12, 100);
    negrito(txtCodigo, kMarinho);
    Label3 = rotulo(area, "Label3", "Data", 420, 12, 40);
    edtData = new TcxDBDateEdit(area);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setGeometry(465, 12, 110, 21);

    Label4 = rotulo(area, "Label4", "Equipamento", 16, 42);
    edtEquipamento = edicao(area, "edtEquipamento", xc, 42, 97);
    btnVeiculo = lupa(area, "btnVeiculo", xc + 99, 42);
    txtEquipamento = texto(area, "txtEquipamento", xc + 126, 42, 500);

    Label18 = rotulo(area, "Label18", "Motorista", 16, 72);
    edtMotorista = edicao(area, "edtMotorista", xc, 72, 97);
    btnMotorista = lupa(area, "btnMotorista", xc + 99, 72);
    edtNomeMotorista = edicao(area, "edtNomeMotorista", xc + 126, 72, 381);

    Label5 = rotulo(area, "Label5", "Transportadora", 16, 102);
    edtTransp = edicao(area, "edtTransp", xc, 102, 97);
    btnTransportadora = lupa(area, "btnTransportadora", xc + 99, 102);
    txtTransp = texto(area, "txtTransp", xc + 126, 102, 500);

    Label6 = rotulo(area, "Label6", "Tipo", 16, 132);
    cxDBRadioGroup1 = new TcxDBRadioGroup(area);
    cxDBRadioGroup1->setObjectName(QStringLiteral("cxDBRadioGroup1"));
    // Each caption is paired with the number beside it; the numbers are not in screen order (Truk
    // 2, Carreta 1, Outros 3).
    cxDBRadioGroup1->SetColumns(3);
    cxDBRadioGroup1->SetItems(
        {{QStringLiteral("Truk"), 2}, {QStringLiteral("Carreta"), 1}, {QStringLiteral("Outros"), 3}});
    cxDBRadioGroup1->setGeometry(xc, 128, 300, 28);

    Label7 = rotulo(area, "Label7", "Marca do Equipamento", 16, 162);
    edtTemp = edicao(area, "edtTemp", xc, 162, 273);
    Label8 = rotulo(area, "Label8", "Horímetro", 16, 192);
    edtHorimetro = edicao(area, "edtHorimetro", xc, 192, 97);

    Label9 = rotulo(area, "Label9", "Temperatura Veículo", 16, 222);
    edtTempVeiculo = edicao(area, "edtTempVeiculo", xc, 222, 97);
    lblUnidadeVeiculo = rotulo(area, "lblUnidadeVeiculo", "Cº", xc + 101, 222, 20);
    Label10 = rotulo(area, "Label10", "Temperatura Termômetro", 300, 222, 150);
    edtTempTermometro = edicao(area, "edtTempTermometro", 455, 222, 97);
    lblUnidadeTermometro = rotulo(area, "lblUnidadeTermometro", "Cº", 556, 222, 20);

    GroupBox1 = new QGroupBox(QStringLiteral("Resultado"), area);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 254, 768, 274);
    // Each entry creates one result row and writes the new widgets back into the member pointers
    // through their addresses.
    const struct {
        TLabel **rotulo;
        const char *nomeRotulo, *legenda;
        TDBText **veredito;
        const char *nomeVeredito;
        TDBText **faixa;
        const char *nomeFaixa;
    } linhas[] = {
        {&Label11, "Label11", "Resfriado Mercado Interno", &txtResfriadoMI, "txtResfriadoMI", &DBText1, "DBText1"},
        {&Label12, "Label12", "Congelado Mercado Interno", &txtCongeladoMI, "txtCongeladoMI", &DBText2, "DBText2"},
        {&Label13, "Label13", "Congelado Mercado Externo", &txtCongeladoME, "txtCongeladoME", &DBText3, "DBText3"},
    };
    // The three rows take 26 pixels each, so y leaves the loop at 24 + 3 × 26 = 102 and the notes
    // label sits at 106.
    int y = 24;
    for (const auto &l : linhas) {
        *l.rotulo = rotulo(GroupBox1, l.nomeRotulo, l.legenda, 12, y, 170);
        *l.veredito = texto(GroupBox1, l.nomeVeredito, 185, y, 91);
        // Verdicts start green; AvaliaTemperatura repaints each one green or red.
        negrito(*l.veredito, kVerde);
        *l.faixa = texto(GroupBox1, l.nomeFaixa, 285, y, 470);
        negrito(*l.faixa, kCinza);
        y += 26;
    }
    Label14 = rotulo(GroupBox1, "Label14", "Observações", 12, y + 4);
    DBMemo1 = new TDBMemo(GroupBox1);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // The memo's top is y + 24 = 126 and its height is 274 - 126 - 10 = 138, which leaves 10
    // pixels above the group box's bottom edge.
    DBMemo1->setGeometry(12, y + 24, 744, 274 - (y + 24) - 10);

    // The tab order of the data controls; the texts take no focus.
    QWidget *ordem[] = {edtData,
                        edtEquipamento,
                        edtMotorista,
                        edtNomeMotorista,
                        edtTransp,
                        cxDBRadioGroup1->Buttons(0),
                        cxDBRadioGroup1->Buttons(1),
                        cxDBRadioGroup1->Buttons(2),
                        edtTemp,
                        edtHorimetro,
                        edtTempVeiculo,
                        edtTempTermometro,
                        DBMemo1};
    // Starting at 1 links each widget to the one before it: 13 widgets give 12 setTabOrder calls.
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TF_AfericaoTemperaturaVeicularDetalhe::ligaDados(TDataSource *fonte)
{
    // The names are columns of the list's dataset. The status and description fields shown by the
    // texts are also written by AvaliaTemperatura, recarregaDescricoes and the exit checks.
    const struct {
        TDBEdit *edit;
        const char *campo;
    } edicoes[] = {
        {edtEquipamento, "CODIGO_EQUIPAMENTO"},  {edtMotorista, "CODIGO_MOTORISTA"},
        {edtNomeMotorista, "NOME_MOTORISTA"},    {edtTransp, "SEQUENCIAL_TRANSPORTADORA"},
        {edtTemp, "MARCA_EQUIPAMENTO_FRIO"},     {edtHorimetro, "ODOMETRO_HORIMETRO"},
        {edtTempVeiculo, "TEMPERATURA_VEICULO"}, {edtTempTermometro, "TEMPERATURA_TERMOMETRO"},
    };
    for (const auto &e : edicoes) {
        e.edit->SetDataField(QLatin1String(e.campo));
        e.edit->SetDataSource(fonte);
    }
    const struct {
        TDBText *texto;
        const char *campo;
    } textos[] = {
        {txtEmpresa, "CODIGO_EMPRESA"},
        {txtCodigo, "ID_EQUIPAMENTO_CTL_TEMPERATURA"},
        {txtEquipamento, "DESCRICAO_EQUIPAMENTO"},
        {txtTransp, "RAZAO_TRANSPORTADORA"},
        {txtResfriadoMI, "STATUS_RESFRIADO"},
        {txtCongeladoMI, "STATUS_CONGELADO_MI"},
        {txtCongeladoME, "STATUS_CONGELADO_ME"},
        {DBText1, "descricao_temp_resfriado"},
        {DBText2, "DESCRICAO_TEMP_CONGELADO_MI"},
        {DBText3, "DESCRICAO_TEMP_CONGELADO_ME"},
    };
    for (const auto &t : textos) {
        t.texto->SetDataField(QLatin1String(t.campo));
        t.texto->SetDataSource(fonte);
    }
    edtData->SetDataField(QStringLiteral("DATA_CONFERENCIA"));
    edtData->SetDataSource(fonte);
    cxDBRadioGroup1->SetDataField(QStringLiteral("TIPO_EQUIPAMENTO"));
    cxDBRadioGroup1->SetDataSource(fonte);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));
    DBMemo1->SetDataSource(fonte);
}

void TF_AfericaoTemperaturaVeicularDetalhe::ligaEventos()
{
    // Focus lost to another window (a message box, a lookup, another program)
    // or to a pop-up is no leaving of the field: its check must not run then.
    auto *motivo = new TObservaEventos(this, [this](QObject *, QEvent *e) {
        // Stores the reason of the latest FocusOut on a watched edit, so the OnExit wrapper can
        // tell why focus left.
        if (e->type() == QEvent::FocusOut)
            motivoSaida_ = static_cast<QFocusEvent *>(e)->reason();
    });
    using Handler = void (TF_AfericaoTemperaturaVeicularDetalhe::*)(QObject *);
    // Only these four edits get the wrapper. An exit caused by window activation or a pop-up
    // returns without running the check.
    auto saida = [this, motivo](TDBEdit *edit, Handler h) {
        motivo->Observa(edit);
        edit->OnExit = [this, h](QObject *s) {
            if (motivoSaida_ == Qt::ActiveWindowFocusReason || motivoSaida_ == Qt::PopupFocusReason)
                return;
            (this->*h)(s);
        };
    };
    saida(edtEquipamento, &TF_AfericaoTemperaturaVeicularDetalhe::edtEquipamentoExit);
    saida(edtMotorista, &TF_AfericaoTemperaturaVeicularDetalhe::edtMotoristaExit);
    saida(edtTransp, &TF_AfericaoTemperaturaVeicularDetalhe::edtTranspExit);
    saida(edtTempVeiculo, &TF_AfericaoTemperaturaVeicularDetalhe::edtTempVeiculoExit);

    using KeyHandler = void (TF_AfericaoTemperaturaVeicularDetalhe::*)(QObject *, int &);
    // The handler works on a virtual-key copy of the key. Setting that copy to 0 also zeroes the
    // Qt key, so the key is swallowed; the handlers shown here leave it unchanged.
    auto tecla = [this](TDBEdit *edit, KeyHandler h) {
        new TTeclaAbaixo(edit, [this, edit, h](int &key) {
            int vk = teclaVirtual(key);
            (this->*h)(edit, vk);
            if (vk == 0)
                key = 0;
        });
    };
    tecla(edtEquipamento, &TF_AfericaoTemperaturaVeicularDetalhe::edtEquipamentoKeyDown);
    tecla(edtMotorista, &TF_AfericaoTemperaturaVeicularDetalhe::edtMotoristaKeyDown);
    tecla(edtTransp, &TF_AfericaoTemperaturaVeicularDetalhe::edtTranspKeyDown);

    btnVeiculo->OnClick = [this](QObject *s) { btnVeiculoClick(s); };
    btnMotorista->OnClick = [this](QObject *s) { btnMotoristaClick(s); };
    btnTransportadora->OnClick = [this](QObject *s) { btnTransportadoraClick(s); };
}

// ---------------------------------------------------------------- record access

TQuery *TF_AfericaoTemperaturaVeicularDetalhe::registro() const
{
    // Null only when neither this form nor any list form has a dataset; campo turns that case into
    // an exception.
    if (MainTable)
        return MainTable;
    return lista_ ? lista_->MainTable : nullptr;
}

TField *TF_AfericaoTemperaturaVeicularDetalhe::campo(const QString &nome) const
{
    TQuery *q = registro();
    if (!q)
        throw Exception(QStringLiteral("Nenhuma aferição em edição"));
    return q->FieldByName(nome);
}

void TF_AfericaoTemperaturaVeicularDetalhe::atribui(const QString &nome, const QVariant &valor)
{
    campo(nome)->SetValue(valor);
}

void TF_AfericaoTemperaturaVeicularDetalhe::nomeMotoristaEditavel(bool editavel)
{
    edtNomeMotorista->SetReadOnly(!editavel);
    // A read-only name takes the application's Button colour as its background, so it looks
    // different from the editable Base background.
    pinta(edtNomeMotorista, QPalette::Base,
          QApplication::palette().color(editavel ? QPalette::Base : QPalette::Button));
}

// ---------------------------------------------------------------- show and evaluation

void TF_AfericaoTemperaturaVeicularDetalhe::FormShow(QObject *Sender)
{
    // The inherited show runs first. The driver check then sets the name edit's read-only state
    // for the record on screen, and the evaluation follows.
    TF_DetailGrid5::FormShow(Sender);
    edtMotoristaExit(edtMotorista);
    AvaliaTemperatura();
}

void TF_AfericaoTemperaturaVeicularDetalhe::edtTempVeiculoExit(QObject *) { AvaliaTemperatura(); }

void TF_AfericaoTemperaturaVeicularDetalhe::AvaliaTemperatura()
{
    TQuery *q = registro();
    TField *temperatura = campo(QStringLiteral("TEMPERATURA_VEICULO"));
    TDBText *vereditos[] = {txtResfriadoMI, txtCongeladoMI, txtCongeladoME};
    // With no vehicle reading, all three verdicts are hidden and nothing is saved.
    if (temperatura->IsNull()) {
        for (TDBText *t : vereditos)
            t->setVisible(false);
        return;
    }
    const struct {
        TDBText *texto;
        const char *status, *ini, *fim;
    } faixas[] = {
        {txtResfriadoMI, "status_resfriado", "temperatura_resfriado_ini", "temperatura_resfriado_fim"},
        {txtCongeladoMI, "status_congelado_mi", "temperatura_congelado_mi_ini", "temperatura_congelado_mi_fim"},
        {txtCongeladoME, "status_congelado_me", "temperatura_congelado_me_ini", "temperatura_congelado_me_fim"},
    };
    // Example: a reading of -15 with chilled bounds 0 and 7 gives Reprovado in red, while frozen
    // bounds -18 and -12 give Aprovado in green.
    for (const auto &f : faixas) {
        f.texto->setVisible(true);
        const bool aprovado = naFaixa(temperatura, campo(QLatin1String(f.ini)), campo(QLatin1String(f.fim)));
        atribui(QLatin1String(f.status), aprovado ? QStringLiteral("Aprovado") : QStringLiteral("Reprovado"));
        pinta(f.texto, QPalette::WindowText, aprovado ? kVerde : kVermelho);
    }

    // A dataset in any other state, or in edit mode while NO_Update is set, is only coloured and
    // never saved.
    const bool inserindo = q->State() == TDataSetState::dsInsert;
    const bool alterando = q->State() == TDataSetState::dsEdit && !NO_Update;
    if (!inserindo && !alterando)
        return;
    if (!MainTable)
        return; // shown without an entry method: nothing was handed over to save
    // The key is read before the save and passed on both to the list and to the reload.
    const double chave = campo(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat();
    // The texts are read in the save's own round trip, and used once it is in.
    if (lista_)
        lista_->LeUmaAfericaoAdiante(descricoes(), chave);
    // Grava and Altera run in this order once the list has been given the query and key.
    Grava();
    Altera();
    // Saved, as found out after the connection was lost with the answer: the
    // texts wait for the next save rather than report the lost connection again.
    if (!q->Database()->ConnectionLost())
        recarregaDescricoes(chave);
}

// The deviation texts come from the database: the list's own query, narrowed to
// the saved record. The query is kept, so each save only binds and reads.
void TF_AfericaoTemperaturaVeicularDetalhe::recarregaDescricoes(double chave)
{
    // Without a list form the deviation texts are not reloaded.
    if (!lista_)
        return;
    lista_->AbreUmaAfericao(descricoes(), chave);
    // When the query finds no row, the three text fields keep their old values, but the query is
    // still closed.
    if (!descricoes_->IsEmpty())
        for (const char *nome :
             {"descricao_temp_resfriado", "DESCRICAO_TEMP_CONGELADO_MI", "DESCRICAO_TEMP_CONGELADO_ME"})
            atribui(QLatin1String(nome), descricoes_->FieldByName(QLatin1String(nome))->Value());
    // Closing leaves the kept query ready for the next save to bind and reopen.
    descricoes_->Close();
}

TQuery *TF_AfericaoTemperaturaVeicularDetalhe::descricoes()
{
    // Made at the first call, with its database name set once; the unique_ptr frees it with the
    // form.
    if (!descricoes_) {
        descricoes_ = std::make_unique<TQuery>();
        descricoes_->DatabaseName = QStringLiteral("Data_Base");
    }
    return descricoes_.get();
}

// ---------------------------------------------------------------- code checks

void TF_AfericaoTemperaturaVeicularDetalhe::edtEquipamentoExit(QObject *)
{
    TField *codigo = campo(QStringLiteral("CODIGO_EQUIPAMENTO"));
    // A code of 0 or less clears the description and skips the lookup.
    if (codigo->AsFloat() <= 0) {
        atribui(QStringLiteral("DESCRICAO_EQUIPAMENTO"), QVariant());
        return;
    }
    // A new query is built on every exit and freed when the method returns.
    auto consulta = std::make_unique<TQuery>();
    consulta->DatabaseName = QStringLiteral("Data_Base");
    consulta->SQL().Assign(kEquipamentoEmUso);
    consulta->ParamByName(QStringLiteral("veiculo")).SetAsString(codigo->AsString());
    consulta->Open();
    // A code that is not registered, or whose equipment was written off, shows the message, puts
    // focus back on the edit and calls Abort.
    if (consulta->IsEmpty()) {
        Application()->MessageDlg(QStringLiteral("ATENÇÃO: Equipamento não cadastrado ou já baixado!"),
                                  MB_OK | MB_ICONINFORMATION);
        edtEquipamento->setFocus();
        Abort();
    }
    atribui(QStringLiteral("descricao_equipamento"),
            consulta->FieldByName(QStringLiteral("descricao_veiculo"))->Value());
}

void TF_AfericaoTemperaturaVeicularDetalhe::edtMotoristaExit(QObject *)
{
    TField *codigo = campo(QStringLiteral("CODIGO_MOTORISTA"));
    // A null code means the driver is not an employee, so the name is left for free typing.
    if (codigo->IsNull()) {
        nomeMotoristaEditavel(true); // not an employee: the name is typed
        return;
    }
    const QVariant nome = BuscaValor(QStringLiteral("VERAN_RH.V_FUNCIONARIO_ATIVO"), QStringLiteral("NOME"),
                                     QStringLiteral("CODIGO_FUNCIONARIO"), QString(), codigo->AsFloat());
    // An unknown code clears both the code and the name and makes the name editable before the
    // message is shown.
    if (nulo(nome)) {
        codigo->Clear();
        atribui(QStringLiteral("NOME_MOTORISTA"), QString());
        nomeMotoristaEditavel(true);
        Application()->MessageDlg(QStringLiteral("ATENÇÃO: Funcionário não cadastrado, por favor verifique!"),
                                  MB_OK | MB_ICONINFORMATION);
        edtMotorista->setFocus();
        Abort();
    }
    // A found name is trimmed and the name edit is locked, so the name stays tied to the code.
    atribui(QStringLiteral("NOME_MOTORISTA"), nome.toString().trimmed());
    nomeMotoristaEditavel(false);
}

void TF_AfericaoTemperaturaVeicularDetalhe::edtTranspExit(QObject *)
{
    TField *codigo = campo(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    // Only exactly 0 clears the name, whereas the equipment check also clears on negative codes.
    if (codigo->AsFloat() == 0) {
        atribui(QStringLiteral("RAZAO_TRANSPORTADORA"), QVariant());
        return;
    }
    const QVariant razao = BuscaValor(QStringLiteral("VERAN_VEN.TRANSPORTADORA"), QStringLiteral("RAZAO_SOCIAL"),
                                      QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), codigo->AsFloat());
    // Unlike the driver check, an unknown carrier code is kept in the field.
    if (nulo(razao)) {
        Application()->MessageDlg(QStringLiteral("ATENÇÃO: Transportadora não cadastrada, por favor verifique!"),
                                  MB_OK | MB_ICONINFORMATION);
        edtTransp->setFocus();
        Abort();
    }
    atribui(QStringLiteral("RAZAO_TRANSPORTADORA"), razao.toString());
}

// ---------------------------------------------------------------- lookups

void TF_AfericaoTemperaturaVeicularDetalhe::btnVeiculoClick(QObject *)
{
    if (!btnVeiculo->isEnabled())
        return;
    // Focus moves to the edit before the lookup opens, so the edit holds focus when the lookup
    // closes.
    edtEquipamento->setFocus();
    const QVariant codigo = pesquisa(kPesquisaEquipamento);
    // A cancelled lookup changes nothing.
    if (nulo(codigo))
        return;
    atribui(QStringLiteral("CODIGO_EQUIPAMENTO"), codigo);
    edtEquipamento->DataLink()->Reset(); // the picked code replaces whatever was being typed
    // The check is called directly, so the picked code is verified without the user leaving the
    // edit.
    edtEquipamentoExit(edtEquipamento);
}

void TF_AfericaoTemperaturaVeicularDetalhe::btnMotoristaClick(QObject *)
{
    // This lookup does not check its button's state, and it moves focus only after the lookup
    // closes, and only to an edit that is enabled and visible.
    const QVariant codigo = pesquisa(kPesquisaMotorista);
    if (edtMotorista->isEnabled() && edtMotorista->isVisible())
        edtMotorista->setFocus();
    if (nulo(codigo))
        return;
    // The chosen code is stored as a double.
    atribui(QStringLiteral("CODIGO_MOTORISTA"), codigo.toDouble());
    edtMotorista->DataLink()->Reset();
    edtMotoristaExit(edtMotorista);
}

void TF_AfericaoTemperaturaVeicularDetalhe::btnTransportadoraClick(QObject *)
{
    if (!btnTransportadora->isEnabled())
        return;
    edtTransp->setFocus();
    const QVariant codigo = pesquisa(kPesquisaTransportadora);
    if (nulo(codigo))
        return;
    // The picked code is stored, the typed text is dropped, and the carrier check runs at once.
    atribui(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), codigo);
    edtTransp->DataLink()->Reset();
    edtTranspExit(edtTransp);
}

// F3 looks the field up, whatever Shift, Ctrl or Alt are held. A click from code
// reaches the handler even while the button is disabled: the handler decides.
void TF_AfericaoTemperaturaVeicularDetalhe::edtEquipamentoKeyDown(QObject *, int &Key)
{
    if (Key == VK_F3)
        ClicaBotao(btnVeiculo);
}

void TF_AfericaoTemperaturaVeicularDetalhe::edtMotoristaKeyDown(QObject *, int &Key)
{
    if (Key == VK_F3)
        ClicaBotao(btnMotorista);
}

// Kept: the carrier's F3 calls the handler itself where the other two fields
// click their buttons, as the original form does; the handler's own check of
// its disabled button is what keeps the read-only pass out of this lookup.
void TF_AfericaoTemperaturaVeicularDetalhe::edtTranspKeyDown(QObject *, int &Key)
{
    if (Key == VK_F3)
        btnTransportadoraClick(btnTransportadora);
}
