#include "U_AfericaoTemperaturaVeicular.h"

#include "DerivaTermometro.h"
#include "HistoricoEquipamento.h"
#include "RelatorioHistorico.h"
#include "ScopeExit.h"

#include "ConsultasAfericao.h"
#include "EDatabaseError.h"
#include "C_PesquisaGlobal5.h"
#include "Exception.h"
#include "PlacaComoGravada.h"
#include "RelatorioAfericao.h"
#include "Rotinas.h"
#include "TApplication.h"
#include "TDBLookupComboBox.h"
#include "TEdit.h"
#include "TImageList.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRpReport.h"
#include "TcxEditProperties.h"
#include "TcxGrid.h"
#include "TcxGridColumn.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxRadioGroup.h"
#include "TcxStyleRepository.h"
#include "U_AfericaoTemperaturaVeicularDetalhe.h"
#include "U_Datamodule_Library.h"
#include "U_Preview.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

TF_AfericaoTemperaturaVeicular *F_AfericaoTemperaturaVeicular = nullptr;

namespace {

// The report preview, modal; the module-wide reference lives while it shows.
void mostraNaPrevia(QObject *dono, TRpReport *relatorio)
{
    F_Preview = new TF_Preview(dono);
    struct Libera {
        ~Libera()
        {
            delete F_Preview;
            F_Preview = nullptr;
        }
    } libera;
    F_Preview->Execute(relatorio);
}

// The status icons: a warning triangle in red or yellow, a green tick.
QImage triangulo(const QColor &cor)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 1);
    path.lineTo(15, 14.5);
    path.lineTo(1, 14.5);
    path.closeSubpath();
    p.fillPath(path, cor);
    p.setPen(QPen(cor.darker(160), 1));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.5));
    return image;
}

QImage visto()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 150, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return image;
}

// The form's own copy of the shared grid styles, each style numbered one higher.
void copiaEstilos(TcxStyleRepository *destino)
{
    if (!DataModule_Library)
        return;
    const TcxStyleRepository *origem = DataModule_Library->Main_StyleRepository;
    static const QRegularExpression numero(QStringLiteral("^(cxStyle)(\\d+)$"));
    auto renumera = [](const QString &nome) {
        const auto m = numero.match(nome);
        return m.hasMatch() ? m.captured(1) + QString::number(m.captured(2).toInt() + 1) : nome;
    };
    for (auto it = origem->Styles.cbegin(); it != origem->Styles.cend(); ++it)
        destino->Styles[renumera(it.key())] = it.value();
    for (auto it = origem->StyleSheets.cbegin(); it != origem->StyleSheets.cend(); ++it) {
        TcxStyleSheet sheet = it.value();
        for (auto s = sheet.Styles.begin(); s != sheet.Styles.end(); ++s)
            s.value() = renumera(s.value());
        destino->StyleSheets[it.key()] = sheet;
    }
}

} // namespace

TF_AfericaoTemperaturaVeicular::TF_AfericaoTemperaturaVeicular(QObject *owner)
    : TF_EntryGrid5(owner),
      pnlTemp(new TPanel(ClientArea())),
      lblEmpresa(new TLabel(QStringLiteral("Empresa"), pnlTemp)),
      cbEmpresas(new TDBLookupComboBox(pnlTemp)),
      Label5(new TLabel(QStringLiteral("Placa"), pnlTemp)),
      edtPlaca(new TEdit(pnlTemp)),
      btnVeiculo(new TSpeedButton(pnlTemp)),
      // Kept: "<Todos>" until the plate box is first left, then "< Todas >"
      // (edtPlacaExit), as the original screen shows them.
      lblPlaca(new TLabel(QStringLiteral("<Todos>"), pnlTemp)),
      Label1(new TLabel(QStringLiteral("Aferições"), pnlTemp)),
      rdgAfericoes(new TcxRadioGroup(pnlTemp)),
      cxGrid1(new TcxGrid(ClientArea())),
      grdPrincipal(new TcxGridDBBandedTableView(cxGrid1)),
      imgList(new TImageList(16, 16, this)),
      Main_StyleRepository(new TcxStyleRepository(this)),
      Q_Empresa(new TQuery(this)),
      DS_Empresa(new TDataSource(this)),
      Q_Parametros(new TQuery(this)),
      Q_Relatorio(new TQuery(this)),
      dsRelatorio(new TDataSource(this)),
      PPL_Relatorio(nullptr),
      ppRelatorio(nullptr)
{
    setObjectName(QStringLiteral("F_AfericaoTemperaturaVeicular"));
    SetCaption(QStringLiteral("Aferição Temperatura Veicular"));
    resize(1206, 581);

    // Search panel
    auto *client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    pnlTemp->setObjectName(QStringLiteral("pnlTemp"));
    pnlTemp->Align = TAlign::alTop;
    pnlTemp->SetBevel(false);
    pnlTemp->setFixedHeight(109);
    client->addWidget(pnlTemp);
    client->addWidget(cxGrid1, 1);

    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblEmpresa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblEmpresa->setGeometry(8, 12, 60, 21);
    cbEmpresas->setObjectName(QStringLiteral("cbEmpresas"));
    cbEmpresas->setGeometry(74, 12, 334, 21);
    cbEmpresas->KeyField = QStringLiteral("CODIGO_EMPRESA");
    cbEmpresas->ListField = QStringLiteral("RAZAO_SOCIAL");

    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5->setGeometry(8, 44, 60, 21);
    edtPlaca->setObjectName(QStringLiteral("edtPlaca"));
    edtPlaca->setGeometry(74, 44, 77, 21);
    edtPlaca->OnExit = [this](QObject *s) { edtPlacaExit(s); };
    btnVeiculo->setObjectName(QStringLiteral("btnVeiculo"));
    btnVeiculo->setGeometry(153, 44, 21, 21);
    btnVeiculo->setAutoRaise(true);
    btnVeiculo->SetGlyph(StandardIcon(this, QStyle::SP_FileDialogContentsView));
    btnVeiculo->setFocusPolicy(Qt::NoFocus);
    btnVeiculo->OnClick = [this](QObject *s) { btnVeiculoClick(s); };
    lblPlaca->setObjectName(QStringLiteral("lblPlaca"));
    lblPlaca->setGeometry(200, 44, 300, 21);
    QFont negrito = lblPlaca->font();
    negrito.setBold(true);
    lblPlaca->setFont(negrito);
    QPalette azul = lblPlaca->palette();
    azul.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblPlaca->setPalette(azul);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(8, 76, 60, 21);
    rdgAfericoes->setObjectName(QStringLiteral("rdgAfericoes"));
    rdgAfericoes->SetColumns(2);
    rdgAfericoes->AddItem(QStringLiteral("Todas"));
    rdgAfericoes->AddItem(QStringLiteral("Última por Placa (Equipamento)"));
    rdgAfericoes->SetItemIndex(1);
    rdgAfericoes->SetBorder(false);
    rdgAfericoes->SetTransparent(true);
    rdgAfericoes->setGeometry(70, 72, 420, 29);
    rdgAfericoes->OnClick = [this](QObject *s) { rdgAfericoesClick(s); };
    cbEmpresas->OnClick = [this](QObject *s) { cbEmpresasClick(s); };
    // The group itself takes no focus, so the order runs through its buttons.
    QWidget::setTabOrder(cbEmpresas, rdgAfericoes->Buttons(0));
    QWidget::setTabOrder(rdgAfericoes->Buttons(0), rdgAfericoes->Buttons(1));
    QWidget::setTabOrder(rdgAfericoes->Buttons(1), edtPlaca);

    // Companies and ranges
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->DatabaseName = QStringLiteral("Data_Base");
    Q_Empresa->SQL().Assign(ConsultaEmpresas());
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    DS_Empresa->SetDataSet(Q_Empresa);
    DS_Empresa->AutoEdit = false;
    cbEmpresas->SetListSource(DS_Empresa);
    Q_Parametros->setObjectName(QStringLiteral("Q_Parametros"));
    Q_Parametros->DatabaseName = QStringLiteral("Data_Base");
    Q_Parametros->SQL().Assign(ConsultaParametros());

    // The list and its write-back statements
    MainTable->SQL().Assign(ConsultaAfericoes());
    MainTable->AfterInsert = [this](TDataSet *d) { MainTableAfterInsert(d); };
    UPD_MainTable->InsertSQL.Assign(InsereAfericao());
    UPD_MainTable->ModifySQL.Assign(AlteraAfericao());
    UPD_MainTable->DeleteSQL.Assign(ExcluiAfericao());

    imgList->setObjectName(QStringLiteral("imgList"));
    imgList->Add(triangulo(QColor(220, 30, 30)));
    imgList->Add(triangulo(QColor(250, 210, 0)));
    imgList->Add(visto());

    Main_StyleRepository->setObjectName(QStringLiteral("Main_StyleRepository"));
    copiaEstilos(Main_StyleRepository);

    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->AddLevel()->SetGridView(grdPrincipal);
    grdPrincipal->setObjectName(QStringLiteral("grdPrincipal"));
    grdPrincipal->DataController().SetDataSource(DS_MainTable);
    grdPrincipal->OptionsView.ColumnAutoWidth = true;
    grdPrincipal->OptionsView.GroupByBox = false;
    grdPrincipal->SetStyleSheet(Main_StyleRepository, QStringLiteral("Default2"));
    grdPrincipal->OnDblClick = [this](QObject *s) { grdPrincipalDblClick(s); };
    const struct {
        const char *caption;
        int width;
    } bandas[] = {{"Aferição", 382},
                  {"Resultado", 199},
                  {"Próxima Ação", 140},
                  {"Motorista", 236},
                  {"Transporte", 247}};
    for (const auto &b : bandas)
        grdPrincipal->AddBand(QString::fromUtf8(b.caption), b.width);
    enum Exibicao { Texto, Data, IconeResultado, IconeAcao };
    const struct {
        int band;
        const char *caption, *field;
        int width;
        Exibicao exibicao;
    } colunas[] = {
        {0, "Código", "ID_EQUIPAMENTO_CTL_TEMPERATURA", 49, Texto},
        {0, "Data", "DATA_CONFERENCIA", 74, Data},
        {0, "Placa", "PLACA", 99, Texto},
        {0, "Tipo", "DESCRICAO_TIPO_EQUIPAMENTO", 80, Texto},
        {0, "Temperatura", "TEMPERATURA_VEICULO", 80, Texto},
        {1, "Status", "STATUS", 167, Texto},
        {1, "..", "ICONE_RESULTADO", 32, IconeResultado},
        {2, "Data", "DATA_PROXIMA_ACAO", 103, Texto},
        {2, "..", "STATUS_ICONE_ACAO", 37, IconeAcao},
        {3, "Código", "CODIGO_MOTORISTA", 56, Texto},
        {3, "Nome", "NOME_MOTORISTA", 181, Texto},
        {4, "Código", "SEQUENCIAL_TRANSPORTADORA", 72, Texto},
        {4, "Razão Social", "RAZAO_TRANSPORTADORA", 167, Texto},
    };
    for (const auto &c : colunas) {
        TcxGridDBBandedColumn *coluna = grdPrincipal->CreateColumn();
        coluna->SetBandIndex(c.band);
        coluna->SetCaption(QString::fromUtf8(c.caption));
        coluna->SetFieldName(QLatin1String(c.field));
        coluna->SetWidth(c.width);
        coluna->SetHeaderAlignmentHorz(Qt::AlignHCenter);
        switch (c.exibicao) {
        case Texto:
            break;
        case Data:
            coluna->SetPropertiesClass<TcxDateEditProperties>();
            break;
        case IconeResultado: {
            auto *p = coluna->SetPropertiesClass<TcxImageComboBoxProperties>();
            p->Images = imgList;
            p->AddItem(0, 0);
            p->AddItem(2, 2);
            break;
        }
        case IconeAcao: {
            auto *p = coluna->SetPropertiesClass<TcxImageComboBoxProperties>();
            p->Images = imgList;
            p->AddItem(1, 2);
            p->AddItem(2, 1);
            p->AddItem(3, 0);
            break;
        }
        }
    }
    cxGridBandTV = grdPrincipal;

    // The gauging sheet
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio->DatabaseName = QStringLiteral("Data_Base");
    dsRelatorio->setObjectName(QStringLiteral("dsRelatorio"));
    dsRelatorio->SetDataSet(Q_Relatorio);
    PPL_Relatorio = new RelatorioAfericao(dsRelatorio, this);
    PPL_Relatorio->setObjectName(QStringLiteral("PPL_Relatorio"));
    ppRelatorio = PPL_Relatorio->ppRelatorio;
    if (PPL_Relatorio->ppHeaderBand1)
        PPL_Relatorio->ppHeaderBand1->BeforePrint = [this](QObject *s) { ppHeaderBand1BeforePrint(s); };

    B_Novo->OnClick = [this](QObject *s) { B_NovoClick(s); };
    PopupMenu1->addSeparator();
    HistoricoEquipamento1 = PopupMenu1->AddItem(QStringLiteral("HistoricoEquipamento1"),
                                                QStringLiteral("Histórico do equipamento"),
                                                QKeySequence(Qt::CTRL | Qt::Key_H));
    HistoricoEquipamento1->OnClick = [this](QObject *s) { HistoricoEquipamento1Click(s); };
    // The inherited tool bar and the history item follow the module's language;
    // this screen's own captions stay in Portuguese.
    if (DataModule_Library)
        Translate(DataModule_Library->siLangDispatcher_Main, {QStringLiteral("F_AfericaoTemperaturaVeicular")});
    FormCreate(this);
}

TF_AfericaoTemperaturaVeicular::~TF_AfericaoTemperaturaVeicular()
{
    DispatchEvent(this, [this] { FormDestroy(this); });
    if (F_AfericaoTemperaturaVeicular == this)
        F_AfericaoTemperaturaVeicular = nullptr;
}

double TF_AfericaoTemperaturaVeicular::EmpresaSelecionada() const
{
    return Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
}

ModoAfericoes TF_AfericaoTemperaturaVeicular::ModoSelecionado() const
{
    return ModoAfericoes(rdgAfericoes->ItemIndex());
}

bool TF_AfericaoTemperaturaVeicular::SelecionaEmpresa(double empresa)
{
    cbEmpresas->SetKeyValue(empresa);
    return cbEmpresas->KeyValue().isValid();
}

void TF_AfericaoTemperaturaVeicular::InformaPesquisa(ModoAfericoes modo, const QString &placa)
{
    rdgAfericoes->SetItemIndex(int(modo));
    edtPlaca->SetText(placa);
    edtPlacaExit(edtPlaca);
}

void TF_AfericaoTemperaturaVeicular::FormCreate(QObject *Sender)
{
    TF_EntryGrid5::FormCreate(Sender);
    detalhe_ = new TF_AfericaoTemperaturaVeicularDetalhe(this);
    F_AfericaoTemperaturaVeicularDetalhe = detalhe_;
}

TF_AfericaoTemperaturaVeicularDetalhe *TF_AfericaoTemperaturaVeicular::Detalhe() const { return detalhe_; }

void TF_AfericaoTemperaturaVeicular::FormShow(QObject *Sender)
{
    TF_EntryGrid5::FormShow(Sender);
    confereRotinaUmaAfericao();
    Q_Empresa->Close();
    cbEmpresas->SetKeyValue(EmpresaAtual(Q_Empresa)); // the companies open in its round trip
    B_LocalizaClick(B_Localiza);
}

// Without a company and a mode the list holds nothing: the search FormShow
// runs next opens it with both bound, in the round trip it costs anyway.
void TF_AfericaoTemperaturaVeicular::AbreListaAoMostrar() {}

void TF_AfericaoTemperaturaVeicular::LeAdianteAoMostrar()
{
    TF_EntryGrid5::LeAdianteAoMostrar();
    if (!rotinaConferida_)
        perguntaRotinaUmaAfericao()->ReadAhead();
    Q_Empresa->Close();
    Q_Empresa->ReadAhead();
    LeEmpresaAtualAdiante();
    // The ranges and the list depend on the company selected, known once the
    // companies are read: the host's default company is the guess they are
    // read with. Should another be selected, their values differ and they
    // simply run at the search.
    if (!DataModule_Library)
        return;
    bool numero = false;
    const double empresa =
        DataModule_Library->Database1->Params.Value(QStringLiteral("DEFAULT COMPANY")).toDouble(&numero);
    if (!numero || empresa <= 0)
        return;
    Q_Parametros->Close();
    AplicaParametros(*Q_Parametros, empresa);
    Q_Parametros->ReadAhead();
    MainTable->Close();
    AplicaPesquisa(*MainTable, pesquisaDe(empresa));
    MainTable->ReadAhead();
}

PesquisaAfericoes TF_AfericaoTemperaturaVeicular::pesquisaDe(double empresa) const
{
    const bool comPlaca = !edtPlaca->Text().trimmed().isEmpty();
    return {.empresa = empresa,
            .modo = ModoSelecionado(),
            .placa = comPlaca ? PlacaComoGravada(edtPlaca->Text()) : QString()};
}

void TF_AfericaoTemperaturaVeicular::FormDestroy(QObject *Sender)
{
    TF_EntryGrid5::FormDestroy(Sender);
    delete detalhe_.data(); // clears the module-wide reference when it is this one
}

void TF_AfericaoTemperaturaVeicular::B_LocalizaClick(QObject *Sender)
{
    // Leaving the plate box checks the plate; a plate not found stops the search.
    if (ActiveControl() == edtPlaca) {
        {
            const TNotifyEvent saida = std::exchange(edtPlaca->OnExit, nullptr);
            ScopeExit devolve([&] { edtPlaca->OnExit = saida; });
            TF_EntryGrid5::B_LocalizaClick(Sender);
        }
        edtPlacaExit(edtPlaca);
    } else {
        TF_EntryGrid5::B_LocalizaClick(Sender);
    }

    Q_Parametros->Close();
    AplicaParametros(*Q_Parametros, EmpresaSelecionada());
    MainTable->Close();
    AplicaPesquisa(*MainTable, pesquisaDe(EmpresaSelecionada()));
    ScopeExit fechada([this] { Ativa_Desativa_Botoes(); }); // the list stays closed: buttons as for an empty one
    // The company's ranges come in the list's own round trip.
    MainTable->OpenWith({Q_Parametros});
    fechada.Dismiss();
    modoDaLista_ = ModoSelecionado();
    empresaDaLista_ = EmpresaSelecionada();
}

void TF_AfericaoTemperaturaVeicular::cbEmpresasClick(QObject *)
{
    // Another company chosen (by mouse or arrow keys): its rows, not the former
    // company's under its name.
    if (cbEmpresas->KeyValue() != empresaDaLista_)
        B_LocalizaClick(B_Localiza);
}

void TF_AfericaoTemperaturaVeicular::rdgAfericoesClick(QObject *)
{
    // A search that does not run leaves the rows of the mode they were read in.
    ScopeExit voltaAoModo([this] { rdgAfericoes->SetItemIndex(int(modoDaLista_)); });
    // The user was just told this plate is not found (leaving the box for
    // the click): once is enough.
    if (!placaRecusada_.isEmpty() && edtPlaca->Text() == placaRecusada_) {
        edtPlaca->setFocus();
        Abort();
    }
    B_LocalizaClick(B_Localiza);
    voltaAoModo.Dismiss();
}

void TF_AfericaoTemperaturaVeicular::edtPlacaExit(QObject *)
{
    placaRecusada_.clear();
    if (edtPlaca->Text().isEmpty()) {
        lblPlaca->SetCaption(QStringLiteral("< Todas >")); // Kept: not the design's "<Todos>"
        return;
    }
    const QVariant descricao =
        BuscaValor(QStringLiteral("VERAN_FRO.EQUIPAMENTO"),
                   QStringLiteral("SUBSTR(VERAN_FRO.DESCRICAO_EQUIPAMENTO(CODIGO_EQUIPAMENTO),1,30)"),
                   QStringLiteral("NUMERO_PLACA"), QString(), PlacaComoGravada(edtPlaca->Text()));
    if (!descricao.isNull() && descricao.isValid() && !descricao.toString().isEmpty()) {
        lblPlaca->SetCaption(descricao.toString());
        return;
    }
    placaRecusada_ = edtPlaca->Text();
    Application()->MessageDlg(QStringLiteral("Placa informada não encontrada! Por favor, verifique!"),
                              MB_OK | MB_ICONWARNING);
    edtPlaca->setFocus();
    Abort();
}

void TF_AfericaoTemperaturaVeicular::btnVeiculoClick(QObject *)
{
    const QVariant placa = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT DISTINCT        REPLACE(E.NUMERO_PLACA, '-', ' ') \"Placa\",       "
                       "SUBSTR(VERAN_FRO.DESCRICAO_EQUIPAMENTO(e.codigo_equipamento),1,30) \"Descrição\" "
                       "FROM VERAN_FRO.equipamento e, veran_ven.parametro_equipamento p, veran_rh.funcionario f "
                       "WHERE e.codigo_equipamento = p.codigo_equipamento (+)   "
                       "AND p.codigo_motorista = f.codigo_funcionario (+)   AND e.ATIVO_INATIVO = 'A'"),
        1, 2, 3, pgWordSearch, QString());
    if (placa.isNull() || !placa.isValid())
        return;
    edtPlaca->SetText(placa.toString());
    lblPlaca->SetCaption(QString());
    edtPlacaExit(edtPlaca);
}

void TF_AfericaoTemperaturaVeicular::B_NovoClick(QObject *)
{
    // The new record goes into the list's rows and takes its ranges from the
    // parameters: what a lost connection left closed is read again first,
    // with the search it last ran.
    for (TQuery *q : {Q_Parametros, MainTable})
        if (!q->Active())
            q->Open();
    // A record that could not be prepared (no key) is not left half-inserted.
    ScopeExit desfaz([this] {
        if (MainTable->State() == TDataSetState::dsInsert)
            MainTable->Cancel();
    });
    detalhe_->NovoRegistro(MainTable);
    desfaz.Dismiss();
    releLista();
}

void TF_AfericaoTemperaturaVeicular::releLista()
{
    MainTable->Close();
    try {
        MainTable->Open();
    } catch (const EDatabaseError &e) {
        Ativa_Desativa_Botoes(); // the list stays closed: buttons as for an empty one
        // The entry form told the user what became of the record; the rows
        // are read again at the next action, once the connection is back.
        if (e.Kind() != DbErrorKind::ConnectionLost)
            throw;
    }
}

// Kept: the field names in the mixed case the original handler writes them
// (the record's own columns upper, the copied bounds and texts lower). Field
// lookups ignore case; the mix keeps the handler comparable line by line.
void TF_AfericaoTemperaturaVeicular::MainTableAfterInsert(TDataSet *DataSet)
{
    auto campo = [DataSet](const char *nome) { return DataSet->FieldByName(QLatin1String(nome)); };
    const SequencialEHora novo = ProximoSequencialEHora(QStringLiteral("VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA"));
    campo("ID_EQUIPAMENTO_CTL_TEMPERATURA")->SetAsFloat(novo.sequencial);
    campo("CODIGO_EMPRESA")->SetValue(Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    campo("TIPO_EQUIPAMENTO")->SetAsInteger(1);
    campo("data_hora_finalizacao")->SetAsDateTime(novo.hora);
    for (const char *limite :
         {"temperatura_resfriado_ini", "temperatura_resfriado_fim", "temperatura_congelado_mi_ini",
          "temperatura_congelado_mi_fim", "temperatura_congelado_me_ini", "temperatura_congelado_me_fim"})
        campo(limite)->SetValue(Q_Parametros->FieldByName(QLatin1String(limite))->Value());
    // Kept: "Cº", not "°C": the list query writes the same text for a saved row.
    auto faixa = [this](const QString &prefixo) {
        return QStringLiteral("Temperatura esperada de ")
               + Q_Parametros->FieldByName(prefixo + QStringLiteral("_ini"))->AsString() + QStringLiteral(" à ")
               + Q_Parametros->FieldByName(prefixo + QStringLiteral("_fim"))->AsString() + QStringLiteral(" Cº");
    };
    campo("descricao_temp_resfriado")->SetAsString(faixa(QStringLiteral("temperatura_resfriado")));
    campo("descricao_temp_congelado_mi")->SetAsString(faixa(QStringLiteral("temperatura_congelado_mi")));
    campo("descricao_temp_congelado_me")->SetAsString(faixa(QStringLiteral("temperatura_congelado_me")));
}

void TF_AfericaoTemperaturaVeicular::B_AlteraClick(QObject *Sender)
{
    TF_EntryGrid5::B_AlteraClick(Sender);
    const QVariant chave = MainTable->FieldByName(QStringLiteral("id_equipamento_ctl_temperatura"))->Value();
    detalhe_->AlteraRegistro(MainTable);
    releLista();
    if (MainTable->Active())
        MainTable->Locate(QStringLiteral("id_equipamento_ctl_temperatura"), chave);
}

void TF_AfericaoTemperaturaVeicular::grdPrincipalDblClick(QObject *)
{
    if (B_Altera->isEnabled())
        B_AlteraClick(B_Altera);
}

void TF_AfericaoTemperaturaVeicular::B_ExcluiClick(QObject *Sender)
{
    TF_EntryGrid5::B_ExcluiClick(Sender);
    detalhe_->ExcluiRegistro(MainTable, true, 0);
}

void TF_AfericaoTemperaturaVeicular::B_PrintClick(QObject *)
{
    ppRelatorio->DeviceType = QStringLiteral("Screen");
    PreparaRelatorio();

    mostraNaPrevia(this, ppRelatorio);
}

void TF_AfericaoTemperaturaVeicular::HistoricoEquipamento1Click(QObject *)
{
    if (!MainTable->Active() || MainTable->IsEmpty())
        return;
    const HistoricoEquipamento historico =
        LeHistoricoEquipamento(MainTable->FieldByName(QStringLiteral("CODIGO_EQUIPAMENTO"))->AsFloat(), {}, {},
                               ToleranciaTermometro());
    TMemDataSet dados;
    const std::unique_ptr<TRpReport> relatorio = RelatorioHistorico(historico, dados);
    mostraNaPrevia(this, relatorio.get());
}

void TF_AfericaoTemperaturaVeicular::PreparaRelatorio()
{
    Q_Relatorio->Close();
    // The header's logo and user come in the gauging's round trip.
    AbreUmaAfericao(Q_Relatorio, MainTable->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat(),
                    PPL_Relatorio->LeiturasDoCabecalho());
}

TQuery *TF_AfericaoTemperaturaVeicular::perguntaRotinaUmaAfericao()
{
    if (!perguntaRotina_) {
        perguntaRotina_ = std::make_unique<TQuery>();
        perguntaRotina_->DatabaseName = QStringLiteral("Data_Base");
        perguntaRotina_->SQL().Assign(ConsultaRotinaInstalada());
        AplicaRotinaInstalada(*perguntaRotina_);
    }
    return perguntaRotina_.get();
}

void TF_AfericaoTemperaturaVeicular::confereRotinaUmaAfericao()
{
    if (rotinaConferida_)
        return;
    TQuery *pergunta = perguntaRotinaUmaAfericao();
    try {
        pergunta->Open();
        usaRotinaUmaAfericao_ = pergunta->FieldByName(QStringLiteral("INSTALADA"))->AsInteger() == 1;
    } catch (const EDatabaseError &) {
        usaRotinaUmaAfericao_ = false; // the text itself serves; what failed shows at the next statement
    }
    perguntaRotina_.reset();
    rotinaConferida_ = true;
    textoUmaAfericao_.clear();
}

void TF_AfericaoTemperaturaVeicular::preparaUmaAfericao(TQuery *Consulta, double Chave)
{
    // Whatever the search left switched, the narrowed text is the same, so it
    // is made once.
    if (textoUmaAfericao_.isEmpty())
        textoUmaAfericao_ = usaRotinaUmaAfericao_ ? ChamadaUmaAfericao() : ConsultaUmaAfericao();
    Consulta->Close();
    if (Consulta->SQL().Lines() != textoUmaAfericao_)
        Consulta->SQL().Assign(textoUmaAfericao_);
    AplicaUmaAfericao(*Consulta, EmpresaSelecionada(), ModoSelecionado(), Chave);
}

void TF_AfericaoTemperaturaVeicular::LeUmaAfericaoAdiante(TQuery *Consulta, double Chave)
{
    preparaUmaAfericao(Consulta, Chave);
    Consulta->ReadAhead();
}

void TF_AfericaoTemperaturaVeicular::AbreUmaAfericao(TQuery *Consulta, double Chave,
                                                     const std::vector<TQuery *> &companheiras)
{
    try {
        abreUmaAfericao(Consulta, Chave, companheiras);
    } catch (const EDatabaseError &e) {
        // A routine dropped since it was asked for, or left behind by a change
        // of the table it reads: the text itself serves from now on.
        const bool rotinaNaoServe = e.Kind() == DbErrorKind::UndefinedFunction
                                    || e.Kind() == DbErrorKind::DatatypeMismatch
                                    || e.Kind() == DbErrorKind::UndefinedTable;
        if (!usaRotinaUmaAfericao_ || !rotinaNaoServe)
            throw;
        usaRotinaUmaAfericao_ = false;
        textoUmaAfericao_.clear();
        abreUmaAfericao(Consulta, Chave, companheiras);
    }
}

void TF_AfericaoTemperaturaVeicular::abreUmaAfericao(TQuery *Consulta, double Chave,
                                                     const std::vector<TQuery *> &companheiras)
{
    preparaUmaAfericao(Consulta, Chave);
    if (companheiras.empty())
        return Consulta->Open();
    try {
        Consulta->OpenWith(companheiras);
    } catch (const Exception &) {
        // Each companion is read where it is needed; the gauging's own failure stands.
        for (TQuery *q : companheiras)
            q->Close();
        Consulta->Open();
    }
}

void TF_AfericaoTemperaturaVeicular::ppHeaderBand1BeforePrint(QObject *) { PPL_Relatorio->PreencheCabecalho(); }
