#pragma once

#include "C_Form5.h"
#include "TDataSource.h"
#include "TQuery.h"
#include "TRpReport.h"

class TcxGrid;
class TcxGridLevel;
class TcxGridDBTableView;
class TcxGridDBColumn;
class TRpLabel;

// The accounting inconsistencies recorded for an operation that the online
// accounting check refused: a list of them and a printed report. Only the error
// dialog opens it.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QObject *owner = nullptr);

    TSpeedButton *B_Imprime = nullptr;
    TMenuItem *Imprime1 = nullptr;

    TQuery *Q_Inconsistencia = nullptr;
    TDataSource *DS_Inconsistencia = nullptr;

    TcxGrid *cxGrid1 = nullptr;
    TcxGridLevel *cxGrid1Level1 = nullptr;
    TcxGridDBTableView *cxGrid1DBTableView1 = nullptr;
    TcxGridDBColumn *cxGrid1DBTableView1CODIGO_EMPRESA = nullptr;
    TcxGridDBColumn *cxGrid1DBTableView1DATA = nullptr;
    TcxGridDBColumn *cxGrid1DBTableView1CHAVE = nullptr;
    TcxGridDBColumn *cxGrid1DBTableView1ESPECIE = nullptr;
    TcxGridDBColumn *cxGrid1DBTableView1DOCUMENTO = nullptr;
    TcxGridDBColumn *cxGrid1DBTableView1DESCRICAO = nullptr;

    // The report reads Q_Inconsistencia directly: the report engine's dataset
    // plays the part of the pipeline.
    TRpReport *Relatorio = nullptr;
    TRpLabel *lblEmpresa = nullptr; // "-" until the report starts
    TRpLabel *lblPeriodo = nullptr;

    QString sEmpresaContabil; // name of the connection's current company
    QString sPeriodoContabil; // the server's date, " a ", the server's date

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    void RelatorioBeforePrint(QObject *Sender);

private:
    void criaGrade();
    void criaRelatorio();
    void ajustaDescricao(); // the description column takes the room the others leave
};

extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
