#pragma once

#include "HistoricoEquipamento.h"
#include "RelatorioTabela.h"

// The history of a piece of equipment as rows (report and CSV) and as a report
// with a chart on its first page (GraficoHistorico): the vehicle and
// thermometer temperatures over time, the ranges each reading was judged by as
// bands, failing readings marked. The history must outlive the report's Prepare.
RelatorioTabela TabelaHistorico(const HistoricoEquipamento &historico);
std::unique_ptr<TRpReport> RelatorioHistorico(const HistoricoEquipamento &historico, TMemDataSet &dados);
