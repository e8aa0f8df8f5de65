/*
 * Stores constructor arguments and setter values unchanged, with no validation.
 */
#include "UDeDadosParaJSON.h"

TDeDadosParaJSON::TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon)
{
}

// Declared noexcept(false) so derived entries may throw on release; this base body throws nothing.
TDeDadosParaJSON::~TDeDadosParaJSON() noexcept(false) {}

void TDeDadosParaJSON::SetNomeColunaDataSet(const QString &Value) { FNomeColunaDataSet = Value; }

void TDeDadosParaJSON::SetNomeColunaAPI(const QString &Value) { FNomeColunaAPI = Value; }

void TDeDadosParaJSON::SetTipoDoCampoJSON(TJSONTipoCampo Value) { FTipoDoCampoJSON = Value; }
