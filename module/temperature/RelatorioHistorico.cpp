/*
 * Turns an equipment history into table rows and header lines for RelatorioTabela, one row per
 * reading in the order the history holds them. It also builds the report through Monta, placing a
 * history chart above the table on the first page only. The chart keeps a pointer to the history
 * rather than a copy.
 */
#include "RelatorioHistorico.h"

#include "GraficoHistorico.h"
#include "TRpBand.h"
#include "TextoDosRelatorios.h"

namespace {

// The space reserved on the first page for the chart, passed both to Monta and to the chart item
// so they agree.
constexpr double kAlturaGrafico = 70;

QString dataBr(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Open ends are worded rather than left blank. For instance, only ate set gives "até 31/12/2024"
// and only de set gives "desde …".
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

// Formats with one decimal and a comma, so a tolerance of 2.0 prints as "2,0".
QString graus(double v) { return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace

// The values pushed for each row must follow the column order below; Monta binds value i to column
// i by position.
RelatorioTabela TabelaHistorico(const HistoricoEquipamento &h)
{
    RelatorioTabela t;
    t.titulo = TextoDosRelatorios(QStringLiteral("Histórico do Equipamento"));
    t.cabecalho = {
        TextoDosRelatorios(QStringLiteral("Equipamento: %1 (código %2)"))
            .arg(h.descricao, QString::number(h.equipamento, 'f', 0)),
        TextoDosRelatorios(QStringLiteral("Período: ")) + periodo(h),
        TextoDosRelatorios(
            QStringLiteral("Leituras: %1   Reprovadas: %2   Com deriva do termômetro (diferença acima de %3 Cº): %4"))
            .arg(h.leituras.size())
            .arg(h.reprovadas)
            .arg(graus(h.tolerancia))
            .arg(h.derivadas),
    };
    using C = RelatorioTabela::Coluna;
    const auto direita = TRpAlignment::taRightJustify;
    t.colunas = {
        C{TextoDosRelatorios(QStringLiteral("Data")), 26, TFieldType::ftDateTime, TRpAlignment::taLeftJustify,
          QStringLiteral("dd/mm/yyyy hh:nn")},
        C{TextoDosRelatorios(QStringLiteral("Código")), 16, TFieldType::ftFloat, direita, QStringLiteral("0")},
        C{TextoDosRelatorios(QStringLiteral("Empresa")), 45},
        C{TextoDosRelatorios(QStringLiteral("Veículo Cº")), 18, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
        C{TextoDosRelatorios(QStringLiteral("Termômetro Cº")), 25, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
        C{TextoDosRelatorios(QStringLiteral("Diferença Cº")), 19, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
        C{TextoDosRelatorios(QStringLiteral("Deriva")), 12},
        C{TextoDosRelatorios(QStringLiteral("Status")), 40},
        C{TextoDosRelatorios(QStringLiteral("Motorista")), 76}};
    // The company shows as "(code) name", a reading without drift leaves the drift column empty,
    // and no row is emphasised because destacadas stays empty.
    for (const LeituraHistorico &l : h.leituras)
        t.linhas.push_back({l.data, l.id,
                            QStringLiteral("(%1) %2").arg(QString::number(l.empresa, 'f', 0), l.razaoEmpresa),
                            l.temperaturaVeiculo, l.temperaturaTermometro, l.diferencaTermometro,
                            l.derivou ? TextoDosRelatorios(QStringLiteral("Sim")) : QString(), l.status, l.motorista});
    return t;
}

std::unique_ptr<TRpReport> RelatorioHistorico(const HistoricoEquipamento &h, TMemDataSet &dados)
{
    // The callback runs once while the page header is built; Monta hides the chart on every page
    // after the first. Since the chart receives the history's address, the history must outlive
    // the report's preparation.
    return TabelaHistorico(h).Monta(dados, kAlturaGrafico, [&h](TRpBand *pagina, double topo) {
        auto *grafico = pagina->Add<GraficoHistorico>(QStringLiteral("Grafico"));
        grafico->AlignToBand = TRpBandAlign::baWidth;
        grafico->Top = topo;
        grafico->Height = kAlturaGrafico;
        grafico->Historico = &h;
    });
}
