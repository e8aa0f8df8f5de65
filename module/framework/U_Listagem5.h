#pragma once

#include "U_Relatorio_Default5.h"

class TDBGrid;
class TDataSet;
class TField;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;

// The plain listing of any grid: the default page plus a silver column header
// band with one bold title per column and a detail band with one value per
// column, over the grid's own dataset. Columns are laid left to right 10
// pixels apart; the first that does not fit turns the page landscape, and any
// that still does not fit is left out. A column whose field the dataset does not
// have prints its title over empty, left-aligned values.
class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject *owner = nullptr);

    TRpBand *ColumnHeaderBand1;
    TRpBand *DetailBand1;

    // Every column of a data grid, hidden ones too, in column order.
    void CriaRelatorio(TDBGrid *Grid);
    // Every column of a table view, hidden ones too, in column order.
    void CriaRelatorio(TcxGridDBTableView *cxGridTV);
    // The visible columns of a banded table view, in column order.
    void CriaRelatorio(TcxGridDBBandedTableView *cxGridBDTV);

    // One column: its title, its width in pixels and its field (none: printed
    // empty and left-aligned).
    void AdicionaColuna(const QString &Titulo, int Largura, const QString &NomeCampo, bool Direita);

    // Where the next printable of a band goes: 10 pixels right of the right-most
    // one so far, 1 on an empty band.
    static int PosicaoLivre(const TRpBand *Band);

    // Right-aligned field types: numbers from a data grid; from the table
    // views also texts and dates.
    static bool AlinhaADireita(const TField *Campo, bool DeVisao);

private:
    struct Coluna {
        QString titulo;
        int largura;
        QString campo;
        bool direita;
    };
    void monta(TDataSet *dados, const QList<Coluna> &colunas);
    void viraPaisagem();
};

extern TF_Listagem5 *F_Listagem5;
