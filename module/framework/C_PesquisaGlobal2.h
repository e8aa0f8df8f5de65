#pragma once

#include "SecoesSQL.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TForm.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TToolBar.h"

#include <QComboBox>
#include <QRadioButton>
#include <QVariant>

#ifndef PGSTYLE_DECLARED
#define PGSTYLE_DECLARED
// How a lookup dialog shows: the grid only, or the grid under the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
#endif

class TDataSetModel;

// Lookup dialog over any SELECT, wrapped as a derived table with a WHERE line
// built from a column, an operator and a typed word bound as WordSearch. The
// user picks the row and accepts it; there is no initial sort column.
class TF_PesquisaGlobal2 : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QObject *owner = nullptr);

    TQuery *Query;
    TDataSource *DataSource1;
    TPanel *Panel_ToolBar;
    TToolBar *ToolBar1;
    TSpeedButton *B_OK;
    TSpeedButton *B_Cancela;
    TPanel *Panel1;
    QComboBox *ComboBox1; // search column
    QComboBox *ComboBox2; // operator
    TEdit *Word_Search;
    TSpeedButton *B_Pesquisa;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    TDBGrid *DBGrid1;
    TPopupMenu *PopupMenu1;
    TMenuItem *Pesquisar1;
    TMenuItem *OK1;
    TMenuItem *Cancela1;
    TPopupMenu *PopupMenu2;
    TMenuItem *Localizar1;

    // The value of column ResultField (1-based) of the accepted row, or Null
    // when the dialog is cancelled. DefaultField and DefaultOperator are 1-based
    // items of ComboBox1 and ComboBox2.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    SecoesSQL::TPredicado Predicado(const QString &operador, const QString &valor) const
    {
        return SecoesSQL::Predicado(operador, valor);
    }

    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void B_PesquisaClick(QObject *Sender);
    virtual void DBGrid1DblClick(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void DBGrid1KeyDown(QObject *Sender, int &Key);
    virtual void OK1Click(QObject *Sender);
    virtual void Cancela1Click(QObject *Sender);
    virtual void Pesquisar1Click(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void Word_SearchKeyDown(QObject *Sender, int &Key);
    virtual void FormShow(QObject *Sender);

private:
    void criaLayout();
    void abreComValorPesquisado();

    TDataSetModel *model_;
    QString valorPesquisado_; // the bound comparison value of the current search
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
