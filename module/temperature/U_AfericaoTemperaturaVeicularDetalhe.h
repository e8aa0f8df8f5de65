#pragma once

#include "C_DetailGrid5.h"

#include <QPointer>
#include <memory>

class QGroupBox;
class TcxDBDateEdit;
class TcxDBRadioGroup;
class TDataSource;
class TDBEdit;
class TDBMemo;
class TDBText;
class TField;
class TLabel;
class TF_AfericaoTemperaturaVeicular;

// Aferição Temperatura Veicular - Detalhe: one gauging entered or changed on the
// list form's current record. Every data control is bound to the list's
// DS_MainTable; the form has no dataset of its own. Equipment, driver and carrier
// codes are checked as they are left (F3 looks them up), and leaving the vehicle
// temperature colours the three verdicts and saves the record at once.
class TF_AfericaoTemperaturaVeicularDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // The owner is the list form whose record this form edits; without one the
    // module-wide F_AfericaoTemperaturaVeicular is followed.
    explicit TF_AfericaoTemperaturaVeicularDetalhe(QObject *owner = nullptr);
    ~TF_AfericaoTemperaturaVeicularDetalhe() override;

    TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    TLabel *Label11, *Label12, *Label13, *Label14, *Label18;
    TLabel *lblUnidadeVeiculo, *lblUnidadeTermometro; // "Cº"
    TDBText *txtEmpresa;
    TDBText *txtCodigo;
    TcxDBDateEdit *edtData;
    TDBEdit *edtEquipamento;
    TSpeedButton *btnVeiculo;
    TDBText *txtEquipamento;
    TDBEdit *edtMotorista;
    TSpeedButton *btnMotorista;
    TDBEdit *edtNomeMotorista;
    TDBEdit *edtTransp;
    TSpeedButton *btnTransportadora;
    TDBText *txtTransp;
    TcxDBRadioGroup *cxDBRadioGroup1;
    TDBEdit *edtTemp;
    TDBEdit *edtHorimetro;
    TDBEdit *edtTempVeiculo;
    TDBEdit *edtTempTermometro;
    QGroupBox *GroupBox1;
    TDBText *txtResfriadoMI, *txtCongeladoMI, *txtCongeladoME;
    TDBText *DBText1, *DBText2, *DBText3;
    TDBMemo *DBMemo1;

    // The list form this form follows: data source, selected company and mode.
    TF_AfericaoTemperaturaVeicular *Lista() const;

    void FormShow(QObject *Sender) override;
    void edtTempVeiculoExit(QObject *Sender);
    void edtEquipamentoExit(QObject *Sender);
    void edtMotoristaExit(QObject *Sender);
    void edtTranspExit(QObject *Sender);
    void btnVeiculoClick(QObject *Sender);
    void btnMotoristaClick(QObject *Sender);
    void btnTransportadoraClick(QObject *Sender);
    // Key is the virtual key code (F3 = 114); other keys pass untouched.
    void edtEquipamentoKeyDown(QObject *Sender, int &Key);
    void edtMotoristaKeyDown(QObject *Sender, int &Key);
    void edtTranspKeyDown(QObject *Sender, int &Key);

    // Colours the three verdicts from the record's own bounds and, when the
    // record may be saved, saves it and reloads its deviation texts.
    void AvaliaTemperatura();

private:
    void criaControles();
    void ligaDados(TDataSource *fonte);
    void ligaEventos();
    TQuery *registro() const;
    TField *campo(const QString &nome) const;
    void atribui(const QString &nome, const QVariant &valor);
    void nomeMotoristaEditavel(bool editavel);
    void recarregaDescricoes(double chave);
    TQuery *descricoes(); // descricoes_, made at its first use

    QPointer<TF_AfericaoTemperaturaVeicular> lista_;
    std::unique_ptr<TQuery> descricoes_; // the list's query narrowed to the saved record
    Qt::FocusReason motivoSaida_ = Qt::OtherFocusReason;
};

extern TF_AfericaoTemperaturaVeicularDetalhe *F_AfericaoTemperaturaVeicularDetalhe;
