/*
 * Loads a table's columns and rows into an in-memory data set and builds a landscape report over
 * it. The report has a page header with the title, page count and header lines, a framed band of
 * column titles, and a detail band of bound values. An optional callback adds items shown only on
 * the first page, and optional per-row emphasis is carried in an extra hidden column that the
 * detail band reads before printing each row.
 */
#include "RelatorioTabela.h"

#include "TRpBand.h"

#include <memory>

namespace {

// The height of one text line, in millimetres, shared by header lines, titles and detail rows.
constexpr double kLinha = 4.2;

QFont arial(double pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

TRpLabel *rotulo(TRpBand *band, const QString &texto, double left, double top, double width, const QFont &font)
{
    auto *l = band->Add<TRpLabel>();
    l->Caption = texto;
    l->Font = font;
    l->Left = left;
    l->Top = top;
    l->Width = width;
    l->Height = kLinha;
    return l;
}

} // namespace

std::unique_ptr<TRpReport> RelatorioTabela::Monta(TMemDataSet &dados, double alturaAcima,
                                                  const std::function<void(TRpBand *, double)> &acimaDaTabela) const
{
    // The data set is closed and its columns replaced, so calling Monta again on the same data set
    // discards the earlier table.
    dados.Close();
    dados.Columns.clear();
    // Columns are named C0, C1, …, which the detail items bind to by index, not by title.
    for (int i = 0; i < colunas.size(); ++i)
        dados.Columns.push_back({QStringLiteral("C%1").arg(i), colunas[i].tipo});
    dados.Rows = linhas;
    const bool comDestaque = !destacadas.empty();
    if (comDestaque) {
        // The emphasis travels with its row, one column past the printed ones.
        dados.Columns.push_back({QStringLiteral("DESTAQUE"), TFieldType::ftString});
        // Rows past the end of destacadas, or marked false, get an empty flag, so only an explicit
        // true prints bold.
        for (size_t i = 0; i < dados.Rows.size(); ++i)
            dados.Rows[i].push_back(i < destacadas.size() && destacadas[i] ? QStringLiteral("S") : QString());
    }
    dados.Open();

    auto report = std::make_unique<TRpReport>();
    report->Title = titulo;
    report->Page.Orientation = TRpOrientation::poLandscape;
    report->Font = arial(8);
    report->DataSet = &dados;

    const double largura = report->Page.PrintableWidth();
    double topo = 0;
    TRpBand *pagina = report->AddBand(TRpBandKind::bkPageHeader, QStringLiteral("Cabecalho"));
    // The title stops 40 mm short of the right edge, leaving room for the right-aligned page count
    // on the same line.
    rotulo(pagina, titulo, 0, topo, largura - 40, arial(12, true));
    auto *numeroDaPagina = pagina->Add<TRpSystemData>();
    numeroDaPagina->Data = TRpSystemDataKind::sdPageNofM;
    numeroDaPagina->AlignToBand = TRpBandAlign::baRight;
    numeroDaPagina->Alignment = TRpAlignment::taRightJustify;
    numeroDaPagina->Top = topo;
    topo += 6;
    for (const QString &linha : cabecalho) {
        rotulo(pagina, linha, 0, topo, largura, arial(8));
        topo += kLinha;
    }
    topo += 1;
    // With three header lines the band is 6 + 3 × 4.2 + 1 = 19.6 mm high.
    pagina->Height = topo;
    if (acimaDaTabela) {
        // Items the callback adds are found by their position after the ones already on the band,
        // so it must only add items and not remove any.
        const size_t antes = pagina->Items().size();
        acimaDaTabela(pagina, topo);
        std::vector<TRpItem *> primeiraPagina(pagina->Items().begin() + antes, pagina->Items().end());
        // The header prints once per page, in order: the first time is the first page.
        auto paginas = std::make_shared<int>(0);
        // The counter is reset at each run, so a second preview or print again treats its first
        // header as page one.
        report->BeforePrint = [paginas](QObject *) { *paginas = 0; };
        pagina->BeforePrint = [paginas, primeiraPagina, topo, alturaAcima](QObject *sender) {
            const bool primeira = ++*paginas == 1;
            for (TRpItem *item : primeiraPagina)
                item->Visible = primeira;
            // The first page grows to fit the extra items. With a 19.6 mm band and 70 mm above the
            // table it becomes 90.6 mm; later pages hide those items and keep 19.6.
            static_cast<TRpBand *>(sender)->Height = primeira ? topo + alturaAcima + 1 : topo;
        };
    }

    TRpBand *titulos = report->AddBand(TRpBandKind::bkColumnHeader, QStringLiteral("Titulos"), kLinha + 1);
    titulos->FrameBottom = true;
    TRpBand *detalhe = report->AddBand(TRpBandKind::bkDetail, QStringLiteral("Detalhe"), kLinha);
    std::vector<TRpDBText *> valores;
    double esquerda = 0;
    // Columns are laid out left to right by their widths. Titles and values are 1 mm narrower than
    // the column, which leaves a gap between neighbours.
    for (int i = 0; i < colunas.size(); ++i) {
        const Coluna &c = colunas[i];
        rotulo(titulos, c.titulo, esquerda, 0.5, c.largura - 1, arial(8, true))->Alignment = c.alinhamento;
        auto *valor = detalhe->Add<TRpDBText>();
        valor->DataSet = &dados;
        valor->DataField = QStringLiteral("C%1").arg(i);
        valor->DisplayFormat = c.formato;
        valor->Font = arial(8);
        valor->Alignment = c.alinhamento;
        valor->Left = esquerda;
        valor->Width = c.largura - 1;
        valor->Height = kLinha;
        valores.push_back(valor);
        esquerda += c.largura;
    }
    if (comDestaque)
        detalhe->BeforePrint = [&dados, valores](QObject *) {
            const bool destaque = dados.FieldByName(QStringLiteral("DESTAQUE"))->AsString() == QLatin1String("S");
            for (TRpDBText *valor : valores) {
                valor->Font.setBold(destaque);
                valor->FontColor = destaque ? QColor(150, 0, 0) : QColor(Qt::black);
            }
        };
    return report;
}
