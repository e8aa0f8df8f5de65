#pragma once

#include "RelatorioTabela.h"
#include "VencimentosAfericao.h"

// The due list as rows (report and CSV): the most urgent first, then the
// equipment with no interval configured, with the counts per state on top.
RelatorioTabela TabelaVencimentos(const ListaVencimentos &lista);
