/*
 * Lists the stored accounting inconsistencies in a grid and prints them as a report. The
 * constructor adds a print button and its menu item to the inherited tool bar, sets up the query
 * and its data source, and builds the grid and the report from the column tables. It then calls
 * FormCreate and opens the query. FormCreate stores the company name and the period text, which
 * RelatorioBeforePrint copies into the report header at each print. The grid's description column
 * is resized by an event filter each time the grid viewport changes size, so it fills the width
 * the other columns leave.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "TApplication.h"

#include "FormatSettings.h"
#include "Rotinas.h"
#include "TDateTime.h"
#include "TRpItems.h"
#include "TcxGrid.h"
#include "TcxGridColumn.h"
#include "TcxGridDBTableView.h"
#include "U_Datamodule_Library.h"

#include <QEvent>
#include <algorithm>
#include <functional>
#include <QStyle>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// Grid columns: field, title, designed width (0: whatever room is left).
struct Coluna {
    const char *campo;
    const char *titulo;
    int largura;
};
// The grid shows DESCRICAO, the first 250 characters the query cuts from DESCRICAO_ERRO; its width
// of 0 leaves sizing to ajustaDescricao.
const Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};
// Floor for the description column, so a narrow window leaves it this wide instead of shrinking it
// further.
constexpr int kLarguraMinimaDescricao = 120;

// Report columns in millimetres across the 197.3 mm between the margins: the
// description memo takes the rest of the line and grows downwards.
struct ColunaRelatorio {
    const char *campo;
    const char *titulo;
    double esquerda, largura;
    bool direita;
};
// The description starts at 127 and is 70.3 wide, ending at 197.3, the full line; the report
// prints the whole DESCRICAO_ERRO, not the grid's cut text.
const ColunaRelatorio kColunasRelatorio[] = {
    {"CODIGO_EMPRESA", "Empresa", 0, 15, true}, {"DATA", "Data", 18, 20, false},
    {"CHAVE", "Chave", 40, 20, true},           {"ESPECIE", "Espécie", 63, 30, false},
    {"DOCUMENTO", "Documento", 95, 30, false},  {"DESCRICAO_ERRO", "Descrição", 127, 70.3, false},
};

// Runs an action whenever the watched widget changes size.
class AoRedimensionar : public QObject {
public:
    AoRedimensionar(std::function<void()> acao, QObject *dono) : QObject(dono), acao_(std::move(acao)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            acao_();
        // Returning false lets the viewport handle the resize as usual; the filter only watches.
        return false;
    }

private:
    std::function<void()> acao_;
};

// Converts the date and formats only its date part with the locale's short date pattern.
QString dataCurta(TDateTime data)
{
    return DateTimeUtil::toQDateTime(data).date().toString(FormatSettings().QtShortDateFormat());
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QObject *owner)
    : TF_Single_Form5(owner),
      B_Imprime(new TSpeedButton(ToolBar1)),
      Q_Inconsistencia(new TQuery(this)),
      DS_Inconsistencia(new TDataSource(this)),
      Relatorio(new TRpReport(this))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    SetClientSize(885, 560);

    ToolBar1->AddDivider();
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->SetCaption(QStringLiteral("&Imprime"));
    B_Imprime->SetHint(QStringLiteral("Imprimir o relatório"));
    B_Imprime->SetGlyph(StandardIcon(this, QStyle::SP_DialogApplyButton));
    ToolBar1->Add(B_Imprime);
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };
    // Like every tool-bar button, it has its menu item and shortcut.
    Imprime1 = PopupMenu3->AddItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P));
    Imprime1->OnClick = [this](QObject *s) { Imprime1Click(s); };
    // Adding the item to the window keeps its Ctrl+P shortcut active while the popup menu is
    // closed.
    addAction(Imprime1);

    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->DatabaseName = QStringLiteral("Data_Base");
    // Sorted by date, then by species, and this order is what both the grid and the report show.
    Q_Inconsistencia->SQL().Assign({QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
                                    QStringLiteral("  FROM VERAN_FIS.INCONSISTENCIA_CONTABILIZACAO I"),
                                    QStringLiteral(" ORDER BY I.DATA, I.ESPECIE")});
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    criaGrade();
    criaRelatorio();
    // The window follows the module's language; the printed report stays in Portuguese.
    if (DataModule_Library)
        Translate(DataModule_Library->siLangDispatcher_Main,
                  {QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});

    // FormCreate runs once the grid, report and translation exist; the query opens last, after the
    // grid is bound to it.
    FormCreate(this);
    Q_Inconsistencia->Open();
}

void TF_ProcessarContabilizacaoInconsistencia::criaGrade()
{
    auto *area = new QVBoxLayout(ClientArea());
    area->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new TcxGrid(ClientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    area->addWidget(cxGrid1);
    cxGrid1Level1 = cxGrid1->AddLevel();
    cxGrid1DBTableView1 = new TcxGridDBTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->DataController().SetDataSource(DS_Inconsistencia);
    // Columns are added between BeginUpdate and EndUpdate so the view is rebuilt once, not per
    // column.
    cxGrid1DBTableView1->BeginUpdate();
    TcxGridDBColumn **colunas[] = {&cxGrid1DBTableView1CODIGO_EMPRESA, &cxGrid1DBTableView1DATA,
                                   &cxGrid1DBTableView1CHAVE,          &cxGrid1DBTableView1ESPECIE,
                                   &cxGrid1DBTableView1DOCUMENTO,      &cxGrid1DBTableView1DESCRICAO};
    // The count of 6 matches both kColunas and the array of member pointers, which receive the
    // created columns in the same order.
    for (int i = 0; i < 6; ++i) {
        TcxGridDBColumn *c = cxGrid1DBTableView1->CreateColumn();
        c->setObjectName(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(kColunas[i].campo));
        c->SetFieldName(QLatin1String(kColunas[i].campo));
        c->SetCaption(QString::fromUtf8(kColunas[i].titulo));
        if (kColunas[i].largura > 0)
            c->SetWidth(kColunas[i].largura);
        c->SetHeaderAlignmentHorz(Qt::AlignHCenter);
        *colunas[i] = c;
    }
    cxGrid1DBTableView1->OptionsView.Footer = true;
    // Footer summary counting the rows, shown under the company column.
    cxGrid1DBTableView1->DataController().Summary().AddFooterItem(TcxSummaryKind::skCount, QStringLiteral("Total:,0"),
                                                                  cxGrid1DBTableView1CODIGO_EMPRESA);
    cxGrid1DBTableView1->EndUpdate();
    cxGrid1Level1->SetGridView(cxGrid1DBTableView1);
    // The filter is owned by the window and watches the grid's viewport, so each viewport resize
    // recomputes the description width.
    cxGrid1DBTableView1->Site()->viewport()->installEventFilter(
        new AoRedimensionar([this] { ajustaDescricao(); }, this));
    // Called once now, since no resize event may arrive before the window is first laid out.
    ajustaDescricao();
}

// The other five columns at their designed widths total 491, so an 885 pixel viewport leaves 394
// for the description, while a 560 pixel one leaves 69, raised to 120.
void TF_ProcessarContabilizacaoInconsistencia::ajustaDescricao()
{
    int outras = 0;
    for (int i = 0; i < cxGrid1DBTableView1->ColumnCount(); ++i)
        if (cxGrid1DBTableView1->Columns(i) != cxGrid1DBTableView1DESCRICAO)
            outras += cxGrid1DBTableView1->Columns(i)->Width();
    const int resto = cxGrid1DBTableView1->Site()->viewport()->width() - outras;
    const int largura = std::max(kLarguraMinimaDescricao, resto);
    // Skipped when the width already matches, so a resize that changes nothing sets nothing.
    if (cxGrid1DBTableView1DESCRICAO->Width() != largura)
        cxGrid1DBTableView1DESCRICAO->SetWidth(largura);
}

void TF_ProcessarContabilizacaoInconsistencia::criaRelatorio()
{
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->Title = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio->Page.MarginTop = 6.35;
    Relatorio->Page.MarginLeft = 6.35;
    Relatorio->Page.MarginRight = 6.35;
    Relatorio->Page.MarginBottom = 19.05;
    Relatorio->Font = QFont(QStringLiteral("Arial"));
    Relatorio->Font.setPointSizeF(9);
    Relatorio->DataSet = Q_Inconsistencia;
    // BeforePrint fills the company and period labels from values stored by FormCreate.
    Relatorio->BeforePrint = [this](QObject *s) { RelatorioBeforePrint(s); };

    auto label = [](TRpBand *band, const QString &caption, double left, double top, double width) {
        auto *l = band->Add<TRpLabel>();
        l->Caption = caption;
        l->Left = left;
        l->Top = top;
        l->Width = width;
        return l;
    };
    auto regua = [](TRpBand *band, double top) {
        auto *r = band->Add<TRpLine>();
        r->Top = top;
        r->Height = 0.5;
        r->AlignToBand = TRpBandAlign::baWidth;
    };

    // Page header, 30 high: title at the right, a ruler, company and period lines, a ruler, the
    // column titles, a ruler.
    TRpBand *cabecalho = Relatorio->AddBand(TRpBandKind::bkPageHeader, QStringLiteral("Cabecalho"), 30);
    TRpLabel *titulo = label(cabecalho, Relatorio->Title, 0, 0, 120);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->Font.setPointSizeF(14);
    titulo->Font.setBold(true);
    titulo->Height = 7;
    titulo->Alignment = TRpAlignment::taRightJustify;
    titulo->AlignToBand = TRpBandAlign::baRight;
    regua(cabecalho, 8);
    label(cabecalho, QStringLiteral("Empresa:"), 0, 10, 17)->Font.setBold(true);
    // The company and period labels start as "-" and get their text only in RelatorioBeforePrint.
    lblEmpresa = label(cabecalho, QStringLiteral("-"), 18, 10, 170);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    label(cabecalho, QStringLiteral("Período:"), 0, 15, 17)->Font.setBold(true);
    lblPeriodo = label(cabecalho, QStringLiteral("-"), 18, 15, 170);
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    regua(cabecalho, 21.5);
    for (const ColunaRelatorio &c : kColunasRelatorio) {
        TRpLabel *t = label(cabecalho, QString::fromUtf8(c.titulo), c.esquerda, 23, c.largura);
        t->Font.setBold(true);
        if (c.direita)
            t->Alignment = TRpAlignment::taRightJustify;
    }
    regua(cabecalho, 28.5);

    TRpBand *detalhe = Relatorio->AddBand(TRpBandKind::bkDetail, QStringLiteral("Detalhe"), 5);
    for (const ColunaRelatorio &c : kColunasRelatorio) {
        TRpCustomText *texto;
        // Only the description is a stretching memo; a long error text makes its detail band grow
        // downwards instead of being cut.
        if (QLatin1String(c.campo) == QLatin1String("DESCRICAO_ERRO")) {
            auto *memo = detalhe->Add<TRpDBMemo>(QStringLiteral("memoDescricao"));
            memo->DataSet = Q_Inconsistencia;
            memo->DataField = QLatin1String(c.campo);
            memo->Stretch = true;
            texto = memo;
        } else {
            auto *campo = detalhe->Add<TRpDBText>();
            campo->DataSet = Q_Inconsistencia;
            campo->DataField = QLatin1String(c.campo);
            // The date prints in the locale's short format, as in the window's period text.
            if (QLatin1String(c.campo) == QLatin1String("DATA"))
                campo->DisplayFormat = FormatSettings().ShortDateFormat;
            texto = campo;
        }
        texto->Left = c.esquerda;
        texto->Top = 0.5;
        texto->Width = c.largura;
        texto->Height = 4;
        if (c.direita)
            texto->Alignment = TRpAlignment::taRightJustify;
    }

    // Page footer: a ruler, a fixed caption, the issue date and the page number, aligned to the
    // band's right edge.
    TRpBand *rodape = Relatorio->AddBand(TRpBandKind::bkPageFooter, QStringLiteral("Rodape"), 8);
    regua(rodape, 0.5);
    label(rodape, QStringLiteral("Veran - Sistemas Corporativos - RB"), 0, 2, 80);
    label(rodape, QStringLiteral("Emissão:"), 110, 2, 16);
    auto *emissao = rodape->Add<TRpSystemData>(QStringLiteral("sdEmissao"));
    emissao->Data = TRpSystemDataKind::sdDate;
    emissao->Left = 126;
    emissao->Top = 2;
    emissao->Width = 25;
    label(rodape, QStringLiteral("Pag.:"), 165, 2, 10);
    auto *pagina = rodape->Add<TRpSystemData>(QStringLiteral("sdPagina"));
    pagina->Data = TRpSystemDataKind::sdPageNumber;
    pagina->Left = 177;
    pagina->Top = 2;
    pagina->Width = 20;
    pagina->Alignment = TRpAlignment::taRightJustify;
    pagina->AlignToBand = TRpBandAlign::baRight;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // The base class's FormCreate runs first; the company code is converted to a number before its
    // name is looked up.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // The server's date is read once for each end of the period.
    const QString inicio = dataCurta(DataHoraServidor());
    // Both ends of the period use the server's current date, so the period reads as one day.
    sPeriodoContabil = inicio + QStringLiteral(" a ") + dataCurta(DataHoraServidor());
}

// Adds nothing to the inherited show behaviour.
void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender) { TF_Single_Form5::FormShow(Sender); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // Straight to the printer, no preview; with no printer the user may save a PDF.
    Relatorio->DeviceType = QStringLiteral("Printer");
    Relatorio->Print();
}

// The menu item clicks the tool-bar button, so both paths print the same way.
void TF_ProcessarContabilizacaoInconsistencia::Imprime1Click(QObject *) { B_Imprime->Click(); }

// Runs before each print, so later changes to the stored company or period show on the next print.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *)
{
    lblEmpresa->Caption = sEmpresaContabil;
    lblPeriodo->Caption = sPeriodoContabil;
}
