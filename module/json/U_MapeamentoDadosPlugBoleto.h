#pragma once

#include "TMapeamento.h"

// The column-to-key tables of the boleto API, built by
// UDeDadosParaJSON_Initialization and freed by UDeDadosParaJSON_Finalization
// (JsonUnits.h). Each accessor is null while its table is not built.

// Keyed by the dataset column (empty for API keys that no column supplies).
TMapeamento *MapeamentoTitulo();
// Keyed by the dataset column.
TMapeamento *MapeamentoImpressao();
// The three below are keyed by the API's JSON key; their entries carry only the
// JSON kind.
TMapeamento *MapeamentoCedente();
TMapeamento *MapeamentoConta();
TMapeamento *MapeamentoConvenio();
