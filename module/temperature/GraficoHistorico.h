#pragma once

#include "HistoricoEquipamento.h"
#include "TRpItems.h"

#include <QString>
#include <vector>

// The chart of an equipment's history on the report's page: the vehicle and
// thermometer temperatures over time, the ranges each reading was judged by as
// bands behind them, a legend, °C on the value axis and dates that never
// collide. Drawn by Qt Charts into the page (vector in a PDF, sharp at any
// zoom of the preview). Up to kLeiturasUmaAUma readings each reading has its
// mark; above, each temperature is drawn as its daily (weekly, past a year)
// minimum-maximum band, and the failing readings keep their marks.
class GraficoHistorico : public TRpItem {
    Q_OBJECT
public:
    explicit GraficoHistorico(TRpBand *band);

    static constexpr size_t kLeiturasUmaAUma = 300;

    // Where a set of ranges of one kind is in force: each reading's ranges
    // from halfway since the reading before to halfway to the next (the first
    // from `x0`, the last to `x1`); above kLeiturasUmaAUma, over each day or
    // week that has a reading judged by them. x is a day count (TDateTime).
    struct Faixa {
        int tipo = 0; // 0 chilled, 1 frozen internal market, 2 frozen export
        double baixa = 0, alta = 0;
        std::vector<std::pair<double, double>> trechos; // [x0, x1], in x order
    };
    static std::vector<Faixa> Faixas(const HistoricoEquipamento &historico, double x0, double x1, double periodo);

    // The bucket of readings above kLeiturasUmaAUma: a day, or a week past a year.
    static double Periodo(const HistoricoEquipamento &historico);

    const HistoricoEquipamento *Historico = nullptr; // read while the report is prepared

    double Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const override;
};
