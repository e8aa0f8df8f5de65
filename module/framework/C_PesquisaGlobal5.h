#pragma once

#include "C_PesquisaBase.h"
#include "TEdit.h"

#include <QComboBox>
#include <QRadioButton>
#include <QVariant>

#ifndef PGSTYLE_DECLARED
#define PGSTYLE_DECLARED
// How a lookup dialog shows: the grid only, or the grid under the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
#endif

// Lookup dialog over any SELECT: the caller's text is wrapped as a derived table
// with a WHERE line built from a column, an operator and a typed word, which is
// always bound as the parameter WordSearch. A search that finds exactly one row
// accepts it at once; ROWID columns are never shown nor offered.
class TF_PesquisaGlobal5 : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QObject *owner = nullptr);

    TSpeedButton *B_Localiza;
    QComboBox *ComboBox1; // search column
    QComboBox *ComboBox2; // operator
    TEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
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

    virtual void B_LocalizaClick(QObject *Sender);
    void DBGrid1TitleClick(int Column) override;
    void Pesquisar1Click(QObject *Sender) override;
    virtual void Localizar1Click(QObject *Sender);
    virtual void Word_SearchKeyDown(QObject *Sender, int &Key);
    virtual void Word_SearchChange(QObject *Sender);
    virtual void QueryAfterOpen(TDataSet *DataSet);
    void FormShow(QObject *Sender) override;

private:
    void criaLayout();
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
