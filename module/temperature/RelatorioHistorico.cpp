#include "RelatorioHistorico.h"

#include "TDateTime.h"
#include "TRpBand.h"
#include "TRpChart.h"
#include "TextoDosRelatorios.h"

#include <algorithm>

namespace {

constexpr double kAlturaGrafico = 70;

QString dataBr(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString periodo(const HistoricoEquipamento &h)
{
    if (h.de.isNull() && h.ate.isNull())
        return TextoDosRelatorios(QStringLiteral("todas as datas"));
    if (h.de.isNull())
        return TextoDosRelatorios(QStringLiteral("até ")) + dataBr(h.ate);
    if (h.ate.isNull())
        return TextoDosRelatorios(QStringLiteral("desde ")) + dataBr(h.de);
    return dataBr(h.de) + TextoDosRelatorios(QStringLiteral(" a ")) + dataBr(h.ate);
}

QString graus(double v) { return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }

// A stored range may have its ends either way round; null ends draw nothing.
void faixa(std::vector<TRpChart::Band> &out, double x0, double x1, const QVariant &a, const QVariant &b, const QColor &cor)
{
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return;
    out.push_back({x0, x1, std::min(a.toDouble(), b.toDouble()), std::max(a.toDouble(), b.toDouble()), cor});
}

bool mesmasFaixas(const LeituraHistorico &a, const LeituraHistorico &b)
{
    return a.resfriadoIni == b.resfriadoIni && a.resfriadoFim == b.resfriadoFim && a.congeladoMiIni == b.congeladoMiIni
        && a.congeladoMiFim == b.congeladoMiFim && a.congeladoMeIni == b.congeladoMeIni
        && a.congeladoMeFim == b.congeladoMeFim;
}

void poeGrafico(TRpBand *pagina, double topo, const HistoricoEquipamento &h)
{
    auto *grafico = pagina->Add<TRpChart>(QStringLiteral("Grafico"));
    grafico->AlignToBand = TRpBandAlign::baWidth;
    grafico->Top = topo;
    grafico->Height = kAlturaGrafico;
    grafico->EmptyText = TextoDosRelatorios(QStringLiteral("Sem leituras no período"));

    TRpChart::Series veiculo{TextoDosRelatorios(QStringLiteral("Veículo")), QColor(0, 70, 160), {}};
    TRpChart::Series termometro{TextoDosRelatorios(QStringLiteral("Termômetro")), QColor(90, 90, 90), {}};
    for (const LeituraHistorico &l : h.leituras) {
        const double x = DateTimeUtil::fromQDateTime(l.data);
        if (l.temperaturaVeiculo.isValid() && !l.temperaturaVeiculo.isNull())
            veiculo.points.push_back({x, l.temperaturaVeiculo.toDouble(), l.reprovada});
        if (l.temperaturaTermometro.isValid() && !l.temperaturaTermometro.isNull())
            termometro.points.push_back({x, l.temperaturaTermometro.toDouble(), false});
    }
    grafico->Lines = {veiculo, termometro};

    // One set of bands per run of readings judged by the same ranges.
    for (size_t i = 0; i < h.leituras.size();) {
        size_t fim = i;
        while (fim + 1 < h.leituras.size() && mesmasFaixas(h.leituras[fim + 1], h.leituras[i]))
            ++fim;
        const double x0 = DateTimeUtil::fromQDateTime(h.leituras[i].data);
        const double x1 = DateTimeUtil::fromQDateTime(h.leituras[fim + 1 < h.leituras.size() ? fim + 1 : fim].data);
        const LeituraHistorico &l = h.leituras[i];
        faixa(grafico->Bands, x0, x1, l.resfriadoIni, l.resfriadoFim, QColor(205, 230, 250));
        faixa(grafico->Bands, x0, x1, l.congeladoMiIni, l.congeladoMiFim, QColor(215, 240, 215));
        faixa(grafico->Bands, x0, x1, l.congeladoMeIni, l.congeladoMeFim, QColor(235, 220, 245));
        i = fim + 1;
    }
    if (!h.leituras.empty()) {
        const double x0 = DateTimeUtil::fromQDateTime(h.leituras.front().data);
        const double x1 = DateTimeUtil::fromQDateTime(h.leituras.back().data);
        for (int k = 0; k <= 4; ++k) {
            const double x = x0 + (x1 - x0) * k / 4;
            grafico->XLabels.push_back({x, dataBr(DateTimeUtil::toQDateTime(x).date())});
            if (x1 == x0)
                break;
        }
    }
}

} // namespace

RelatorioTabela TabelaHistorico(const HistoricoEquipamento &h)
{
    RelatorioTabela t;
    t.titulo = TextoDosRelatorios(QStringLiteral("Histórico do Equipamento"));
    t.cabecalho = {
        TextoDosRelatorios(QStringLiteral("Equipamento: %1 (código %2)")).arg(h.descricao, QString::number(h.equipamento, 'f', 0)),
        TextoDosRelatorios(QStringLiteral("Período: ")) + periodo(h),
        TextoDosRelatorios(QStringLiteral("Leituras: %1   Reprovadas: %2   Com deriva do termômetro (diferença acima de %3 Cº): %4"))
            .arg(h.leituras.size()).arg(h.reprovadas).arg(graus(h.tolerancia)).arg(h.derivadas),
    };
    using C = RelatorioTabela::Coluna;
    const auto direita = TRpAlignment::taRightJustify;
    t.colunas = {C{TextoDosRelatorios(QStringLiteral("Data")), 26, TFieldType::ftDateTime, TRpAlignment::taLeftJustify, QStringLiteral("dd/mm/yyyy hh:nn")},
                 C{TextoDosRelatorios(QStringLiteral("Código")), 16, TFieldType::ftFloat, direita, QStringLiteral("0")},
                 C{TextoDosRelatorios(QStringLiteral("Empresa")), 45},
                 C{TextoDosRelatorios(QStringLiteral("Veículo Cº")), 18, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
                 C{TextoDosRelatorios(QStringLiteral("Termômetro Cº")), 25, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
                 C{TextoDosRelatorios(QStringLiteral("Diferença Cº")), 19, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
                 C{TextoDosRelatorios(QStringLiteral("Deriva")), 12},
                 C{TextoDosRelatorios(QStringLiteral("Status")), 40},
                 C{TextoDosRelatorios(QStringLiteral("Motorista")), 76}};
    for (const LeituraHistorico &l : h.leituras)
        t.linhas.push_back({l.data, l.id, QStringLiteral("(%1) %2").arg(QString::number(l.empresa, 'f', 0), l.razaoEmpresa),
                            l.temperaturaVeiculo, l.temperaturaTermometro, l.diferencaTermometro,
                            l.derivou ? TextoDosRelatorios(QStringLiteral("Sim")) : QString(), l.status, l.motorista});
    return t;
}

std::unique_ptr<TRpReport> RelatorioHistorico(const HistoricoEquipamento &h, TMemDataSet &dados)
{
    return TabelaHistorico(h).Monta(dados, kAlturaGrafico,
                                    [&h](TRpBand *pagina, double topo) { poeGrafico(pagina, topo, h); });
}
