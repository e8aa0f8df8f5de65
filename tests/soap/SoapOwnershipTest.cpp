// Ownership of data objects: freeing one frees every nested object, array element,
// decimal and date-time exactly once, arrays before object members, each in member
// order; an XML document is released by reference, not freed. The same tests run
// under AddressSanitizer (soap_test_asan), which also catches double frees and leaks.

#include "QtPrinters.h"
#include "SoapBindings.h"
#include "TRemotableClassRegistry.h"
#include "WSIntegracaoRavex.h"
#include "WS_PamCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace WSIntegracaoRavex;

std::vector<std::string> freed;

// A member object that notes when it is freed.
template <class Base>
class Counted : public Base {
public:
    explicit Counted(std::string tag) : tag_(std::move(tag)) {}
    ~Counted() override { freed.push_back(tag_); }

private:
    std::string tag_;
};

template <class T>
std::unique_ptr<T> counted(const std::string &tag)
{
    return std::make_unique<Counted<T>>(tag);
}

class Ownership : public ::testing::Test {
protected:
    void SetUp() override { freed.clear(); }
};

TEST_F(Ownership, FreesArrayElementsFirstThenObjectMembersInMemberOrder)
{
    auto entrega = std::make_unique<Entrega>();
    // Set out of member order on purpose: the order of freeing follows the members.
    entrega->SetPeso(counted<TXSDecimal>("Peso"));
    entrega->SetEstimativaInicio(counted<TXSDateTime>("EstimativaInicio"));
    entrega->SetLatitude(counted<TXSDecimal>("Latitude"));

    ArrayOfNotaFiscal notas;
    auto first = counted<NotaFiscal>("nota 1");
    first->SetPeso(counted<TXSDecimal>("nota 1 Peso"));
    notas.Append(std::move(first));
    notas.Append(nullptr); // a slot never filled
    notas.Append(counted<NotaFiscal>("nota 2"));
    entrega->SetNotasFiscais(std::move(notas));

    entrega.reset();
    EXPECT_EQ(freed,
              (std::vector<std::string>{"nota 1", "nota 1 Peso", "nota 2", "Latitude", "EstimativaInicio", "Peso"}));
}

TEST_F(Ownership, NestedObjectsAndTheirArraysAreFreedThroughEveryLevel)
{
    auto programacao = std::make_unique<WSIntegracaoRavex::programacao>();
    programacao->SetvlPeso(counted<TXSDecimal>("vlPeso"));
    ArrayOfDestinatarioProgramacao destinatarios;
    for (const char *tag : {"destinatario A", "destinatario B"}) {
        auto d = counted<DestinatarioProgramacao>(tag);
        d->SetvlProdutoDestinatario(counted<TXSDecimal>(std::string(tag) + " valor"));
        d->SetdtPrevChegada(counted<TXSDateTime>(std::string(tag) + " chegada"));
        destinatarios.Append(std::move(d));
    }
    programacao->Setdestinatarios(std::move(destinatarios));

    programacao.reset();
    EXPECT_EQ(freed,
              (std::vector<std::string>{"destinatario A", "destinatario A chegada", "destinatario A valor",
                                        "destinatario B", "destinatario B chegada", "destinatario B valor", "vlPeso"}));
}

TEST_F(Ownership, ReplacingAnObjectMemberFreesTheOldOneOnce)
{
    Produto produto;
    produto.SetPeso(counted<TXSDecimal>("old"));
    produto.SetPeso(counted<TXSDecimal>("new"));
    EXPECT_EQ(freed, std::vector<std::string>{"old"});

    ArrayOfItem itens;
    itens.Append(counted<Item>("item"));
    NotaFiscal nota;
    nota.SetItens(std::move(itens));
    nota.SetItens(ArrayOfItem()); // the first array and its element go
    EXPECT_EQ(freed, (std::vector<std::string>{"old", "item"}));
}

TEST_F(Ownership, RequestOwnsTheFieldsOfItsUnboundedArray)
{
    {
        WS_PamCard::requestTO request;
        WS_PamCard::responseTO fields;
        fields.Append(counted<WS_PamCard::fieldTO>("field 1"));
        fields.Append(counted<WS_PamCard::fieldTO>("field 2"));
        request.Setfields(std::move(fields));
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"field 1", "field 2"}));
}

TEST_F(Ownership, ElementClassFreesThroughItsTypeClassOnly)
{
    std::unique_ptr<TRemotable> result = std::make_unique<sgrRetornaReservasClienteResult2>();
    static_cast<sgrRetornaReservasClienteResult &>(*result).SetsgrRetornaReservasCliente(
        counted<sgrRetornaReservasCliente>("reservas"));
    result.reset();
    EXPECT_EQ(freed, std::vector<std::string>{"reservas"});
}

TEST_F(Ownership, SchemaDocumentReferenceIsReleasedOnceAndNotFreedAsAnObject)
{
    IXMLDocument document = TXMLDocument::LoadFromXML(
        QStringLiteral(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"/>)"));
    const std::weak_ptr<TXMLDocument> watch = document;
    {
        auto result = std::make_unique<sgrAdicionarProgramacaoResult>();
        auto dataset = std::make_unique<ReturnDataset>();
        dataset->Setschema(document);
        result->SetReturnDataset(std::move(dataset));
        EXPECT_EQ(document.use_count(), 2);
    }
    EXPECT_EQ(document.use_count(), 1); // the caller's reference is intact
    EXPECT_EQ(document->RootName(), QStringLiteral("schema"));

    // Held only by the result, the document goes with it.
    auto result = std::make_unique<sgrEditarProgramacaoResult>();
    auto dataset = std::make_unique<ReturnDataset2>();
    dataset->Setschema(std::move(document));
    result->SetReturnDataset(std::move(dataset));
    EXPECT_FALSE(watch.expired());
    result.reset();
    EXPECT_TRUE(watch.expired());
}

// Every bound class, created empty through its descriptor and freed: nothing set,
// nothing to free, and the descriptor creates the class it describes.
TEST_F(Ownership, EveryRegisteredClassIsCreatedAndFreedEmpty)
{
    RegisterSoapBindings();
    int classes = 0;
    for (const TXSTypeRegistration *entry : RemClassRegistry().Types()) {
        if (!entry->IsClass)
            continue;
        const auto &info = static_cast<const TRemotableClassInfo &>(*entry->Type);
        std::unique_ptr<TRemotable> object(info.Create());
        EXPECT_EQ(&object->ClassInfo(), &info) << info.Name;
        ++classes;
    }
    UnregisterSoapBindings();
    EXPECT_EQ(classes, 39 + 2 * 295); // with the whole cargo-management data contract
    EXPECT_TRUE(freed.empty());
}

// Run only by the AddressSanitizer build's canary test, which expects the leak report:
// a leak check that is silently off must not pass for a clean run.
TEST(LeakCanary, DISABLED_LeaksOneDataObject)
{
    auto *leaked = new Retorno;
    leaked->SetMensagem(QStringLiteral("leaked on purpose"));
    EXPECT_EQ(leaked->Mensagem(), QStringLiteral("leaked on purpose"));
}

} // namespace
