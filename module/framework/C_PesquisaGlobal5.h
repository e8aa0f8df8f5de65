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

// Lookup dialog over any SELECT: the caller's text is wrapped as a derived table
// with a WHERE line built from a column, an operator and a typed word, which is
// always bound as the parameter WordSearch. A search that finds exactly one row
// accepts it at once; ROWID columns are never shown nor offered.
class TF_PesquisaGlobal5 : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QObject *owner = nullptr);

    TQuery *Query;
    TDataSource *DataSource1;
    TPanel *Panel_ToolBar;
    TToolBar *ToolBar1;
    TSpeedButton *B_OK;
    TSpeedButton *B_Cancela;
    TSpeedButton *B_Localiza;
    TPanel *Panel1;
    QComboBox *ComboBox1; // search column
    QComboBox *ComboBox2; // operator
    TEdit *Word_Search;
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

    // 1 while a word-search call runs, else 0; read by FormShow.
    int Tag = 0;

    // The value of column ResultField (1-based) of the accepted row, or Null
    // when the dialog is cancelled. DefaultField and DefaultOperator are 1-based
    // items of ComboBox1 (all fields, ROWID included) and ComboBox2.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    SecoesSQL::TPredicado Predicado(const QString &operador, const QString &valor) const
    {
        return SecoesSQL::Predicado(operador, valor);
    }

    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void DBGrid1DblClick(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void OK1Click(QObject *Sender);
    virtual void Cancela1Click(QObject *Sender);
    virtual void Pesquisar1Click(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void Word_SearchKeyDown(QObject *Sender, int &Key);
    virtual void Word_SearchChange(QObject *Sender);
    virtual void QueryAfterOpen(TDataSet *DataSet);
    virtual void FormShow(QObject *Sender);

private:
    void criaLayout();
    void abreComValorPesquisado();

    TDataSetModel *model_;
    QString valorPesquisado_; // the bound comparison value of the current search
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
