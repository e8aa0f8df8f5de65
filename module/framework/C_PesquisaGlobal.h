#pragma once

#include "C_PesquisaBase.h"
#include "TEdit.h"
#include "TLabel.h"

#include <QRadioButton>
#include <QVariant>
#include <QVector>

// Lookup dialog over a query the caller prepares: a SELECT that compares with
// the parameter WordSearch, which the dialog fills from the typed word and the
// search mode. Every column of the accepted row can be read back.
class TF_PesquisaGlobal : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QObject *owner = nullptr);

    TLabel *Label1;
    QRadioButton *RadioButton1; // "Conteúdo"
    QRadioButton *RadioButton2; // "Iniciado por"
    QRadioButton *RadioButton3; // "Finalizado por"
    TEdit *Word_Search;
    TSpeedButton *B_Pesquisa;
    TPopupMenu *PopupMenu2;
    TMenuItem *Pesquisar2;

    // Set by the caller before Open.
    int ResultField = 1;     // 1-based column returned
    bool WordSearch = false; // show the search panel

    // Column ResultField of the accepted row (and every column kept for
    // GetResults), or Null when the dialog is cancelled.
    QVariant Open();
    QVariant GetResults(int index) const; // 1-based column of the last accepted row

    virtual void B_PesquisaClick(QObject *Sender);
    void DBGrid1TitleClick(int Column) override;
    void Pesquisar1Click(QObject *Sender) override;
    virtual void Pesquisar2Click(QObject *Sender);
    void FormShow(QObject *Sender) override;

private:
    void criaLayout();
    void preencheWordSearch();

    QVector<QVariant> Results;
};

// Title-click sort of any data grid over a query: the caller's WHERE is kept,
// the ORDER BY becomes the clicked column, and clicking the same title again
// alternates ascending and descending. SQL the database rejects is undone with
// the message "Erro no filtro!" and a silent abort.
void OrdenaGrid(TDBGrid *Grid, int Column);

extern TF_PesquisaGlobal *F_PesquisaGlobal;
