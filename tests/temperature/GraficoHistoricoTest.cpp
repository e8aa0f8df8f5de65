// The history's chart: bands that belong to the reading they stand behind, and
// what the printed pages show of it (read back with pdftotext), for a few
// readings, one reading, readings without temperature and a long history.
#include "GraficoHistorico.h"
#include "RelatorioHistorico.h"
#include "RpDevices.h"
#include "TDateTime.h"
#include "TRpPreparedReport.h"
#include "TRpReport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A reading of company 1 (chilled 0..5) or 2 (chilled 6..8), frozen ranges alike.
LeituraHistorico leitura(const QDateTime &data, int empresa, QVariant veiculo, bool reprovada = false)
{
    LeituraHistorico l;
    l.data = data;
    l.empresa = empresa;
    l.temperaturaVeiculo = veiculo;
    // The thermometer gets the same value as the vehicle, so none of these readings has a
    // difference between the two.
    l.temperaturaTermometro = veiculo;
    l.reprovada = reprovada;
    l.status = reprovada ? QStringLiteral("Reprovado") : QStringLiteral("Aprovado Resfriado - MI");
    // Company 1 chills at 0..5 and company 2 at 6..8, so their chilled bands differ, while the
    // frozen ranges below are the same for both.
    l.resfriadoIni = empresa == 1 ? 0 : 6;
    l.resfriadoFim = empresa == 1 ? 5 : 8;
    l.congeladoMiIni = -18;
    l.congeladoMiFim = -12;
    l.congeladoMeIni = -25;
    l.congeladoMeFim = -15;
    return l;
}

// Readings start on 2025-01-06 at 08:00 and are spaced horasEntre hours apart; with
// alternaEmpresas, odd indices go to company 2.
HistoricoEquipamento historico(int leituras, double horasEntre, bool alternaEmpresas)
{
    HistoricoEquipamento h;
    h.equipamento = 1;
    h.placa = QStringLiteral("ABC-1234");
    h.descricao = QStringLiteral("ABC-1234 - Carreta");
    const QDateTime inicio(QDate(2025, 1, 6), QTime(8, 0));
    for (int i = 0; i < leituras; ++i) {
        const int empresa = alternaEmpresas && i % 2 ? 2 : 1;
        // Temperatures cycle 3..7 by i % 5, and a reading fails when i % 7 == 3; with 5 readings
        // only i = 3 fails. With horasEntre 30, i = 1 starts 108000 seconds (one day and six
        // hours) after the first.
        h.leituras.push_back(leitura(inicio.addSecs(qint64(i * horasEntre * 3600)), empresa, 3 + (i % 5), i % 7 == 3));
        // reprovadas is kept equal to the number of failed readings pushed so far.
        h.reprovadas += h.leituras.back().reprovada ? 1 : 0;
    }
    return h;
}

// The text of each page of the history's PDF.
QStringList paginas(const HistoricoEquipamento &h)
{
    // The report is turned into a PDF, written into a temporary directory that is removed when dir
    // goes out of scope, and read back by pdftotext, whose "-" output is stdout; its pages are
    // separated by form feeds.
    TMemDataSet dados;
    const QByteArray pdf = Rp::PdfDocument(*RelatorioHistorico(h, dados)->Prepare());
    QTemporaryDir dir;
    QFile arquivo(dir.filePath(QStringLiteral("h.pdf")));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(pdf);
    arquivo.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo.fileName(), QStringLiteral("-")});
    p.waitForFinished();
    // SkipEmptyParts drops the empty piece after the final form feed, so the list holds one entry
    // per page.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

// Readings alternate between two companies: the band behind each reading is its
// own company's, up to the last one.
TEST(GraficoHistoricoTest, EachReadingStandsInItsOwnRangesBand)
{
    const HistoricoEquipamento h = historico(5, 24, true);
    // The range runs 1 past each end, so a band that stops at the last reading can be told from
    // one that runs on to x1.
    const double x0 = DateTimeUtil::fromQDateTime(h.leituras.front().data) - 1;
    const double x1 = DateTimeUtil::fromQDateTime(h.leituras.back().data) + 1;
    const std::vector<GraficoHistorico::Faixa> faixas = GraficoHistorico::Faixas(h, x0, x1, 0);
    for (const LeituraHistorico &l : h.leituras) {
        SCOPED_TRACE(l.data.toString().toStdString());
        const double x = DateTimeUtil::fromQDateTime(l.data);
        int emVigor = 0, alheias = 0;
        for (const GraficoHistorico::Faixa &f : faixas) {
            // Only tipo 0 bands are checked against each reading. A band counts when one of its
            // spans covers x, ends included, and counts as the reading's own when its limits equal
            // the reading's chilled range.
            if (f.tipo != 0)
                continue;
            const bool cobre = std::any_of(f.trechos.begin(), f.trechos.end(),
                                           [x](const auto &t) { return t.first <= x && x <= t.second; });
            const bool propria = f.baixa == l.resfriadoIni.toDouble() && f.alta == l.resfriadoFim.toDouble();
            (propria ? emVigor : alheias) += cobre ? 1 : 0;
        }
        EXPECT_EQ(emVigor, 1) << "its own company's chilled band is behind it";
        EXPECT_EQ(alheias, 0) << "the other company's is not";
    }
    // Both companies share the frozen ranges, so every tipo 1 band must be one unbroken span from
    // x0 to x1.
    for (const GraficoHistorico::Faixa &f : faixas)
        if (f.tipo == 1) {
            ASSERT_EQ(f.trechos.size(), 1u) << "ranges both companies share run on as one band";
            EXPECT_EQ(f.trechos.front(), std::make_pair(x0, x1)) << "to the end, past the last reading";
        }
}

TEST(GraficoHistoricoTest, PagesShowLegendUnitAndTheChartOnlyOnTheFirstPage)
{
    const QStringList poucas = paginas(historico(3, 24, true));
    ASSERT_EQ(poucas.size(), 1);
    for (const char *texto : {"°C", "Resfriado - MI", "Congelado - ME", "Veículo", "Termômetro", "06/01/25"})
        EXPECT_TRUE(poucas[0].contains(QString::fromUtf8(texto))) << texto << "\n" << poucas[0].toStdString();
    // The lookahead matches the legend entry "Reprovada" but not the word "Reprovadas".
    const QRegularExpression marcaReprovada(QStringLiteral("Reprovada(?!s)"));
    // With three readings no index has i % 7 == 3, so none fails.
    EXPECT_FALSE(poucas[0].contains(marcaReprovada)) << "nothing failed: no such legend entry";

    // 400 readings 30 hours apart span 12000 hours, 500 days; index 3 fails, so the failed legend
    // entry appears.
    const QStringList muitas = paginas(historico(400, 30, true)); // aggregated, over a year: weekly
    ASSERT_GT(muitas.size(), 2);
    EXPECT_TRUE(muitas[0].contains(QStringLiteral("°C")));
    EXPECT_TRUE(muitas[0].contains(marcaReprovada));
    EXPECT_TRUE(muitas[0].contains(QStringLiteral("mín.–máx. da semana")));
    // The unit is printed only with the chart, so its absence marks a page without one.
    for (int i = 1; i < muitas.size(); ++i)
        EXPECT_FALSE(muitas[i].contains(QStringLiteral("°C"))) << "page " << i + 1;
    // The first page has room for fewer rows than the others: no blank chart room later.
    EXPECT_GT(muitas[1].count(QStringLiteral("Aprovado")) + muitas[1].count(QStringLiteral("Reprovado")),
              muitas[0].count(QStringLiteral("Aprovado")) + muitas[0].count(QStringLiteral("Reprovado")));
}

// A single reading (temperature 3, company 1) must still draw a chart; two readings with null
// temperatures and an empty history each get their own message instead of a chart.
TEST(GraficoHistoricoTest, OneReadingAndReadingsWithoutTemperatureAreShownAsTheyAre)
{
    const QStringList uma = paginas(historico(1, 24, false));
    EXPECT_TRUE(uma[0].contains(QStringLiteral("°C"))) << "one reading is a chart with its mark";
    EXPECT_FALSE(uma[0].contains(QStringLiteral("Sem leituras")));

    HistoricoEquipamento nulas = historico(2, 24, false);
    for (LeituraHistorico &l : nulas.leituras)
        l.temperaturaVeiculo = l.temperaturaTermometro = QVariant();
    EXPECT_TRUE(paginas(nulas)[0].contains(QStringLiteral("Nenhuma das 2 leituras do período tem temperatura")));

    EXPECT_TRUE(paginas(HistoricoEquipamento{})[0].contains(QStringLiteral("Sem leituras no período")));
}

} // namespace
