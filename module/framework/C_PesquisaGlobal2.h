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

// Lookup dialog over any SELECT, wrapped as a derived table with a WHERE line
// built from a column, an operator and a typed word bound as WordSearch. The
// user picks the row and accepts it; there is no initial sort column.
class TF_PesquisaGlobal2 : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QObject *owner = nullptr);

    QComboBox *ComboBox1; // search column
    QComboBox *ComboBox2; // operator
    TEdit *Word_Search;
    TSpeedButton *B_Pesquisa;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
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

    virtual void B_PesquisaClick(QObject *Sender);
    void DBGrid1TitleClick(int Column) override;
    virtual void DBGrid1KeyDown(QObject *Sender, int &Key);
    void Pesquisar1Click(QObject *Sender) override;
    virtual void Localizar1Click(QObject *Sender);
    virtual void Word_SearchKeyDown(QObject *Sender, int &Key);
    void FormShow(QObject *Sender) override;

private:
    void criaLayout();
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
