#pragma once

// Load and unload hooks of the JSON units, called by the module's start-up and
// tear-down. Each pair may run again after a finalisation (load, unload, load)
// and leaves nothing behind; a second initialisation without a finalisation in
// between changes nothing.

// Creates the shared False, True and null values, in that order.
void uJSON_Initialization();
// Frees them in the same order and clears the not-implemented message text.
void uJSON_Finalization();

// Builds the five boleto mapping tables: Titulo, Impressao, Cedente, Conta,
// Convenio.
void UDeDadosParaJSON_Initialization();
// Frees every entry of each table in the same order, then the tables; a failure
// freeing one entry does not stop the walk.
void UDeDadosParaJSON_Finalization();
