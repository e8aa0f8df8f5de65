/*
 * Turns a data grid or table view into a printed listing on the default report page. Each
 * CriaRelatorio overload reads the columns of its view into Coluna records (title, width, field
 * name, alignment) and hands them to monta, which binds the dataset and calls AdicionaColuna once
 * per column. AdicionaColuna adds a header label and a detail text at the next free position of
 * their bands. If a column does not fit, AdicionaColuna turns the page landscape once, and drops
 * the column if it still does not fit.
 */
#include "U_Listagem5.h"

#include "TDBGrid.h"
#include "TDataSetModel.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxGridDBTableView.h"

TF_Listagem5 *F_Listagem5 = nullptr;

namespace {
constexpr int kLandscapeShift = 328; // footer items move right with the wider page
constexpr int kColumnGap = 10;
} // namespace

// Reshapes the inherited page header and footer (heights, positions, hidden shapes) before adding
// the two bands this listing fills with columns.
TF_Listagem5::TF_Listagem5(QObject *owner) : TF_Relatorio_Default5(owner)
{
    setObjectName(QStringLiteral("F_Listagem5"));
    QRBand2->SetHeightPx(66);
    QRLabel1->SetTopPx(40);
    QRLabel1->Font.setPointSizeF(14);
    QRImage1->SetHeightPx(61);
    QRShape2->Visible = false;

    QRBand4->FrameTop = true;
    ShapeRodape->Visible = false;
    // The footer gets a top frame line, so its texts all sit 4 pixels below it.
    for (TRpItem *item :
         {static_cast<TRpItem *>(QRLabel4), static_cast<TRpItem *>(QRLabel5), static_cast<TRpItem *>(QRSysData1),
          static_cast<TRpItem *>(QRLabel6), static_cast<TRpItem *>(QRSysData2)})
        item->SetTopPx(4);
    QRLabel5->SetLeftPx(393);
    QRSysData1->SetLeftPx(451);

    // Column header under the page header, detail after it (bands print by kind).
    ColumnHeaderBand1 = AddBand(TRpBandKind::bkColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->SetHeightPx(20);
    ColumnHeaderBand1->Color = QColor(0xC0, 0xC0, 0xC0); // silver
    DetailBand1 = AddBand(TRpBandKind::bkDetail, QStringLiteral("DetailBand1"));
    DetailBand1->SetHeightPx(17);
    DetailBand1->Color = Qt::white;
}

// Scans every item, so a band with items ending at 100 and 200 (in that order) yields 110 and then
// 210.
int TF_Listagem5::PosicaoLivre(const TRpBand *Band)
{
    int position = 1;
    for (const TRpItem *item : Band->Items()) {
        const int right = item->LeftPx() + item->WidthPx();
        if (right > position)
            position = right + kColumnGap;
    }
    return position;
}

// A null field, as a column with no bound field gives, is always left-aligned.
bool TF_Listagem5::AlinhaADireita(const TField *Campo, bool DeVisao)
{
    if (!Campo)
        return false;
    switch (Campo->DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
        return true;
    case TFieldType::ftString:
    case TFieldType::ftDateTime:
        return DeVisao;
    default:
        return false;
    }
}

void TF_Listagem5::viraPaisagem()
{
    Page.Orientation = TRpOrientation::poLandscape;
    for (TRpItem *item : {static_cast<TRpItem *>(QRLabel5), static_cast<TRpItem *>(QRSysData1),
                          static_cast<TRpItem *>(QRLabel6), static_cast<TRpItem *>(QRSysData2)})
        item->SetLeftPx(item->LeftPx() + kLandscapeShift);
}

// Both bands take the same alignment so a right-aligned value lines up with its right-aligned
// title.
void TF_Listagem5::AdicionaColuna(const QString &Titulo, int Largura, const QString &NomeCampo, bool Direita)
{
    const TRpAlignment alignment = Direita ? TRpAlignment::taRightJustify : TRpAlignment::taLeftJustify;

    const int labelLeft = PosicaoLivre(ColumnHeaderBand1);
    auto *label = ColumnHeaderBand1->Add<TRpLabel>();
    label->SetBoundsPx(labelLeft, 3, Largura, 15);
    label->AutoSize = false;
    label->Caption = Titulo;
    label->Font.setBold(true);
    label->Alignment = alignment;
    label->Transparent = true;

    // The detail text is first placed at its own band's free position; a few lines down it is
    // moved under the header label, so the header band decides where the column goes.
    const int textLeft = PosicaoLivre(DetailBand1);
    auto *text = DetailBand1->Add<TRpDBText>();
    text->SetBoundsPx(textLeft, 1, Largura, 15);
    text->AutoSize = false;
    text->DataSet = DataSet;
    text->DataField = NomeCampo;
    text->Left = label->Left; // the value stands under its title
    text->Width = label->Width;
    text->Alignment = alignment;

    // Re-evaluated after each step, so the second test sees the band's width after any turn to
    // landscape.
    const auto overflows = [&] { return text->LeftPx() + text->WidthPx() > DetailBand1->WidthPx(); };
    // Only the first overflowing column turns the page; viraPaisagem is never repeated, so the
    // footer items move right only once.
    if (overflows() && !Page.Landscape())
        viraPaisagem();
    // Still too wide even in landscape: the column is dropped from both bands, leaving the next
    // free position where it was.
    if (overflows()) {
        ColumnHeaderBand1->Remove(label);
        DetailBand1->Remove(text);
    }
}

// The dataset is stored even when null, so the report prints its header and footer with no
// columns.
void TF_Listagem5::monta(TDataSet *dados, const QList<Coluna> &colunas)
{
    DataSet = dados;
    if (!dados)
        return; // header and footer only
    for (const Coluna &c : colunas) {
        // A column naming a field the dataset does not have has no field: it
        // prints empty, as one that names none.
        const bool semCampo = dados->Active() && !dados->FindField(c.campo);
        AdicionaColuna(c.titulo, c.largura, semCampo ? QString() : c.campo, c.direita);
    }
}

void TF_Listagem5::CriaRelatorio(TDBGrid *Grid)
{
    // A grid whose model is not a TDataSetModel gives no dataset, so the loop adds nothing and
    // monta stops early.
    auto *model = qobject_cast<TDataSetModel *>(Grid->model());
    TDataSet *dados = model ? model->DataSet() : nullptr;
    QList<Coluna> colunas;
    for (int i = 0; dados && i < model->columnCount(); ++i) {
        const TField *campo = model->FieldOf(i);
        // A hidden column keeps its width: show it for a moment to read it.
        const bool hidden = Grid->isColumnHidden(i);
        if (hidden)
            Grid->setColumnHidden(i, false);
        const int largura = Grid->columnWidth(i);
        if (hidden)
            Grid->setColumnHidden(i, true);
        // With no field object, the model's field name list is used unless it shows all fields;
        // value(i) gives an empty name when i is past the list's end.
        const QString nome = campo ? campo->FieldName()
                                   : (model->ShowsAllFields() ? QString() : model->FieldNames().value(i));
        colunas.push_back(
            {model->headerData(i, Qt::Horizontal).toString(), largura, nome, AlinhaADireita(campo, false)});
    }
    monta(dados, colunas);
}

void TF_Listagem5::CriaRelatorio(TcxGridDBTableView *cxGridTV)
{
    TDataSet *dados = cxGridTV->DataController().DataSet();
    QList<Coluna> colunas;
    for (int i = 0; dados && i < cxGridTV->ColumnCount(); ++i) {
        const TcxGridDBColumn *c = cxGridTV->Columns(i);
        colunas.push_back({c->HeaderText(), c->Width(), c->FieldName(), AlinhaADireita(c->Field(), true)});
    }
    monta(dados, colunas);
}

void TF_Listagem5::CriaRelatorio(TcxGridDBBandedTableView *cxGridBDTV)
{
    TDataSet *dados = cxGridBDTV->DataController().DataSet();
    QList<Coluna> colunas;
    // Unlike the other two overloads, this one skips columns the view hides.
    for (int i = 0; dados && i < cxGridBDTV->ColumnCount(); ++i) {
        const TcxGridDBColumn *c = cxGridBDTV->Columns(i);
        if (c->Visible())
            colunas.push_back({c->HeaderText(), c->Width(), c->FieldName(), AlinhaADireita(c->Field(), true)});
    }
    monta(dados, colunas);
}
