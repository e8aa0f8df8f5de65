/*
 * Checks the five mapping tables that the JSON unit builds on initialisation and frees on
 * finalisation. Each expected table is described by a name, an accessor and its rows in order, and
 * the tests walk those descriptions against what each accessor returns. The MappingTables fixture
 * brackets every test with UDeDadosParaJSON_Initialization and _Finalization, so rows a test adds
 * are gone before the next one. The release tests use EntradaContada, an entry that counts its own
 * destruction and can throw from its destructor, to show that FreeEntries, the table's destructor
 * and the unit's finalisation all go on past a failing entry. The lifecycle test loads and unloads
 * three times, checking that accessors give null outside a load and that a repeated initialisation
 * keeps the tables already built.
 */
#include "JsonUnits.h"
#include "TMapeamento.h"
#include "U_MapeamentoDadosPlugBoleto.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// One expected row. chave is the table key and chaveAPI the JSON name, and tipo defaults to
// tpString, so rows of the JSON-keyed tables give only what differs, e.g. {"ContaValidacaoAtiva",
// {}, tpBoolean}.
struct Linha {
    Linha(const QString &c, const QString &api = {}, TJSONTipoCampo t = tpString) : chave(c), chaveAPI(api), tipo(t) {}
    QString chave;
    QString chaveAPI; // only in the tables keyed by the dataset column
    TJSONTipoCampo tipo;
};

// Expected rows of the tables keyed by the dataset column: key = dataset column.
const std::vector<Linha> &esperadoTitulo()
{
    // Built on the first call and kept for the whole run. Its order is the table's order, since
    // row i is compared with entry i. It holds 58 rows, 26 of them with an empty key; those are
    // the figures the lifecycle and empty-key tests check.
    static const std::vector<Linha> linhas = {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento"},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco"},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ"},
        {"EMAIL_FINANCEIRO", "SacadoEmail"},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"},
        {"BAIRRO", "SacadoEnderecoBairro"},
        {"CEP", "SacadoEnderecoCep"},
        {"CIDADE", "SacadoEnderecoCidade"},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
        {"ENDERECO", "SacadoEnderecoLogradouro"},
        {"SacadoEnderecoPais", "SacadoEnderecoPais"},
        {"UF", "SacadoEnderecoUf"},
        {"NOME_CLIENTE", "SacadoNome"},
        {"SacadoTelefone", "SacadoTelefone"},
        {"SacadoCelular", "SacadoCelular"},
        {"DATA_EMISSAO", "TituloDataEmissao"},
        {"DATA_VENCIMENTO", "TituloDataVencimento"},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero"},
        {"NUMERO_TITULO", "TituloNumeroDocumento"},
        {"VALOR", "TituloValor", tpMoney},
        {"ACEITE_COBRANCA", "TituloAceite"},
        {"TituloDocEspecie", "TituloDocEspecie"},
        {"", "TituloCodDesconto"},
        {"DATA_DESCONTO", "TituloDataDesconto"},
        {"DESCONTO", "TituloValorDescontoTaxa"},
        {"", "TituloCodDesconto2"},
        {"", "TituloDataDesconto2"},
        {"", "TituloValorDescontoTaxa2"},
        {"", "TituloCodigoJuros"},
        {"", "TituloDataJuros"},
        {"", "TituloValorJuros"},
        {"TituloCodigoMulta", "TituloCodigoMulta"},
        {"TituloDataMulta", "TituloDataMulta"},
        {"MULTA", "TituloValorMultaTaxa"},
        {"TituloCodProtesto", "TituloCodProtesto"},
        {"DIAS_PROTESTO", "TituloPrazoProtesto"},
        {"", "TituloCodBaixaDevolucao"},
        {"", "TituloPrazoBaixa"},
        {"", "TituloSacadorAvalista"},
        {"", "TituloSacadorAvalistaEndereco"},
        {"", "TituloSacadorAvalistaCidade"},
        {"", "TituloSacadorAvalistaCEP"},
        {"", "TituloSacadorAvalistaUF"},
        {"", "TituloInscricaoSacadorAvalista"},
        {"", "TituloEmissaoBoleto"},
        {"", "TituloCategoria"},
        {"", "TituloPostagemBoleto"},
        {"", "TituloCodEmissaoBloqueto"},
        {"", "TituloOutrosAcrescimos"},
        {"", "TituloInformacoesAdicionais"},
        {"", "TituloInstrucoes"},
        {"", "TituloParcela"},
        {"", "TituloVariacaoCarteira"},
        {"", "TituloCodigoReferencia"},
        {"", "TituloTipoCobranca"},
    };
    return linhas;
}

// One expected table: nome labels failures, acessa is the unit's accessor, which gives null
// outside a load, and linhas holds the expected rows in table order.
struct Tabela {
    const char *nome;
    std::function<TMapeamento *()> acessa;
    bool chaveadaPelaColuna; // else keyed by the JSON key, both names empty
    std::vector<Linha> linhas;
};

const std::vector<Tabela> &tabelasEsperadas()
{
    // The five tables with 58 + 1 + 11 + 10 + 15 rows, the 95 that EveryTableHoldsItsRowsInOrder
    // adds up; the Titulo rows are copied from esperadoTitulo().
    static const std::vector<Tabela> tabelas = {
        {"MapeamentoTitulo", MapeamentoTitulo, true, esperadoTitulo()},
        {"MapeamentoImpressao", MapeamentoImpressao, true, {{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger}}},
        {"MapeamentoCedente",
         MapeamentoCedente,
         false,
         {{"CedenteRazaoSocial"},
          {"CedenteNomeFantasia"},
          {"CedenteCPFCNPJ"},
          {"CedenteEnderecoLogradouro"},
          {"CedenteEnderecoNumero"},
          {"CedenteEnderecoComplemento"},
          {"CedenteEnderecoBairro"},
          {"CedenteEnderecoCEP"},
          {"CedenteEnderecoCidadeIBGE"},
          {"CedenteTelefone"},
          {"CedenteEmail"}}},
        {"MapeamentoConta",
         MapeamentoConta,
         false,
         {{"ContaCodigoBanco"},
          {"ContaAgencia"},
          {"ContaAgenciaDV"},
          {"ContaNumero"},
          {"ContaNumeroDV"},
          {"ContaTipo"},
          {"ContaCodigoBeneficiario"},
          {"ContaCodigoEmpresa"},
          {"ContaValidacaoAtiva", {}, tpBoolean},
          {"ContaImpressaoAtualizada", {}, tpBoolean}}},
        {"MapeamentoConvenio",
         MapeamentoConvenio,
         false,
         {{"ConvenioNumero"},
          {"ConvenioDescricao"},
          {"ConvenioCarteira"},
          {"ConvenioEspecie"},
          {"ConvenioPadraoCNAB"},
          {"ConvenioReiniciarDiariamente", {}, tpBoolean},
          {"ConvenioNumeroRemessa"},
          {"ConvenioUtilizaVan", {}, tpBoolean},
          {"Conta", {}, tpInteger},
          {"ConvenioDensidaDeRemessa", {}, tpInteger},
          {"ConvenioApiId"},
          {"ConvenioApiKey"},
          {"ConvenioApiSecret"},
          {"ConvenioEstacao"},
          {"ConvenioNossoNumeroBanco", {}, tpBoolean}}},
    };
    return tabelas;
}

// The tables exist between the unit's initialisation and finalisation.
class MappingTables : public ::testing::Test {
protected:
    // Every test in this fixture starts with built tables and ends with them freed, so rows one
    // test adds never reach another.
    void SetUp() override { UDeDadosParaJSON_Initialization(); }
    void TearDown() override { UDeDadosParaJSON_Finalization(); }
};

TEST_F(MappingTables, EveryTableHoldsItsRowsInOrder)
{
    int total = 0;
    for (const Tabela &t : tabelasEsperadas()) {
        SCOPED_TRACE(t.nome);
        const TMapeamento *tabela = t.acessa();
        ASSERT_NE(tabela, nullptr);
        // The count is asserted before the loop so that t.linhas can be indexed with the table's
        // own index without running past its end.
        ASSERT_EQ(tabela->Count(), int(t.linhas.size()));
        total += tabela->Count();
        for (int i = 0; i < tabela->Count(); ++i) {
            // Rows are numbered from 1 in failure messages, so the first row reports as 1.
            SCOPED_TRACE(i + 1);
            const Linha &esperada = t.linhas[size_t(i)];
            const TDeDadosParaJSON *entrada = tabela->Objects(i);
            ASSERT_NE(entrada, nullptr);
            EXPECT_EQ(tabela->Strings(i), esperada.chave);
            EXPECT_EQ(entrada->TipoDoCampoJSON(), esperada.tipo);
            // In a column-keyed table the key must also be the dataset column, e.g. VALOR with API
            // name TituloValor; an empty-keyed Titulo row has both the key and NomeColunaDataSet
            // empty.
            if (t.chaveadaPelaColuna) {
                EXPECT_EQ(entrada->NomeColunaDataSet(), esperada.chave);
                EXPECT_EQ(entrada->NomeColunaAPI(), esperada.chaveAPI);
            } else {
                EXPECT_TRUE(entrada->NomeColunaDataSet().isEmpty());
                EXPECT_TRUE(entrada->NomeColunaAPI().isEmpty());
            }
        }
    }
    // A row added to any table changes this sum even when that table's own expected list was
    // updated to match.
    EXPECT_EQ(total, 95);
}

TEST_F(MappingTables, EmptyTituloKeysAreAllKeptAsSeparateEntries)
{
    const TMapeamento *titulo = MapeamentoTitulo();
    ASSERT_NE(titulo, nullptr);
    QStringList chavesAPISemColuna;
    std::vector<const TDeDadosParaJSON *> entradas;
    for (int i = 0; i < titulo->Count(); ++i) {
        // Only empty-keyed rows are gathered, in table order, so the first and last gathered are
        // TituloCodDesconto and TituloTipoCobranca.
        if (!titulo->Strings(i).isEmpty())
            continue;
        EXPECT_TRUE(titulo->Objects(i)->NomeColunaDataSet().isEmpty());
        chavesAPISemColuna << titulo->Objects(i)->NomeColunaAPI();
        entradas.push_back(titulo->Objects(i));
    }
    EXPECT_EQ(chavesAPISemColuna.size(), 26);
    EXPECT_EQ(chavesAPISemColuna.first(), "TituloCodDesconto");
    EXPECT_EQ(chavesAPISemColuna.last(), "TituloTipoCobranca");
    // removeDuplicates returns how many names it dropped, so 0 means the 26 API names all differ.
    EXPECT_EQ(chavesAPISemColuna.removeDuplicates(), 0);
    // Sorting the pointers puts equal ones side by side, so adjacent_find finds a pair only if two
    // empty keys share one object.
    std::sort(entradas.begin(), entradas.end());
    EXPECT_EQ(std::adjacent_find(entradas.begin(), entradas.end()), entradas.end()) << "two keys share one entry";
}

// Across all five tables: VALOR is the only money amount, and
// TIPO_IMPRESSAO_PLUGBOLETO the only dataset column read as an integer.
TEST_F(MappingTables, OneMoneyEntryAndOneIntegerColumn)
{
    QStringList dinheiro;
    QStringList colunasInteiras;
    for (const Tabela &t : tabelasEsperadas()) {
        const TMapeamento *tabela = t.acessa();
        ASSERT_NE(tabela, nullptr) << t.nome;
        for (int i = 0; i < tabela->Count(); ++i) {
            const TDeDadosParaJSON *entrada = tabela->Objects(i);
            // Gathered by key across all five tables, so a second tpMoney entry anywhere makes the
            // list longer than {"VALOR"}.
            if (entrada->TipoDoCampoJSON() == tpMoney)
                dinheiro << tabela->Strings(i);
            // The integer entries of the JSON-keyed Convenio table, Conta and
            // ConvenioDensidaDeRemessa, have no dataset column and are left out of this check.
            if (entrada->TipoDoCampoJSON() == tpInteger && !entrada->NomeColunaDataSet().isEmpty())
                colunasInteiras << entrada->NomeColunaDataSet();
        }
    }
    EXPECT_EQ(dinheiro, QStringList{"VALOR"});
    EXPECT_EQ(colunasInteiras, QStringList{"TIPO_IMPRESSAO_PLUGBOLETO"});
}

// An entry that counts its release and may fail it.
class EntradaContada : public TDeDadosParaJSON {
public:
    // Holds a reference to the caller's counter, so the counter must outlive the entry; the X/Y
    // names and tpString are fixed because only the release is under test.
    EntradaContada(int &liberadas, bool falha = false)
        : TDeDadosParaJSON(QStringLiteral("X"), QStringLiteral("Y"), tpString), liberadas_(liberadas), falha_(falha)
    {
    }
    // noexcept(false) lets the throw leave the destructor instead of ending the program through
    // std::terminate. The counter rises before the throw, so a failing entry still counts as
    // released.
    ~EntradaContada() noexcept(false) override
    {
        ++liberadas_;
        if (falha_)
            throw std::runtime_error("release failed");
    }

private:
    int &liberadas_;
    bool falha_;
};

TEST(MappingTableRelease, AFailingEntryDoesNotStopTheWalk)
{
    int liberadas = 0;
    TMapeamento tabela;
    tabela.AddObject("a", new EntradaContada(liberadas));
    tabela.AddObject("b", new EntradaContada(liberadas, true));
    tabela.AddObject("c", new EntradaContada(liberadas));

    // The second entry throws while being deleted; the walk still reaches the third, so the
    // counter ends at 3.
    tabela.FreeEntries();
    EXPECT_EQ(liberadas, 3);
    // FreeEntries keeps the rows and clears each pointer, so Count stays 3 and a second call finds
    // nothing left to delete.
    ASSERT_EQ(tabela.Count(), 3);
    for (int i = 0; i < tabela.Count(); ++i)
        EXPECT_EQ(tabela.Objects(i), nullptr) << i;

    // Entries already freed are not freed again.
    tabela.FreeEntries();
    EXPECT_EQ(liberadas, 3);
}

TEST(MappingTableRelease, ATableFreesEntriesItStillOwns)
{
    int liberadas = 0;
    {
        // The table leaves scope still owning both entries; its destructor frees both although the
        // second throws, so the counter ends at 2.
        TMapeamento tabela;
        tabela.AddObject("", new EntradaContada(liberadas));
        tabela.AddObject("", new EntradaContada(liberadas, true));
    }
    EXPECT_EQ(liberadas, 2);
}

// Unloading goes on through every table even when an entry of the first one
// fails to free.
TEST(MappingTableRelease, UnloadFreesAllTablesDespiteAFailingEntry)
{
    UDeDadosParaJSON_Initialization();
    int liberadas = 0;
    // Entries are added to the live tables after initialisation. The Convenio entry counts only if
    // finalisation does not stop at the failing Titulo entry.
    MapeamentoTitulo()->AddObject("", new EntradaContada(liberadas, true));
    MapeamentoTitulo()->AddObject("", new EntradaContada(liberadas));
    MapeamentoConvenio()->AddObject("", new EntradaContada(liberadas));

    UDeDadosParaJSON_Finalization();
    EXPECT_EQ(liberadas, 3);
    // After finalisation the accessors give null rather than a freed table.
    EXPECT_EQ(MapeamentoTitulo(), nullptr);
    EXPECT_EQ(MapeamentoConvenio(), nullptr);
}

TEST(JsonUnitLifecycle, TablesAreRebuiltAfterEveryUnload)
{
    // This test runs outside the fixture, so nothing is loaded yet and every accessor must give
    // null.
    for (const Tabela &t : tabelasEsperadas())
        EXPECT_EQ(t.acessa(), nullptr) << t.nome << " exists before load";

    for (int load = 0; load < 3; ++load) {
        // uJSON is initialised before the mapping unit and finalised after it, so the mapping
        // tables live inside its load on each pass.
        uJSON_Initialization();
        UDeDadosParaJSON_Initialization();
        TMapeamento *const titulo = MapeamentoTitulo();
        ASSERT_NE(titulo, nullptr);
        // The same counts on each of the three passes show that a load starts from new tables and
        // inherits no rows from the last one.
        EXPECT_EQ(titulo->Count(), 58);
        EXPECT_EQ(MapeamentoConvenio()->Count(), 15);

        // A repeated start-up keeps the tables it already built.
        UDeDadosParaJSON_Initialization();
        EXPECT_EQ(MapeamentoTitulo(), titulo);
        EXPECT_EQ(titulo->Count(), 58);

        UDeDadosParaJSON_Finalization();
        uJSON_Finalization();
        for (const Tabela &t : tabelasEsperadas())
            EXPECT_EQ(t.acessa(), nullptr) << t.nome << " left after unload";
    }
    // A second finalisation with nothing loaded, which the test expects to go through without
    // error.
    UDeDadosParaJSON_Finalization();
}

} // namespace
