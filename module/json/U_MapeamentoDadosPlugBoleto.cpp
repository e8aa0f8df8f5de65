/*
 * Builds five lookup tables, held in unit-level pointers, that pair dataset columns or JSON keys
 * of the boleto API with a TDeDadosParaJSON entry carrying the JSON kind. Two criaTabela overloads
 * turn a constant row array into a new TMapeamento. Rows with a column use it as the lookup key
 * and store both column and API key. Rows with only a JSON key use that key and leave the entry's
 * strings null. UDeDadosParaJSON_Initialization must run before the accessors return anything but
 * null. UDeDadosParaJSON_Finalization calls FreeEntries on each table, deletes it and resets its
 * pointer, so a later initialisation builds it anew.
 */
#include "U_MapeamentoDadosPlugBoleto.h"

#include "JsonUnits.h"

#include <utility>

namespace {

// A row of a table keyed by the dataset column: the key is also the entry's
// dataset column.
struct ColunaParaChave {
    // Dataset column and lookup key; in linhasTitulo many rows share the empty string here, one
    // per API key that no column supplies.
    const char16_t *coluna;
    // Key the value takes in the API's JSON; in some rows it is spelled the same as the column.
    const char16_t *chaveAPI;
    // JSON kind the value is written as, e.g. tpMoney for VALOR and tpInteger for
    // TIPO_IMPRESSAO_PLUGBOLETO.
    TJSONTipoCampo tipo;
};

// A row of a table keyed by the JSON key: the entry carries only the kind.
struct ChaveJSON {
    // JSON key of the API, used directly as the table's lookup key.
    const char16_t *chave;
    // Only the kind reaches the entry; its column and API key stay null strings.
    TJSONTipoCampo tipo;
};

// Boleto, payer and beneficiary account data. Empty columns repeat on purpose:
// every API key gets its own entry.
const ColunaParaChave linhasTitulo[] = {
    {u"LOCAL_PAGAMENTO", u"TituloLocalPagamento", tpString},
    {u"CONTA_CORRENTE_DEFAULT", u"CedenteContaNumero", tpString},
    {u"DIGITO_CONTA_CORRENTE_DEFAULT", u"CedenteContaNumeroDV", tpString},
    {u"ID_ESPECIE_COBRANCA", u"CedenteConvenioNumero", tpString},
    {u"CODIGO_BANCO", u"CedenteContaCodigoBanco", tpString},
    {u"CNPJ_CLIENTE", u"SacadoCPFCNPJ", tpString},
    {u"EMAIL_FINANCEIRO", u"SacadoEmail", tpString},
    {u"ENDERECO_NUMERO_PLUGBOLETO", u"SacadoEnderecoNumero", tpString},
    {u"BAIRRO", u"SacadoEnderecoBairro", tpString},
    {u"CEP", u"SacadoEnderecoCep", tpString},
    {u"CIDADE", u"SacadoEnderecoCidade", tpString},
    {u"COMPLEMENTO_CEDENTE", u"SacadoEnderecoComplemento", tpString},
    {u"ENDERECO", u"SacadoEnderecoLogradouro", tpString},
    {u"SacadoEnderecoPais", u"SacadoEnderecoPais", tpString},
    {u"UF", u"SacadoEnderecoUf", tpString},
    {u"NOME_CLIENTE", u"SacadoNome", tpString},
    {u"SacadoTelefone", u"SacadoTelefone", tpString},
    {u"SacadoCelular", u"SacadoCelular", tpString},
    {u"DATA_EMISSAO", u"TituloDataEmissao", tpString},
    {u"DATA_VENCIMENTO", u"TituloDataVencimento", tpString},
    {u"NUMERO_TITULO_BANCO", u"TituloNossoNumero", tpString},
    {u"NUMERO_TITULO", u"TituloNumeroDocumento", tpString},
    {u"VALOR", u"TituloValor", tpMoney},
    {u"ACEITE_COBRANCA", u"TituloAceite", tpString},
    {u"TituloDocEspecie", u"TituloDocEspecie", tpString},
    {u"", u"TituloCodDesconto", tpString},
    {u"DATA_DESCONTO", u"TituloDataDesconto", tpString},
    {u"DESCONTO", u"TituloValorDescontoTaxa", tpString},
    {u"", u"TituloCodDesconto2", tpString},
    {u"", u"TituloDataDesconto2", tpString},
    {u"", u"TituloValorDescontoTaxa2", tpString},
    {u"", u"TituloCodigoJuros", tpString},
    {u"", u"TituloDataJuros", tpString},
    {u"", u"TituloValorJuros", tpString},
    {u"TituloCodigoMulta", u"TituloCodigoMulta", tpString},
    {u"TituloDataMulta", u"TituloDataMulta", tpString},
    {u"MULTA", u"TituloValorMultaTaxa", tpString},
    {u"TituloCodProtesto", u"TituloCodProtesto", tpString},
    {u"DIAS_PROTESTO", u"TituloPrazoProtesto", tpString},
    {u"", u"TituloCodBaixaDevolucao", tpString},
    {u"", u"TituloPrazoBaixa", tpString},
    {u"", u"TituloSacadorAvalista", tpString},
    {u"", u"TituloSacadorAvalistaEndereco", tpString},
    {u"", u"TituloSacadorAvalistaCidade", tpString},
    {u"", u"TituloSacadorAvalistaCEP", tpString},
    {u"", u"TituloSacadorAvalistaUF", tpString},
    {u"", u"TituloInscricaoSacadorAvalista", tpString},
    {u"", u"TituloEmissaoBoleto", tpString},
    {u"", u"TituloCategoria", tpString},
    {u"", u"TituloPostagemBoleto", tpString},
    {u"", u"TituloCodEmissaoBloqueto", tpString},
    {u"", u"TituloOutrosAcrescimos", tpString},
    {u"", u"TituloInformacoesAdicionais", tpString},
    {u"", u"TituloInstrucoes", tpString},
    {u"", u"TituloParcela", tpString},
    {u"", u"TituloVariacaoCarteira", tpString},
    {u"", u"TituloCodigoReferencia", tpString},
    {u"", u"TituloTipoCobranca", tpString},
};

// A single row: the print-type column maps to the integer key TipoImpressao.
const ColunaParaChave linhasImpressao[] = {
    {u"TIPO_IMPRESSAO_PLUGBOLETO", u"TipoImpressao", tpInteger},
};

// Beneficiary identity and address keys, all written as strings.
const ChaveJSON linhasCedente[] = {
    {u"CedenteRazaoSocial", tpString},
    {u"CedenteNomeFantasia", tpString},
    {u"CedenteCPFCNPJ", tpString},
    {u"CedenteEnderecoLogradouro", tpString},
    {u"CedenteEnderecoNumero", tpString},
    {u"CedenteEnderecoComplemento", tpString},
    {u"CedenteEnderecoBairro", tpString},
    {u"CedenteEnderecoCEP", tpString},
    {u"CedenteEnderecoCidadeIBGE", tpString},
    {u"CedenteTelefone", tpString},
    {u"CedenteEmail", tpString},
};

// Bank account keys: ContaValidacaoAtiva and ContaImpressaoAtualizada are Booleans, the other
// eight are strings.
const ChaveJSON linhasConta[] = {
    {u"ContaCodigoBanco", tpString},        {u"ContaAgencia", tpString},
    {u"ContaAgenciaDV", tpString},          {u"ContaNumero", tpString},
    {u"ContaNumeroDV", tpString},           {u"ContaTipo", tpString},
    {u"ContaCodigoBeneficiario", tpString}, {u"ContaCodigoEmpresa", tpString},
    {u"ContaValidacaoAtiva", tpBoolean},    {u"ContaImpressaoAtualizada", tpBoolean},
};

// Agreement keys: three Booleans, two integers (Conta and ConvenioDensidaDeRemessa) and ten
// strings.
const ChaveJSON linhasConvenio[] = {
    {u"ConvenioNumero", tpString},
    {u"ConvenioDescricao", tpString},
    {u"ConvenioCarteira", tpString},
    {u"ConvenioEspecie", tpString},
    {u"ConvenioPadraoCNAB", tpString},
    {u"ConvenioReiniciarDiariamente", tpBoolean},
    {u"ConvenioNumeroRemessa", tpString},
    {u"ConvenioUtilizaVan", tpBoolean},
    {u"Conta", tpInteger},
    {u"ConvenioDensidaDeRemessa", tpInteger},
    {u"ConvenioApiId", tpString},
    {u"ConvenioApiKey", tpString},
    {u"ConvenioApiSecret", tpString},
    {u"ConvenioEstacao", tpString},
    {u"ConvenioNossoNumeroBanco", tpBoolean},
};
// Unit state: plain pointers, ready before any load-time code runs.
TMapeamento *titulo = nullptr;
TMapeamento *impressao = nullptr;
TMapeamento *cedente = nullptr;
TMapeamento *conta = nullptr;
TMapeamento *convenio = nullptr;

// The array is taken by reference so N is its row count. Each row becomes one heap
// TDeDadosParaJSON added under its column name. The returned table and its entries belong to the
// unit and are released through libera.
template <std::size_t N>
TMapeamento *criaTabela(const ColunaParaChave (&linhas)[N])
{
    auto *tabela = new TMapeamento;
    for (const ColunaParaChave &linha : linhas) {
        // The column is converted once and serves both as lookup key and as the entry's column, so
        // the two always match.
        const QString coluna = QString::fromUtf16(linha.coluna);
        tabela->AddObject(coluna, new TDeDadosParaJSON(coluna, QString::fromUtf16(linha.chaveAPI), linha.tipo));
    }
    return tabela;
}

// Overload for rows keyed by JSON key: the entry is built from two default QStrings and the row's
// kind.
template <std::size_t N>
TMapeamento *criaTabela(const ChaveJSON (&linhas)[N])
{
    auto *tabela = new TMapeamento;
    for (const ChaveJSON &linha : linhas)
        tabela->AddObject(QString::fromUtf16(linha.chave), new TDeDadosParaJSON(QString(), QString(), linha.tipo));
    return tabela;
}

// The pointer is taken by reference so the unit-level variable itself is set. The row array's
// element type picks the matching criaTabela overload.
template <typename Linhas>
void constroi(TMapeamento *&tabela, const Linhas &linhas)
{
    if (!tabela)
        tabela = criaTabela(linhas);
}

// Entries first (a failing one does not stop the walk), then the reference is
// emptied and the table itself freed.
void libera(TMapeamento *&tabela)
{
    // A table never built, or already freed, is skipped, so finalisation may run twice or without
    // initialisation.
    if (!tabela)
        return;
    tabela->FreeEntries();
    // From here on the matching accessor returns null.
    delete std::exchange(tabela, nullptr);
}

} // namespace

// Accessors only hand out the unit's pointers and build nothing. The tables stay owned by the
// unit; callers must not free them.
TMapeamento *MapeamentoTitulo() { return titulo; }
TMapeamento *MapeamentoImpressao() { return impressao; }
TMapeamento *MapeamentoCedente() { return cedente; }
TMapeamento *MapeamentoConta() { return conta; }
TMapeamento *MapeamentoConvenio() { return convenio; }

// A table that already exists is kept, so a repeated call changes nothing.
void UDeDadosParaJSON_Initialization()
{
    // Tables are built in this fixed order. If an allocation throws partway, the earlier tables
    // stay built, and a later call builds only the ones still null.
    constroi(titulo, linhasTitulo);
    constroi(impressao, linhasImpressao);
    constroi(cedente, linhasCedente);
    constroi(conta, linhasConta);
    constroi(convenio, linhasConvenio);
}

void UDeDadosParaJSON_Finalization()
{
    // Each table is handled on its own, so tables left null by a partial initialisation are simply
    // skipped.
    libera(titulo);
    libera(impressao);
    libera(cedente);
    libera(conta);
    libera(convenio);
}
