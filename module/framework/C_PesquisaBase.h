#pragma once

#include "SecoesSQL.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TForm.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TToolBar.h"

#include <QRadioButton>
#include <QVariant>

class TDataSetModel;

// What the lookup dialogs share: a query over "Data_Base" shown read-only in a
// grid under an OK / Cancela toolbar and the dialog's search panel; the grid's
// menu (search on F3, OK on Enter, Cancela on Escape); a double click accepts
// the row and a title click sorts (each dialog its own way).
class TF_PesquisaBase : public TForm {
    Q_OBJECT
public:
    TQuery *Query;
    TDataSource *DataSource1;
    TPanel *Panel_ToolBar;
    TToolBar *ToolBar1;
    TSpeedButton *B_OK;
    TSpeedButton *B_Cancela;
    TPanel *Panel1;   // the search panel, filled by each dialog
    TDBGrid *DBGrid1; // made by montaPagina
    TPopupMenu *PopupMenu1;
    TMenuItem *Pesquisar1;
    TMenuItem *OK1;
    TMenuItem *Cancela1;

    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void DBGrid1DblClick(QObject *Sender);
    virtual void OK1Click(QObject *Sender);
    virtual void Cancela1Click(QObject *Sender);
    // Where the dialogs differ.
    virtual void DBGrid1TitleClick(int Column) = 0;
    virtual void Pesquisar1Click(QObject *Sender) = 0;
    virtual void FormShow(QObject *Sender) = 0;

protected:
    TF_PesquisaBase(QObject *owner, const QString &nome, const QString &legendaPesquisar);

    // Toolbar, search panel and grid from top to bottom; each dialog calls it
    // once its search panel is made.
    void montaPagina();

    // Column ResultField (1-based) of the current row.
    QVariant valorDaColuna(int ResultField) const;

    // The search of a column, an operator and a typed word (dialogs with a
    // column list): the WHERE line replaced, the word bound as WordSearch.
    void pesquisaPorCampo(const QString &campo, const QString &operador, const QString &palavra,
                          SecoesSQL::TModoCaixa modo);
    // The case mode of the three radio buttons (the third: identical).
    static SecoesSQL::TModoCaixa modoCaixa(const QRadioButton *maiusculas, const QRadioButton *minusculas);
    // A title click of those dialogs: ORDER BY the clicked column, the search kept.
    void ordenaPorTitulo(int Column);
    void abreComValorPesquisado();
    void esqueceValorPesquisado() { valorPesquisado_.clear(); }

    // No dialog keeps a cursor open between calls, whatever happens in one.
    struct FechaAoSair {
        TQuery *q;
        ~FechaAoSair() { q->Close(); }
    };

    TDataSetModel *model_;

private:
    void criaGrade();

    QString valorPesquisado_; // the bound comparison value of the current search
};

TSpeedButton *BotaoDePesquisa(QWidget *parent, const QString &nome, const QString &caption);
