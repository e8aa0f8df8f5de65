// Wire forms the registrations fix, through the XML writer: presence of optional
// members, nil, arrays with and without wrapper, item names, unqualified members,
// namespaces of parameter content, enumeration identifiers, request elements of
// document/literal and RPC operations.

#include "ExpectThrows.h"
#include "ESOAPError.h"
#include "QtPrinters.h"
#include "SoapBindings.h"
#include "SoapFixture.h"
#include "SoapSettings.h"
#include "TSoapXmlReader.h"
#include "TSoapXmlWriter.h"
#include "WSIntegracaoRavex.h"
#include "WS_CEP.h"
#include "WS_PamCard.h"
#include "XmlTree.h"

#include <gtest/gtest.h>

namespace {

// Namespace passed to object() for every element it writes; the WSIntegracaoRavex tests also
// expect it on members of those classes and on the GravarLog request.
const QString kRavexNs = QStringLiteral("http://tempuri.org/sivirafull/Service.asmx");
// Common prefix of the data-contract namespaces; tests append a suffix such as
// "Dominio.Enumeradores" to build the full namespace expected on an element.
const QString kContract = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// Each test registers the bindings and fixture types in SetUp and removes the bindings in
// TearDown, so no test depends on what another test registered.
class Wire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bindings are registered before the fixture types, which SoapFixture::Register adds
        // with the default settings.
        RegisterSoapBindings();
        SoapFixture::Register(TSoapSettings::Defaults());
    }
    void TearDown() override { UnregisterSoapBindings(); }

    // Writes value as one element named name in kRavexNs and parses the text back. The returned
    // root is that element, and assertions see resolved namespaces rather than whatever prefixes
    // the writer picked.
    static std::shared_ptr<XmlNode> object(const QString &name, const TRemotable &value)
    {
        return ParseXml(
            WrittenXml([&](QXmlStreamWriter &xml) { TSoapXmlWriter(xml).WriteObject(kRavexNs, name, value); }));
    }

    // Writes the request element for operation, with arguments matched to the registered
    // parameters by position, and parses it. The root is the operation element and its children
    // are the parameter elements.
    static std::shared_ptr<XmlNode> request(const TIntfInfo &intf, const QString &operation,
                                            const QList<TSoapValue> &arguments)
    {
        return ParseXml(
            WrittenXml([&](QXmlStreamWriter &xml) { TSoapXmlWriter(xml).WriteRequest(intf, operation, arguments); }));
    }
};

// A UTC dateTime at the given whole hour on a fixed day, so the written text is predictable: at(8)
// comes out with hour 08, milliseconds and a Z suffix, as checked further down.
std::unique_ptr<TXSDateTime> at(int hour)
{
    return std::make_unique<TXSDateTime>(QDateTime(QDate(2024, 5, 10), QTime(hour, 0), Qt::UTC));
}

// --- Data objects -------------------------------------------------------------------

TEST_F(Wire, OptionalMemberIsWrittenOnlyWhenSetEvenIfEmpty)
{
    WSIntegracaoRavex::Retorno retorno;
    auto never = object("Retorno", retorno);
    EXPECT_EQ(never->childNames(), QStringList{"Id"}); // required: always there, even at 0
    EXPECT_EQ(never->child("Id").text, QStringLiteral("0"));

    // SetMensagem with a null QString still marks the member as set. Presence follows the setter
    // call, not the value, so Mensagem is written as an empty element that is not nil.
    retorno.SetMensagem(QString());
    retorno.SetId(-7);
    auto empty = object("Retorno", retorno);
    // Mensagem was set before Id, yet it is written after it: element order follows the registered
    // member sequence, not the order of the setter calls.
    EXPECT_EQ(empty->childNames(), (QStringList{"Id", "Mensagem"}));
    EXPECT_EQ(empty->child("Mensagem").text, QString());
    EXPECT_FALSE(empty->child("Mensagem").isNil());
    EXPECT_EQ(empty->child("Id").text, QStringLiteral("-7"));
    // Members are qualified by the class's registered namespace.
    EXPECT_EQ(empty->child("Mensagem").ns, kRavexNs);
}

TEST_F(Wire, OptionalArrayWrapsItsItemsAndAnEmptyOneIsAWrapperAlone)
{
    WSIntegracaoRavex::sgrRetornaReservasCliente reservas;
    // SetTable was never called, so the optional array is left out entirely, with no wrapper.
    EXPECT_TRUE(object("r", reservas)->children.isEmpty());

    // An empty array marks the member present, so a lone Table wrapper is written with no items.
    reservas.SetTable(WSIntegracaoRavex::ArrayOfTable1());
    auto empty = object("r", reservas);
    ASSERT_EQ(empty->childNames(), QStringList{"Table"});
    EXPECT_TRUE(empty->child("Table").children.isEmpty());

    WSIntegracaoRavex::ArrayOfTable1 rows;
    for (const char *plate : {"ABC1D23", "XYZ9K87"}) {
        auto row = std::make_unique<WSIntegracaoRavex::Table1>();
        row->SetNRPLACA(QString::fromLatin1(plate));
        row->SetDTINCL(at(8));
        row->SetDTPREVORIG(at(9));
        row->SetDTPREVCHEGADA(at(10));
        row->SetDTULTPOS(at(11));
        // Append takes ownership of each row; rows then holds both until it is moved into
        // reservas.
        rows.Append(std::move(row));
    }
    // Replaces the empty array set earlier, so the wrapper now holds two items.
    reservas.SetTable(std::move(rows));
    auto full = object("r", reservas);
    const XmlNode &table = full->child("Table");
    // Items are named Table1, not after the Table member, because the array type has a registered
    // item name.
    EXPECT_EQ(table.childNames(), (QStringList{"Table1", "Table1"})); // registered item name
    EXPECT_EQ(table.children[1]->child("NRPLACA").text, QStringLiteral("XYZ9K87"));
    EXPECT_EQ(table.children[0]->child("DTINCL").text, QStringLiteral("2024-05-10T08:00:00.000Z"));
}

TEST_F(Wire, ArrayItemsWithoutRegisteredNameTakeTheItemTypesName)
{
    WSIntegracaoRavex::Entrega entrega;
    entrega.SetEstimativaInicio(at(8));
    entrega.SetEstimativaFim(at(9));
    WSIntegracaoRavex::ArrayOfNotaFiscal notas;
    auto nota = std::make_unique<WSIntegracaoRavex::NotaFiscal>();
    nota->SetEstimativaInicio(at(8));
    nota->SetEstimativaFim(at(9));
    nota->SetNumero(QStringLiteral("123"));
    notas.Append(std::move(nota));
    // The null slot is still written, as an item marked xsi:nil, so the wrapper keeps two children
    // and positions match the array.
    notas.Append(nullptr); // an empty slot
    entrega.SetNotasFiscais(std::move(notas));

    auto written = object("Entrega", entrega);
    const XmlNode &wrapper = written->child("NotasFiscais");
    // The name comes from the item type NotaFiscal, and the nil slot gets it too.
    EXPECT_EQ(wrapper.childNames(), (QStringList{"NotaFiscal", "NotaFiscal"}));
    EXPECT_EQ(wrapper.children[0]->child("Numero").text, QStringLiteral("123"));
    EXPECT_TRUE(wrapper.children[1]->isNil());
}

// A Viagem with nothing set but what has no presence flag: the required members
// and the nillable ones, nil where no value is held.
TEST_F(Wire, ViagemWithOnlyRequiredAndNillableMembers)
{
    WSIntegracaoRavex::Viagem viagem;
    viagem.SetEstimativaInicio(at(6));
    viagem.SetEstimativaFim(at(18));
    viagem.SetIdCliente(42);
    viagem.SetTemperaturaMinima(-18);
    // Peso takes a TXSDecimal whose text is written as given, trailing zero included, as the
    // assertion on Peso below shows.
    viagem.SetPeso(std::make_unique<TXSDecimal>(QStringLiteral("1250.500")));

    auto written = object("Viagem", viagem);
    // Members from IdVuridadava to IdTransportadora, TemperaturaMaxima and the rest after Peso
    // appear though never set. Placa is absent because its setter was not called.
    EXPECT_EQ(written->childNames(),
              (QStringList{"EstimativaInicio", "EstimativaFim", "IdCliente", "IdVuridadava", "IdUnidade",
                           "IdCooperativa", "IdTransportadora", "TemperaturaMinima", "TemperaturaMaxima", "Peso",
                           "Valor", "Cubagem", "ViagemPrioritaria", "QtdCaixas", "PossuiOrdemEspecial",
                           "InicioCarregamento", "FimCarregamento", "InicioPreFrio"}));
    EXPECT_EQ(written->child("TemperaturaMinima").text, QStringLiteral("-18"));
    EXPECT_EQ(written->child("Peso").text, QStringLiteral("1250.500"));
    // An unset boolean without a presence flag is written with its default false rather than left
    // out.
    EXPECT_EQ(written->child("PossuiOrdemEspecial").text, QStringLiteral("false"));
    for (const char *nil : {"Valor", "Cubagem", "InicioCarregamento", "FimCarregamento", "InicioPreFrio"})
        EXPECT_TRUE(written->child(QString::fromLatin1(nil)).isNil()) << nil;
    // Peso received a value, so it carries text and no nil marker.
    EXPECT_FALSE(written->child("Peso").isNil());

    // Setting a string member makes it appear, in its place in the sequence.
    viagem.SetPlaca(QStringLiteral("ABC1D23"));
    // Index 8 is TemperaturaMaxima in the list above. Placa now sits at 9, between it and Peso,
    // which moves to 10.
    EXPECT_EQ(object("Viagem", viagem)->childNames().mid(8, 3), (QStringList{"TemperaturaMaxima", "Placa", "Peso"}));
}

TEST_F(Wire, RequiredMemberWithoutValueIsRefused)
{
    WSIntegracaoRavex::Viagem viagem; // EstimativaInicio: dateTime, required, not nillable
    // Writing fails as soon as the required member is found empty, so object() throws before
    // anything is parsed. expectThrowsWith also checks that the message names Class.Member.
    expectThrowsWith<ESOAPWriteError>([&] { object("Viagem", viagem); },
                                      QStringLiteral("O membro obrigatório Viagem.EstimativaInicio não tem valor"),
                                      "written without EstimativaInicio");
}

TEST_F(Wire, CepStructAlwaysCarriesItsSixMembers)
{
    WS_CEP::CepStruct cep;
    cep.Setcep(QStringLiteral("89010-000"));
    auto written = object("CepStruct", cep);
    // All six members are written in registered order though only cep was set, so CepStruct's
    // members carry no presence flags.
    EXPECT_EQ(written->childNames(), (QStringList{"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}));
    EXPECT_EQ(written->child("cep").text, QStringLiteral("89010-000"));
    // An unset string member is written as an empty element, not as nil.
    EXPECT_EQ(written->child("bairro").text, QString());
    // Members use the namespace registered for CepStruct, not the kRavexNs that object() gives
    // only to the outer element.
    EXPECT_EQ(written->child("uf").ns, QStringLiteral("urn:ActionWebService"));
}

TEST_F(Wire, SchemaDocumentIsCopiedAsItsOwnElement)
{
    auto dataset = std::make_unique<WSIntegracaoRavex::ReturnDataset>();
    // LoadFromXML parses the schema into a document held by the dataset. The writer copies its
    // root element into ReturnDataset.
    dataset->Setschema(TXMLDocument::LoadFromXML(QStringLiteral(
        R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" id="NewDataSet"><xs:element name="Table"/></xs:schema>)")));
    WSIntegracaoRavex::sgrAdicionarProgramacaoResult result;
    result.SetReturnID(1);
    result.SetReturnDataset(std::move(dataset));

    auto written = object("sgrAdicionarProgramacaoResult", result);
    EXPECT_EQ(written->childNames(), (QStringList{"ReturnID", "ReturnDataset"}));
    // The copied schema keeps its own XML Schema namespace instead of taking ReturnDataset's.
    const XmlNode &schema = written->child("ReturnDataset").child("schema");
    EXPECT_EQ(schema.ns, QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    // An unprefixed attribute has no namespace, so it is looked up with an empty one.
    EXPECT_EQ(schema.attribute(QString(), QStringLiteral("id")), QStringLiteral("NewDataSet"));
    EXPECT_EQ(schema.childNames(), QStringList{"element"});

    WSIntegracaoRavex::ReturnDataset withoutSchema; // the reference is required
    // A ReturnDataset with no schema document cannot be written, so the writer throws.
    EXPECT_THROW(object("ReturnDataset", withoutSchema), ESOAPWriteError);
}

// --- Enumerations, namespaces of nested content (cargo-style fixture) -----------------

TEST_F(Wire, EnumerationValuesAreWrittenLetterForLetter)
{
    SoapFixture::Pagamento pagamento;
    pagamento.SetForma(SoapFixture::FormaPagamento::Poupança);
    // The array is built straight from enumeration values; each is written as one item.
    SoapFixture::ArrayOfFormaPagamento formas{SoapFixture::FormaPagamento::A_Pagar, SoapFixture::FormaPagamento::Pago};
    pagamento.SetFormas(std::move(formas));

    auto written = object("Pagamento", pagamento);
    // The identifier is written as it stands, non-ASCII letter and underscore included, with no
    // mapping to other text.
    EXPECT_EQ(written->child("Forma").text, QStringLiteral("Poupança"));
    const XmlNode &list = written->child("Formas");
    EXPECT_EQ(list.childNames(), (QStringList{"FormaPagamento", "FormaPagamento"}));
    EXPECT_EQ(list.children[0]->text, QStringLiteral("A_Pagar"));
    // Items of an array live in the array type's namespace.
    EXPECT_EQ(list.children[0]->ns, kContract + "Dominio.Enumeradores");
    // Valor is absent because its setter was never called, although it is nillable.
    EXPECT_EQ(written->childNames(), (QStringList{"Forma", "Formas"})); // Valor never set

    // Set without a value, an optional nillable member goes as nil.
    pagamento.SetValor(nullptr);
    // A null pointer marks Valor as set with no value, and being nillable it is written as nil
    // rather than left out.
    EXPECT_TRUE(object("Pagamento", pagamento)->child("Valor").isNil());
}

TEST_F(Wire, NestedObjectsAreQualifiedByTheirOwnClassNamespace)
{
    SoapFixture::Protocolos3 protocolo;
    auto pessoa = std::make_unique<SoapFixture::Pessoa>();
    pessoa->SetCPFCNPJ(QStringLiteral("12345678000190"));
    pessoa->SetRazaoSocial(QStringLiteral("Frios do Sul Ltda"));
    protocolo.SetDestinatario(std::move(pessoa));
    protocolo.SetprotocoloIntegracaoCarga(981);

    // The element name is the caller's choice ("Protocolos") and does not have to match the class
    // Protocolos3.
    auto written = object("Protocolos", protocolo);
    // Only the two members that were set appear, so the other members of Protocolos3 are optional.
    EXPECT_EQ(written->childNames(), (QStringList{"Destinatario", "protocoloIntegracaoCarga"}));
    const XmlNode &destinatario = written->child("Destinatario");
    // The Destinatario element takes the namespace of the class that holds it. Its own children,
    // checked next, take Pessoa's namespace instead.
    EXPECT_EQ(destinatario.ns, kContract + "Dominio.ObjetosDeValor.WebService.Carga");
    EXPECT_EQ(destinatario.childNames(), (QStringList{"CPFCNPJ", "RazaoSocial"}));
    EXPECT_EQ(destinatario.child("CPFCNPJ").ns, kContract + "Dominio.ObjetosDeValor.Vuridadava.Pessoas");
}

// --- Requests -------------------------------------------------------------------------

TEST_F(Wire, DocumentRequestQualifiesParameterContentByItsRegisteredNamespace)
{
    const TIntfInfo &intf = SoapFixture::ICargasFixture::StaticInfo;
    SoapFixture::Protocolos3 carga;
    carga.SetRastreamentoPedido(QStringLiteral("BR123"));
    // SoapValueOf receives the address of carga, which lives on the stack for the whole call.
    auto adicionar = request(intf, "AdicionarCarga", {SoapValueOf(&carga)});
    EXPECT_EQ(adicionar->name, QStringLiteral("AdicionarCarga"));
    // A document/literal request element is named after the operation and sits in the interface's
    // namespace.
    EXPECT_EQ(adicionar->ns, QStringLiteral("http://tempuri.org/"));
    const XmlNode &param = adicionar->child("cargaIntegracao");
    // The parameter element shares the operation's namespace, while its content uses the namespace
    // registered for Protocolos3.
    EXPECT_EQ(param.ns, QStringLiteral("http://tempuri.org/"));
    EXPECT_EQ(param.child("RastreamentoPedido").ns, kContract + "Dominio.ObjetosDeValor.WebService.Carga");

    SoapFixture::ArrayOfint protocolos{31, 32};
    auto agrupar = request(intf, "AgruparCargas", {SoapValueOf(protocolos)});
    const XmlNode &list = agrupar->child("ProtocoloCargas");
    // ArrayOfint items are named int and sit in the arrays namespace checked two lines below, not
    // in the operation namespace.
    EXPECT_EQ(list.childNames(), (QStringList{"int", "int"}));
    EXPECT_EQ(list.children[1]->text, QStringLiteral("32"));
    EXPECT_EQ(list.children[0]->ns, QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays"));

    const TXSDecimal valor(QStringLiteral("10.50"));
    // EnumSoapValue gives the ordinal 2 together with the type info. The writer turns it into the
    // identifier at that position, which the assertion on tipo expects to be Poupança.
    auto pagamento = request(intf, "InformarPagamento",
                             {EnumSoapValue(SoapFixture::TypeInfo_FormaPagamento, 2), SoapValueOf(&valor),
                              SoapValueOf(3), SoapValueOf(QStringLiteral("à vista"))});
    // Parameter names come from the registration; the four arguments are matched to them by
    // position.
    EXPECT_EQ(pagamento->childNames(), (QStringList{"tipo", "valor", "numero", "observacao"}));
    EXPECT_EQ(pagamento->child("tipo").text, QStringLiteral("Poupança"));
    EXPECT_EQ(pagamento->child("valor").text, QStringLiteral("10.50"));

    // An operation without parameters yields an empty request element.
    EXPECT_TRUE(request(intf, "BuscarCargasPorTransportador", {})->children.isEmpty());
}

TEST_F(Wire, PamCardFieldsAreUnqualifiedSiblingsWithoutWrapper)
{
    WS_PamCard::requestTO req;
    req.Setcontext(QStringLiteral("FindCard"));
    WS_PamCard::responseTO fields;
    // The third field has an empty but non-null value, so it still counts as set.
    for (const auto &[key, value] : {std::pair{"viagem.id", "7"}, {"cartao.numero", "1234"}, {"documento", ""}}) {
        auto field = std::make_unique<WS_PamCard::fieldTO>();
        field->Setkey(QString::fromLatin1(key));
        field->Setvalue(QString::fromLatin1(value));
        fields.Append(std::move(field));
    }
    req.Setfields(std::move(fields));

    auto call = request(WS_PamCard::WSTransacional::StaticInfo, "execute", {SoapValueOf(&req)});
    // This interface's namespace has no trailing slash, unlike the one for the cargo fixture.
    EXPECT_EQ(call->ns, QStringLiteral("http://tempuri.org"));
    const XmlNode &arg0 = call->child("arg0");
    EXPECT_EQ(arg0.ns, QString()); // flag 8 on the parameter
    // The fields array has no wrapper: each item is a sibling of context named after the member,
    // so three items give three fields elements.
    EXPECT_EQ(arg0.childNames(), (QStringList{"context", "fields", "fields", "fields"}));
    for (const auto &child : arg0.children)
        EXPECT_EQ(child->ns, QString()) << child->name.toStdString();
    // The third field still writes value, because Setvalue with an empty string marks it present.
    EXPECT_EQ(arg0.children[3]->childNames(), (QStringList{"key", "value"}));
    // children[0] is context, so children[2] is the second field.
    EXPECT_EQ(arg0.children[2]->child("key").text, QStringLiteral("cartao.numero"));
    EXPECT_EQ(arg0.children[3]->child("key").ns, QString());

    WS_PamCard::requestTO bare;
    bare.Setcontext(QStringLiteral("x"));
    // fields was never set on bare, so no fields element appears at all.
    EXPECT_EQ(
        request(WS_PamCard::WSTransacional::StaticInfo, "execute", {SoapValueOf(&bare)})->child("arg0").childNames(),
        QStringList{"context"});
}

TEST_F(Wire, GravarLogIsAProcedureWithItsFourParameters)
{
    // Four strings are matched by position to the four parameters of the operation.
    auto call = request(WSIntegracaoRavex::SiviraFullWebServiceSoap::StaticInfo, "GravarLog",
                        {SoapValueOf(QStringLiteral("u")), SoapValueOf(QStringLiteral("s")),
                         SoapValueOf(QStringLiteral("texto")), SoapValueOf(QStringLiteral("log.txt"))});
    EXPECT_EQ(call->ns, kRavexNs);
    EXPECT_EQ(call->childNames(), (QStringList{"Login", "Senha", "Texto", "Arquivo"}));
    EXPECT_EQ(call->child("Arquivo").ns, kRavexNs); // no parameter data: the target namespace
}

// A document/literal parameter without a value follows the same rules as a
// member: nil when nillable, left out when optional, refused when required.
TEST_F(Wire, AParameterWithoutValueIsNilOmittedOrRefusedByItsFlags)
{
    const TIntfInfo &intf = SoapFixture::ICargasFixture::StaticInfo;
    SoapFixture::Pessoa alguem;
    alguem.SetRazaoSocial(QStringLiteral("Frios do Sul Ltda"));
    // A default TSoapValue holds no value and stands for a parameter sent without one.
    const TSoapValue nada;
    // The same value serves every parameter; only the position of nada changes between cases.
    const TSoapValue valor = SoapValueOf(&alguem);
    const struct {
        const char *rotulo;
        QList<TSoapValue> argumentos;
        // Each case lists the expected child names in order, plus the ones that must be nil.
        QStringList escritos; // empty: refused
        QStringList nulos;
    } casos[] = {
        {"all given", {valor, valor, valor}, {"pessoa", "referencia", "responsavel"}, {}},
        {"optional (1) without value", {nada, valor, valor}, {"referencia", "responsavel"}, {}},
        {"optional and nillable (5) without value",
         {valor, nada, valor},
         {"pessoa", "referencia", "responsavel"},
         {"referencia"}},
        {"required (no flags) without value", {valor, valor, nada}, {}, {}},
    };
    for (const auto &c : casos) {
        // SCOPED_TRACE adds the case label to any failure inside this iteration.
        SCOPED_TRACE(c.rotulo);
        if (c.escritos.isEmpty()) {
            // The refused case checks that the message names both the parameter and the operation.
            expectThrowsWith<ESOAPWriteError>(
                [&] { request(intf, "ConsultarPessoa", c.argumentos); },
                QStringLiteral("O parâmetro obrigatório responsavel de ConsultarPessoa não tem valor"),
                "written without a value");
            continue;
        }
        auto call = request(intf, "ConsultarPessoa", c.argumentos);
        EXPECT_EQ(call->childNames(), c.escritos);
        // Every written child is checked both ways: nil exactly when listed in nulos, so a given
        // value is never written as nil.
        for (const auto &child : call->children)
            EXPECT_EQ(child->isNil(), c.nulos.contains(child->name)) << child->name.toStdString();
    }

    // The same rule for the services of this module: PamCard's unqualified arg0
    // and the fleet service's unregistered parameters are required.
    EXPECT_THROW(request(WS_PamCard::WSTransacional::StaticInfo, "execute", {nada}), ESOAPWriteError);
    // Only the third argument is missing; the two strings before it are valid.
    EXPECT_THROW(request(WSIntegracaoRavex::SiviraFullWebServiceSoap::StaticInfo, "ImportarViagemFaturada",
                         {SoapValueOf(QStringLiteral("u")), SoapValueOf(QStringLiteral("s")), nada}),
                 ESOAPWriteError);
    // A nillable one of the cargo contracts still goes as nil.
    EXPECT_TRUE(request(intf, "AdicionarCarga", {nada})->child("cargaIntegracao").isNil());
}

// --- Round trips: what the writer writes, the reader reads back ------------------------

TEST_F(Wire, UnboundedItemsReadBackWithTheirMembers)
{
    WS_PamCard::requestTO req;
    req.Setcontext(QStringLiteral("FindCard"));
    WS_PamCard::responseTO fields;
    for (const auto &[key, value] : {std::pair{"viagem.id", "7"}, {"cartao.numero", "1234"}}) {
        auto field = std::make_unique<WS_PamCard::fieldTO>();
        field->Setkey(QString::fromLatin1(key));
        field->Setvalue(QString::fromLatin1(value));
        fields.Append(std::move(field));
    }
    req.Setfields(std::move(fields));
    // An empty namespace makes arg0 unqualified, as it is inside a real request.
    const QString xml = WrittenXml([&](QXmlStreamWriter &w) { TSoapXmlWriter(w).WriteObject(QString(), "arg0", req); });

    auto back = TSoapXmlReader::Read<WS_PamCard::requestTO>(xml);
    EXPECT_EQ(back->context(), QStringLiteral("FindCard"));
    // The reader sets the presence flag when it meets fields elements; without it the rewrite
    // below would drop them.
    ASSERT_TRUE(back->fields_Specified());
    ASSERT_EQ(back->fields().Count(), 2);
    EXPECT_EQ(back->fields()[0]->key(), QStringLiteral("viagem.id"));
    EXPECT_EQ(back->fields()[0]->value(), QStringLiteral("7"));
    EXPECT_EQ(back->fields()[1]->key(), QStringLiteral("cartao.numero"));
    // A value element that was present is read back as specified, not only as text.
    EXPECT_TRUE(back->fields()[1]->value_Specified());
    EXPECT_EQ(back->fields()[1]->value(), QStringLiteral("1234"));

    // And it writes the same again.
    EXPECT_EQ(WrittenXml([&](QXmlStreamWriter &w) { TSoapXmlWriter(w).WriteObject(QString(), "arg0", *back); }), xml);
}

TEST_F(Wire, ADatasetResultReadsBackItsSchemaDocument)
{
    // The schema names its types through the prefix it declares; its comment and
    // its mixed documentation text travel with it.
    const QString schema = QStringLiteral(
        R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:msdata="urn:schemas-microsoft-com:xml-msdata" id="NewDataSet">)"
        R"(<xs:element name="NewDataSet" msdata:IsDataSet="true"><xs:complexType><xs:sequence>)"
        R"(<xs:element name="CDPROGRAMACAO" type="xs:string" minOccurs="0"/></xs:sequence></xs:complexType></xs:element>)"
        R"(<!--gerado--><xs:annotation><xs:documentation>Reservas <b>do dia</b> seguinte</xs:documentation></xs:annotation>)"
        R"(</xs:schema>)");
    WSIntegracaoRavex::sgrAdicionarProgramacaoResult result;
    result.SetReturnID(7);
    auto dataset = std::make_unique<WSIntegracaoRavex::ReturnDataset>();
    dataset->Setschema(TXMLDocument::LoadFromXML(schema));
    result.SetReturnDataset(std::move(dataset));
    const QString xml = WrittenXml(
        [&](QXmlStreamWriter &w) { TSoapXmlWriter(w).WriteObject(kRavexNs, "sgrAdicionarProgramacaoResult", result); });

    auto back = TSoapXmlReader::Read<WSIntegracaoRavex::sgrAdicionarProgramacaoResult>(xml);
    EXPECT_EQ(back->ReturnID(), 7);
    ASSERT_NE(back->ReturnDataset(), nullptr);
    const IXMLDocument &document = back->ReturnDataset()->schema();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->RootNamespace(), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    EXPECT_EQ(document->RootName(), QStringLiteral("schema"));
    // The same XML as sent (the writer may pick other prefixes), comment included.
    EXPECT_EQ(Canonical(*ParseXml(document->XML())), Canonical(*ParseXml(schema)));
    EXPECT_TRUE(document->XML().contains(QStringLiteral("<!--gerado-->")));
    // Writing the read-back object gives the same canonical tree as the first write.
    EXPECT_EQ(Canonical(*ParseXml(WrittenXml([&](QXmlStreamWriter &w) {
                  TSoapXmlWriter(w).WriteObject(kRavexNs, "sgrAdicionarProgramacaoResult", *back);
              }))),
              Canonical(*ParseXml(xml)));

    // Prefixes the service declared further out stay bound inside the document.
    const QString envelope = QStringLiteral(
        R"(<r xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="urn:outro"><ReturnID>1</ReturnID>)"
        R"(<ReturnDataset><xs:schema id="D"><xs:element name="T" type="xs:string"/><Outro/></xs:schema>)"
        R"(</ReturnDataset></r>)");
    auto outer = TSoapXmlReader::Read<WSIntegracaoRavex::sgrAdicionarProgramacaoResult>(envelope);
    ASSERT_NE(outer->ReturnDataset(), nullptr);
    ASSERT_TRUE(outer->ReturnDataset()->schema());
    // The extracted document is parsed again on its own, so any prefix it uses must be declared
    // inside it.
    QXmlStreamReader again(outer->ReturnDataset()->schema()->XML());
    QStringList elements;
    // Only element names would resolve without this: a QName inside an attribute value needs its
    // prefix declared somewhere in the extracted text.
    QString xs; // what "xs" in type="xs:string" stands for
    while (!again.atEnd()) {
        again.readNext();
        if (!again.isStartElement())
            continue;
        elements << again.namespaceUri().toString() + QLatin1Char(' ') + again.name().toString();
        for (const QXmlStreamNamespaceDeclaration &d : again.namespaceDeclarations())
            if (d.prefix() == QLatin1String("xs"))
                xs = d.namespaceUri().toString();
    }
    EXPECT_EQ(xs, XMLSchemaNamespace());
    // A parse without errors means every prefix in the extracted document is bound.
    EXPECT_FALSE(again.hasError()) << again.errorString().toStdString();
    // Outro has no prefix, so it must keep the default namespace it inherited from the outer r.
    EXPECT_EQ(elements,
              (QStringList{XMLSchemaNamespace() + QStringLiteral(" schema"),
                           XMLSchemaNamespace() + QStringLiteral(" element"), QStringLiteral("urn:outro Outro")}));
}

// RPC style: parameters by name without namespace, typed with xsi:type; in-out
// parameters are sent, out parameters are not.
TEST_F(Wire, DataProviderCallsAreRpcEncoded)
{
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    const TIntfInfo &intf = WS_CEP::IXWQCep::StaticInfo;
    // QVariant(5) is written with an int type, and the null QVariant() as nil.
    auto execute = request(intf, "AS_Execute",
                           {SoapValueOf(QStringLiteral("dspCep")), SoapValueOf(QStringLiteral("select 1")),
                            SoapValueOf(QVariant(5)), SoapValueOf(QVariant())});
    EXPECT_EQ(execute->ns, QStringLiteral("urn:U_XWQ-IXWQCep"));
    // An RPC request carries encodingStyle, in the envelope namespace, on the operation element.
    EXPECT_EQ(execute->attribute(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"),
                                 QStringLiteral("encodingStyle")),
              QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"));
    EXPECT_EQ(execute->childNames(), (QStringList{"ProviderName", "CommandText", "Params", "OwnerData"}));
    // RPC parameters are unqualified, each with an xsi:type.
    EXPECT_EQ(execute->child("ProviderName").ns, QString());
    EXPECT_EQ(execute->child("ProviderName").attribute(xsi, "type"), QStringLiteral("xsd:string"));
    EXPECT_EQ(execute->child("Params").attribute(xsi, "type"), QStringLiteral("xsd:int"));
    EXPECT_TRUE(execute->child("OwnerData").isNil());

    // Six arguments cover the in and in-out parameters; the out parameter RecsOut gets no element.
    auto records = request(intf, "AS_GetRecords",
                           {SoapValueOf(QStringLiteral("dspCep")), SoapValueOf(-1), SoapValueOf(0),
                            SoapValueOf(QString()), SoapValueOf(QVariant()), SoapValueOf(QVariant())});
    EXPECT_EQ(records->childNames(),
              (QStringList{"ProviderName", "Count", "Options", "CommandText", "Params", "OwnerData"}));
    EXPECT_EQ(records->child("Count").attribute(xsi, "type"), QStringLiteral("xsd:int"));

    EXPECT_TRUE(request(intf, "AS_GetProviderNames", {})->children.isEmpty());
    // Seven arguments for AS_GetRecords would include the out parameter RecsOut.
    QList<TSoapValue> tooMany(7, SoapValueOf(0));
    // Sending more arguments than there are sendable parameters makes the writer throw.
    EXPECT_THROW(request(intf, "AS_GetRecords", tooMany), ESOAPWriteError);
    // An operation the interface does not register makes the writer throw too.
    EXPECT_THROW(request(intf, "AS_Nada", {}), ESOAPWriteError);
}

} // namespace
