#pragma once

#include "ParametrosSalvos.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TToolBar.h"
#include "TUpdateSQL.h"

#include <QComboBox>
#include <QScrollBar>
#include <QToolButton>
#include <array>
#include <vector>

class TObservaEventos;

// One criterion row of the control grid: connector, column, operator and the
// two values, bound to one record of Q_Criterio.
struct TLinhaCriterio {
    TPanel *Panel = nullptr;
    QComboBox *DBComboBox3 = nullptr; // CONECTOR
    QComboBox *DBComboBox1 = nullptr; // CAMPO
    QComboBox *DBComboBox2 = nullptr; // OPERADOR
    TEdit *DBEdit1 = nullptr;         // VALOR1
    TEdit *DBEdit2 = nullptr;         // VALOR2
};

// The filter builder behind a list's "Filtro" button. The user composes
// criteria (connector, column, operator, values); on OK they become the WHERE
// section of the list's query, which is tried against the database first and
// then reopened. Every typed value is a bound parameter; the column names come
// from the query's own field list and the operators from a fixed list.
class TF_FiltroGlobal2 : public TForm {
    Q_OBJECT
public:
    static constexpr int kLinhasVisiveis = 8;

    explicit TF_FiltroGlobal2(QObject *owner = nullptr);

    TQuery *Q_Criterio; // CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2; in memory only
    TUpdateSQL *Upd_Criterio;
    TDataSource *DS_Criterio;
    TQuery *QryTeste; // the trial of a built text
    TPanel *Panel_ToolBar;
    TToolBar *ToolBar1;
    TSpeedButton *B_OK;
    TSpeedButton *B_Cancela;
    TLabel *Label_Criterio; // "Critério de Seleção"
    TLabel *Label_Campo;
    TLabel *Label_Operador;
    TLabel *Label_Valor;
    QWidget *DBNavigator1; // insert and delete only
    QToolButton *nbInsert;
    QToolButton *nbDelete;
    QWidget *DBCtrlGrid1;
    QScrollBar *ScrollBar_Criterios;

    // True only when the last Filtro call applied a filter.
    bool OK = false;

    // Runs the dialog over the list's query; on OK, rewrites its WHERE section
    // from the criteria and reopens it. An unparsable date ends the call with a
    // silent abort after telling the user.
    void Filtro(TQuery *MTable);
    // Trial of a built text: "AND 1 = 0" (or "WHERE 1 = 0" without criteria)
    // appended, every value bound, opened without fetching; true when it opened.
    bool TestaFiltro(TQuery *Query);

    // The visible rows, top to bottom; row i shows the criterion at PrimeiraLinha() + i.
    TLinhaCriterio &Linha(int i) { return linhas_.at(size_t(i)); }
    int PrimeiraLinha() const { return topo_; }

    virtual void B_OK1Click(QObject *Sender);
    virtual void B_Cancela1Click(QObject *Sender);
    virtual void Q_CriterioAfterInsert(TDataSet *DataSet);
    virtual void DBEdit1Click(QObject *Sender);
    virtual void DBEdit2Click(QObject *Sender);
    virtual void DBComboBox2Change(QObject *Sender);

private:
    void criaLayout();
    TLinhaCriterio criaLinha(int i);
    void mostraCriterios();
    int totalLinhas() const;
    int linhaAtual() const;
    QVariant valorNaLinha(int linha, int campo) const;
    void selecionaLinha(int linha);
    void editaCriterio();
    void escreve(int linha, const QString &campo, const QString &texto);
    void insereCriterio();
    void excluiCriterio();
    int linhaDoControle(QObject *control) const;
    void eventoDaLinha(QObject *control, QEvent *event);

    QString linhaDoCriterio(TQuery *MTable, bool primeiro, const QStringList &nomesEmUso);
    QString novoParametro(TFieldType tipo, const QVariant &valor, const QStringList &nomesEmUso);
    void aplicaParametros(TQuery *query) const;

    QString CampoDefault;
    ParametrosSalvos ParametersValues;  // the list query's own, saved before its text changes
    ParametrosSalvos valoresCriterios_; // the typed values, bound after them
    std::array<TLinhaCriterio, kLinhasVisiveis> linhas_;
    int topo_ = 0;
    int linhaInserida_ = 0; // grid row of a criterion being inserted
    TObservaEventos *observador_;
};
