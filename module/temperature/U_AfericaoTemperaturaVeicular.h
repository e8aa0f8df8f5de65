#pragma once

#include "C_EntryGrid5.h"
#include "ConsultasAfericao.h"

#include <QPointer>
#include <memory>

class QLabel;
class TcxGrid;
class TcxGridBand;
class TcxRadioGroup;
class TcxStyleRepository;
class TDBLookupComboBox;
class TEdit;
class TImageList;
class TLabel;
class TPanel;
class TRpImage;
class TRpLabel;
class TRpReport;
class TRpBand;
class TF_AfericaoTemperaturaVeicularDetalhe;
class RelatorioAfericao;

// Aferição Temperatura Veicular: the gaugings of one company, newest first,
// all of them or the latest per equipment, optionally for one plate, with their
// verdicts and next-action dates. New / Change / Delete go through the entry
// form; Print previews the gauging sheet of the current row.
class TF_AfericaoTemperaturaVeicular : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_AfericaoTemperaturaVeicular(QObject *owner = nullptr);
    ~TF_AfericaoTemperaturaVeicular() override;

    // Search panel
    TPanel *pnlTemp;
    TLabel *lblEmpresa;
    TDBLookupComboBox *cbEmpresas;
    TLabel *Label5;
    TEdit *edtPlaca;
    TSpeedButton *btnVeiculo;
    TLabel *lblPlaca;
    TLabel *Label1;
    TcxRadioGroup *rdgAfericoes;

    // The list
    TcxGrid *cxGrid1;
    TcxGridDBBandedTableView *grdPrincipal;
    TImageList *imgList;
    TcxStyleRepository *Main_StyleRepository;

    // Companies and the selected company's ranges
    TQuery *Q_Empresa;
    TDataSource *DS_Empresa;
    TQuery *Q_Parametros;

    // The gauging sheet: its query is the list's text narrowed to one gauging.
    TQuery *Q_Relatorio;
    TDataSource *dsRelatorio;
    RelatorioAfericao *PPL_Relatorio; // the sheet's layout over dsRelatorio
    TRpReport *ppRelatorio;

    // Context menu: the current row's equipment, all its gaugings in the report preview.
    TMenuItem *HistoricoEquipamento1;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void AbreListaAoMostrar() override;
    void LeAdianteAoMostrar() override;
    void FormDestroy(QObject *Sender) override;
    void B_LocalizaClick(QObject *Sender) override;
    void B_AlteraClick(QObject *Sender) override;
    void B_ExcluiClick(QObject *Sender) override;
    void B_PrintClick(QObject *Sender) override;
    virtual void B_NovoClick(QObject *Sender);
    void rdgAfericoesClick(QObject *Sender);
    void cbEmpresasClick(QObject *Sender);
    void edtPlacaExit(QObject *Sender);
    void btnVeiculoClick(QObject *Sender);
    void grdPrincipalDblClick(QObject *Sender);
    void MainTableAfterInsert(TDataSet *DataSet);
    void ppHeaderBand1BeforePrint(QObject *Sender);
    void HistoricoEquipamento1Click(QObject *Sender);

    // Opens Q_Relatorio on the current row's gauging: the list's text with the
    // plate segment off and the key segment on, so exactly that gauging.
    void PreparaRelatorio();

    // The selected company: the current row of Q_Empresa.
    double EmpresaSelecionada() const;
    // The chosen list mode: "Todas" or "Última por Placa (Equipamento)".
    ModoAfericoes ModoSelecionado() const;

    // A search as the user sets it up, for callers without the window: the
    // company picked in its box (false when the user may not see it), the mode
    // clicked and the plate typed, checked as on leaving its box (an unknown
    // plate is told and aborts). Then B_LocalizaClick runs it.
    bool SelecionaEmpresa(double empresa);
    void InformaPesquisa(ModoAfericoes modo, const QString &placa);

    // Opens Consulta on one gauging with the list's own text: the plate segment
    // off and the key segment on, the selected company and mode. The text is
    // copied into Consulta only when it does not hold it already.
    // `companheiras`, small queries read whole, open in its round trip; should
    // one fail, they stay closed and the gauging opens alone.
    void AbreUmaAfericao(TQuery *Consulta, double Chave, const std::vector<TQuery *> &companheiras = {});
    // The same query asked to be read ahead (TQuery::ReadAhead), left closed.
    void LeUmaAfericaoAdiante(TQuery *Consulta, double Chave);

    // The entry form this list created: with several screens open, each works
    // with its own, whatever the module-wide reference points to.
    TF_AfericaoTemperaturaVeicularDetalhe *Detalhe() const;

private:
    // The rows read again after the entry form closed.
    void releLista();
    // The search of `empresa` with the mode and plate as the panel shows them.
    PesquisaAfericoes pesquisaDe(double empresa) const;
    void preparaUmaAfericao(TQuery *Consulta, double Chave); // closed, its text and values set
    void abreUmaAfericao(TQuery *Consulta, double Chave, const std::vector<TQuery *> &companheiras);
    // Whether the narrowed text is installed as a routine (RotinaUmaAfericao):
    // asked once, at the first showing, in the opening's round trip when it was
    // read ahead there.
    TQuery *perguntaRotinaUmaAfericao();
    void confereRotinaUmaAfericao();

    QStringList textoUmaAfericao_; // the narrowed text, made at its first use
    std::unique_ptr<TQuery> perguntaRotina_; // until answered
    bool rotinaConferida_ = false;
    bool usaRotinaUmaAfericao_ = false; // the gauging is read through the routine
    QPointer<TF_AfericaoTemperaturaVeicularDetalhe> detalhe_;
    ModoAfericoes modoDaLista_ = ModoAfericoes::UltimaPorPlaca; // the mode of the rows on screen
    QVariant empresaDaLista_;                                   // the company of the rows on screen
    QString placaRecusada_;                                     // the plate the user was last told was not found
};

extern TF_AfericaoTemperaturaVeicular *F_AfericaoTemperaturaVeicular;
