/*
 * Draws an equipment's history chart on a report page. Print converts the item's box to pixels and
 * calls montaGrafico. montaGrafico builds a QChart in a new QGraphicsScene in this order: range
 * bands from Faixas, then either per-reading lines or per-period minimum-maximum areas, then the
 * failing readings. It lays the chart out at once, and the draw command renders the scene into its
 * destination later; the lambda holds the shared_ptr, so the scene lives as long as the command.
 * Periodo picks the day or week bucket that both the aggregated bands and the temperature areas
 * use.
 */
#include "GraficoHistorico.h"

#include "TDateTime.h"
#include "TextoDosRelatorios.h"

#include <QAreaSeries>
#include <QChart>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// 96 pixels per inch over 25.4 mm per inch, about 3.78 px/mm, so a 100 mm box is laid out about
// 378 px wide.
constexpr double kPxPorMm = 96.0 / 25.4; // the chart is laid out in screen pixels of its box

bool temValor(const QVariant &v) { return v.isValid() && !v.isNull(); }

// Converts a TDateTime day count to milliseconds since the epoch, the unit the chart's x values
// use.
double msDe(double x) { return double(DateTimeUtil::toQDateTime(x).toMSecsSinceEpoch()); }

// kTipos is indexed by Faixa::tipo and by limites: 0 chilled, 1 frozen internal market, 2 frozen
// export.
struct Tipo {
    const char *nome;
    QColor cor;
    Qt::BrushStyle estilo;
};
// Hatched export band: where it overlaps the internal-market one, both show.
const Tipo kTipos[] = {{"Resfriado - MI", QColor(110, 170, 230, 90), Qt::SolidPattern},
                       {"Congelado - MI", QColor(110, 200, 120, 90), Qt::SolidPattern},
                       {"Congelado - ME", QColor(150, 80, 190, 200), Qt::BDiagPattern}};

// Any kind other than 0 or 1 yields the export bounds.
std::pair<QVariant, QVariant> limites(const LeituraHistorico &l, int tipo)
{
    switch (tipo) {
    case 0:
        return {l.resfriadoIni, l.resfriadoFim};
    case 1:
        return {l.congeladoMiIni, l.congeladoMiFim};
    default:
        return {l.congeladoMeIni, l.congeladoMeFim};
    }
}

QFont fonte(double px, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    // The size is rounded and kept at least 1 px, so a very small request never gives a zero pixel
    // size.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setBold(negrito);
    return f;
}

// A mark series of the readings, one symbol each.
QScatterSeries *marcas(const QString &nome, const QColor &cor, double tamanho, QScatterSeries::MarkerShape forma)
{
    auto *s = new QScatterSeries;
    s->setName(nome);
    s->setColor(cor);
    s->setBorderColor(cor.darker(130));
    s->setMarkerSize(tamanho);
    s->setMarkerShape(forma);
    return s;
}

// Qt Charts lays itself out on posted layout requests: done now, since a
// report is prepared without returning to the event loop (and only those, so
// that no other event of the host runs in the middle of a print).
void assentaGrafico(QChart *grafico)
{
    // The flush before activate() handles the requests queued while items and series were set up;
    // the flush after it handles any queued during activation.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    grafico->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The chart, laid out for a box of `tamanho` pixels; owned by its scene.
std::shared_ptr<QGraphicsScene> montaGrafico(const HistoricoEquipamento &h, const QSizeF &tamanho)
{
    // The scene takes the chart once it is added, and the chart takes the axes and series given to
    // it.
    auto cena = std::make_shared<QGraphicsScene>();
    auto *grafico = new QChart;
    cena->addItem(grafico);
    grafico->setGeometry(QRectF(QPointF(0, 0), tamanho));
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setBackgroundRoundness(0);
    grafico->setMargins(QMargins(2, 2, 2, 2));
    grafico->layout()->setContentsMargins(0, 0, 0, 0);
    grafico->legend()->setAlignment(Qt::AlignRight);
    grafico->legend()->setFont(fonte(9));

    // Only readings with at least one temperature count toward the x range; the first and last of
    // them give its ends.
    std::vector<const LeituraHistorico *> comTemperatura;
    for (const LeituraHistorico &l : h.leituras)
        if (temValor(l.temperaturaVeiculo) || temValor(l.temperaturaTermometro))
            comTemperatura.push_back(&l);
    if (comTemperatura.empty()) {
        grafico->legend()->hide();
        grafico->setTitleFont(fonte(11));
        // With no readings at all, or with readings none of which has a temperature, the chart
        // shows only a title, the latter with the count of every reading.
        grafico->setTitle(h.leituras.empty()
                              ? TextoDosRelatorios(QStringLiteral("Sem leituras no período"))
                              : TextoDosRelatorios(QStringLiteral("Nenhuma das %1 leituras do período tem temperatura"))
                                    .arg(h.leituras.size()));
        assentaGrafico(grafico);
        return cena;
    }

    // The x range: the readings, with a margin (a day each way for a single one).
    const double primeiro = DateTimeUtil::fromQDateTime(comTemperatura.front()->data);
    const double ultimo = DateTimeUtil::fromQDateTime(comTemperatura.back()->data);
    // A 50-day span gets 1 day of margin on each side (2%); a single reading, or readings at the
    // same instant, get a full day each way.
    const double folga = ultimo > primeiro ? (ultimo - primeiro) * 0.02 : 1.0;
    const double x0 = primeiro - folga, x1 = ultimo + folga;
    // Aggregation depends on the count of all readings, including those without temperature: 301
    // readings switches to min-max areas.
    const bool agregado = h.leituras.size() > GraficoHistorico::kLeiturasUmaAUma;
    const double periodo = GraficoHistorico::Periodo(h);

    auto *eixoX = new QDateTimeAxis;
    eixoX->setRange(DateTimeUtil::toQDateTime(x0), DateTimeUtil::toQDateTime(x1));
    // Spans over 2 days show dates only; shorter ones add the time.
    eixoX->setFormat(x1 - x0 > 2 ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM hh:mm"));
    eixoX->setLabelsFont(fonte(9));
    // A date label is about 45 px wide: one every 90 px never touches the next.
    eixoX->setTickCount(std::clamp(int(tamanho.width() / 90), 2, 12));
    eixoX->setGridLineColor(QColor(225, 225, 225));
    auto *eixoY = new QValueAxis;
    eixoY->setTitleText(QStringLiteral("°C"));
    eixoY->setTitleFont(fonte(9, true));
    eixoY->setLabelsFont(fonte(9));
    eixoY->setLabelFormat(QStringLiteral("%.0f"));
    eixoY->setGridLineColor(QColor(225, 225, 225));
    grafico->addAxis(eixoX, Qt::AlignBottom);
    grafico->addAxis(eixoY, Qt::AlignLeft);

    // The extremes start inverted so that the first value measured sets both. Every band bound and
    // every plotted temperature goes through mede.
    double yMin = 1e9, yMax = -1e9;
    auto mede = [&](double y) {
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    };
    auto adiciona = [&](QAbstractSeries *s) {
        grafico->addSeries(s);
        s->attachAxis(eixoX);
        s->attachAxis(eixoY);
    };

    // Bands, behind the readings; one legend entry per kind of range.
    bool tipoNaLegenda[3] = {false, false, false};
    // When aggregated, the bands cover whole days or weeks; otherwise each reading's ranges run
    // from midpoint to midpoint.
    for (const GraficoHistorico::Faixa &f : GraficoHistorico::Faixas(h, x0, x1, agregado ? periodo : 0)) {
        auto *alto = new QLineSeries, *baixo = new QLineSeries;
        // Each band is a pair of step lines, one at alta and one at baixa. A gap between
        // stretches, including one from x0 to the first stretch, gets both lines at baixa, so the
        // area there has zero height. For example, stretches (1,3) and (5,6) leave nothing drawn
        // between 3 and 5.
        double fim = x0;
        for (const auto &[a, b] : f.trechos) {
            if (a > fim) { // out of force in between: no height
                alto->append(msDe(fim), f.baixa);
                alto->append(msDe(a), f.baixa);
                baixo->append(msDe(fim), f.baixa);
                baixo->append(msDe(a), f.baixa);
            }
            alto->append(msDe(a), f.alta);
            alto->append(msDe(b), f.alta);
            baixo->append(msDe(a), f.baixa);
            baixo->append(msDe(b), f.baixa);
            fim = b;
        }
        auto *area = new QAreaSeries(alto, baixo);
        const Tipo &tipo = kTipos[f.tipo];
        area->setName(TextoDosRelatorios(QString::fromUtf8(tipo.nome)));
        area->setPen(Qt::NoPen);
        area->setBrush(QBrush(tipo.cor, tipo.estilo));
        adiciona(area);
        mede(f.baixa);
        mede(f.alta);
        // exchange returns the earlier flag, so only the first band of each kind keeps its legend
        // entry; later bands of that kind with other bounds are hidden from the legend.
        const bool repetida = std::exchange(tipoNaLegenda[f.tipo], true);
        for (QLegendMarker *m : grafico->legend()->markers(area)) {
            // The legend swatch uses alpha 160 against the band's own alpha, so it stays legible
            // next to the text.
            m->setBrush(QBrush(QColor(tipo.cor.red(), tipo.cor.green(), tipo.cor.blue(), 160), tipo.estilo));
            m->setPen(QPen(tipo.cor.darker(140), 0.5));
            m->setVisible(!repetida); // one entry per kind, whatever the companies
        }
    }

    const QColor azul(0, 70, 160), cinza(100, 100, 100);
    // The pointer to member lets the same loop read either temperature. The grey colour is also
    // what selects the dashed pen and square marks.
    struct Temperatura {
        QString nome;
        QColor cor;
        QVariant LeituraHistorico::*campo;
    } temperaturas[] = {{TextoDosRelatorios(QStringLiteral("Veículo")), azul, &LeituraHistorico::temperaturaVeiculo},
                        {TextoDosRelatorios(QStringLiteral("Termômetro")), cinza,
                         &LeituraHistorico::temperaturaTermometro}};
    for (const Temperatura &t : temperaturas) {
        // Up to the threshold, each temperature is a line plus a scatter over every reading that
        // has it; the scatter's legend entry is hidden in favour of the line's.
        if (!agregado) {
            auto *linha = new QLineSeries;
            linha->setName(t.nome);
            QPen caneta(t.cor, 1.2);
            if (t.cor == cinza)
                caneta.setStyle(Qt::DashLine);
            linha->setPen(caneta);
            auto *pontos = marcas(t.nome, t.cor, 5,
                                  t.cor == cinza ? QScatterSeries::MarkerShapeRectangle
                                                 : QScatterSeries::MarkerShapeCircle);
            for (const LeituraHistorico &l : h.leituras)
                if (temValor(l.*t.campo)) {
                    const double x = msDe(DateTimeUtil::fromQDateTime(l.data)), y = (l.*t.campo).toDouble();
                    linha->append(x, y);
                    pontos->append(x, y);
                    mede(y);
                }
            adiciona(linha);
            adiciona(pontos);
            for (QLegendMarker *m : grafico->legend()->markers(linha))
                m->setShape(QLegend::MarkerShapeFromSeries);
            for (QLegendMarker *m : grafico->legend()->markers(pontos))
                m->setVisible(false); // the line's entry names them
            continue;
        }
        // Per day (or week): the lowest and the highest reading.
        std::map<long long, std::pair<double, double>> faixas;
        for (const LeituraHistorico &l : h.leituras)
            if (temValor(l.*t.campo)) {
                const double y = (l.*t.campo).toDouble();
                // The bucket key is floor(x / periodo): with periodo 7, days 14.0 to 20.99 share
                // key 2. try_emplace seeds both ends with y, so the min and max that follow are
                // harmless for a new key.
                const auto chave = (long long)std::floor(DateTimeUtil::fromQDateTime(l.data) / periodo);
                auto [it, novo] = faixas.try_emplace(chave, y, y);
                it->second.first = std::min(it->second.first, y);
                it->second.second = std::max(it->second.second, y);
                mede(y);
            }
        auto *alto = new QLineSeries, *baixo = new QLineSeries;
        for (const auto &[chave, mm] : faixas) {
            // Each bucket is drawn at its middle, (key + 0.5) × periodo: midday for days and
            // mid-week for weeks.
            const double x = msDe((double(chave) + 0.5) * periodo);
            alto->append(x, mm.second);
            baixo->append(x, mm.first);
        }
        auto *area = new QAreaSeries(alto, baixo);
        area->setName(t.nome
                      + (periodo >= 7 ? TextoDosRelatorios(QStringLiteral(" (mín.–máx. da semana)"))
                                      : TextoDosRelatorios(QStringLiteral(" (mín.–máx. do dia)"))));
        QColor preenchimento = t.cor;
        preenchimento.setAlpha(60);
        area->setBrush(preenchimento);
        area->setPen(QPen(t.cor, 0.6));
        adiciona(area);
    }

    // Failing readings are marked at their vehicle temperature, smaller when aggregated; their
    // legend entry shows only when at least one was marked.
    auto *reprovadas = marcas(TextoDosRelatorios(QStringLiteral("Reprovada")), QColor(210, 0, 0), agregado ? 5 : 8,
                              QScatterSeries::MarkerShapeTriangle);
    for (const LeituraHistorico &l : h.leituras)
        if (l.reprovada && temValor(l.temperaturaVeiculo))
            reprovadas->append(msDe(DateTimeUtil::fromQDateTime(l.data)), l.temperaturaVeiculo.toDouble());
    adiciona(reprovadas);
    for (QLegendMarker *m : grafico->legend()->markers(reprovadas)) {
        m->setShape(QLegend::MarkerShapeFromSeries);
        m->setVisible(reprovadas->count() > 0);
    }

    // The margin is at least 1 °C: for yMin 2 and yMax 6, 5% is 0.2, so the range is 1 to 7 before
    // nice numbers widen it.
    const double margem = std::max(1.0, (yMax - yMin) * 0.05);
    eixoY->setRange(yMin - margem, yMax + margem);
    eixoY->applyNiceNumbers();
    assentaGrafico(grafico);
    return cena;
}

} // namespace

GraficoHistorico::GraficoHistorico(TRpBand *band) : TRpItem(band) {}

// Fewer than two readings gives a day. Otherwise the span from the first to the last reading,
// counting those without temperature, decides: over 366 days gives 7.
double GraficoHistorico::Periodo(const HistoricoEquipamento &h)
{
    if (h.leituras.size() < 2)
        return 1;
    const double dias = DateTimeUtil::fromQDateTime(h.leituras.back().data)
                        - DateTimeUtil::fromQDateTime(h.leituras.front().data);
    return dias > 366 ? 7 : 1;
}

std::vector<GraficoHistorico::Faixa> GraficoHistorico::Faixas(const HistoricoEquipamento &h, double x0, double x1,
                                                              double periodo)
{
    std::vector<Faixa> faixas;
    // Bands are matched by kind and exact bounds, with the bounds put in order first, so reversed
    // bounds share a band; the search is linear over the bands found so far.
    auto faixaDe = [&](int tipo, double a, double b) -> Faixa & {
        const double baixa = std::min(a, b), alta = std::max(a, b);
        for (Faixa &f : faixas)
            if (f.tipo == tipo && f.baixa == baixa && f.alta == alta)
                return f;
        faixas.push_back({tipo, baixa, alta, {}});
        return faixas.back();
    };
    // A stretch that starts at or before the end of the band's last one extends it instead of
    // adding a new one. For example, readings at days 10, 12 and 16 with the same bounds give [x0,
    // 11], [11, 14], [14, x1], which merge into one stretch [x0, x1].
    auto emVigor = [](Faixa &f, double a, double b) {
        if (!f.trechos.empty() && f.trechos.back().second >= a)
            f.trechos.back().second = std::max(f.trechos.back().second, b); // runs on
        else
            f.trechos.emplace_back(a, b);
    };
    const size_t n = h.leituras.size();
    for (size_t i = 0; i < n; ++i) {
        const LeituraHistorico &l = h.leituras[i];
        const double x = DateTimeUtil::fromQDateTime(l.data);
        double a, b;
        if (periodo > 0) {
            // When aggregating, the stretch is the reading's whole day or week, clipped to [x0,
            // x1].
            a = std::max(x0, std::floor(x / periodo) * periodo);
            b = std::min(x1, (std::floor(x / periodo) + 1) * periodo);
        } else {
            a = i == 0 ? x0 : (DateTimeUtil::fromQDateTime(h.leituras[i - 1].data) + x) / 2;
            b = i + 1 == n ? x1 : (x + DateTimeUtil::fromQDateTime(h.leituras[i + 1].data)) / 2;
        }
        for (int tipo = 0; tipo < 3; ++tipo) {
            const auto [ini, fim] = limites(l, tipo);
            // A kind whose start or end bound is missing adds nothing, so a reading read without
            // ranges contributes no band.
            if (temValor(ini) && temValor(fim))
                emVigor(faixaDe(tipo, ini.toDouble(), fim.toDouble()), a, b);
        }
    }
    return faixas;
}

double GraficoHistorico::Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const QRectF caixa = BoxOn(bandWidth, Width);
    // Without a history the item draws nothing but still takes its box.
    if (!Historico)
        return caixa.bottom();
    // The chart is built fresh on each Print, in pixels of the box. render() maps that pixel
    // rectangle onto the destination, ignoring aspect ratio.
    const QSizeF tamanho(caixa.width() * kPxPorMm, caixa.height() * kPxPorMm);
    std::shared_ptr<QGraphicsScene> cena = montaGrafico(*Historico, tamanho);
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Paint;
    c.rect = caixa;
    c.paint = [cena, tamanho](QPainter &painter, const QRectF &destino) {
        cena->render(&painter, destino, QRectF(QPointF(0, 0), tamanho), Qt::IgnoreAspectRatio);
    };
    out.push_back(std::move(c));
    return caixa.bottom();
}
