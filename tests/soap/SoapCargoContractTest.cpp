// The four cargo-management contracts (ICargas, ICTe, INFe, IMDFe) over their shared
// data contract: what each unit registers, the parameter registration rules, the wire
// forms of their edge cases, and results read back.

#include "DataContract.h"
#include "ESOAPError.h"
#include "QtPrinters.h"
#include "SoapBindings.h"
#include "SoapRegistrationObserver.h"
#include "SoapSettings.h"
#include "TInvokableClassRegistry.h"
#include "TRemotableClassRegistry.h"
#include "TSoapXmlReader.h"
#include "TSoapXmlWriter.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSMDFe.h"
#include "WSNFe.h"
#include "XmlTree.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using namespace DataContract;

// The namespace of the interfaces and of request elements; kContract is the data-contract base to
// which contract() and objetos() append type namespaces, and kArrays and kMessage qualify scalar
// array items and stream parameters.
const QString kTarget = QStringLiteral("http://tempuri.org/");
const QString kContract = QStringLiteral("http://schemas.datacontract.org/2004/07/");
const QString kArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
const QString kMessage = QStringLiteral("http://schemas.microsoft.com/Message");

// For example, contract("DUV.WebService") is the base followed by "DUV.WebService", and
// objetos("Vuridadava.Pessoas") inserts "Dominio.ObjetosDeValor." between them.
QString contract(const char *name) { return kContract + QLatin1String(name); }
QString objetos(const char *name) { return kContract + "Dominio.ObjetosDeValor." + QLatin1String(name); }

// One contract unit: its registration function, its interface type info, the GUID the interface
// must carry, and the counts it must produce when registered on its own.
struct CargoUnit {
    const char *name;
    std::function<void(const TSoapSettings &)> registerUnit;
    const TIntfInfo &intf;
    const char *guid;
    int operations, classes, arrays, enumerations;
};

// classes counts type classes only; EachUnitRegistersTheFiguresOfItsContract requires one element
// class for each of them as well.
const CargoUnit kUnits[] = {
    {"WSCargas", WSCargas::Register, WSCargas::ICargas::StaticInfo, "{84AE44A1-D31A-3469-0250-07F89224BC94}", 101, 234,
     89, 91},
    {"WSCTe", WSCTe::Register, WSCTe::ICTe::StaticInfo, "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", 42, 119, 49, 62},
    {"WSNFe", WSNFe::Register, WSNFe::INFe::StaticInfo, "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", 34, 87, 30, 50},
    {"WSMDFe", WSMDFe::Register, WSMDFe::IMDFe::StaticInfo, "{5C66A51F-2581-396D-29FE-2EF0CA825275}", 11, 47, 17, 32},
};

// Empty registries around each test; records the registrations made meanwhile.
class Cargo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every registration is logged as one line, the operation name followed by its arguments,
        // joined by tabs; the observer that was in place before is kept so TearDown can put it
        // back.
        previous_ = SetSoapRegistrationObserver([this](const TSoapRegistration &r) {
            log << (QStringList{r.Operation} + r.Arguments).join(QLatin1Char('\t'));
        });
    }
    void TearDown() override
    {
        // UnregisterSoapBindings runs at most three times and stops as soon as the interface
        // registry is empty, so the loop always ends.
        for (int n = 0; n < 3 && !InvRegistry().IsEmpty(); ++n)
            UnregisterSoapBindings();
        InvRegistry().Clear(); // after a unit registered on its own
        RemClassRegistry().Clear();
        RemClassRegistry().Clear();
        // Restoring the previous observer keeps this lambda, which captures the fixture, from
        // being called after the fixture is gone.
        SetSoapRegistrationObserver(previous_);
    }

    // One tab-joined line per registration, in the order the registrations happened.
    QStringList log;

private:
    TSoapRegistrationObserver previous_;
};

// --- Registration ----------------------------------------------------------------

// Each unit on its own: one interface with its operations, and the data-contract
// types it uses with an element class for every data class.
TEST_F(Cargo, EachUnitRegistersTheFiguresOfItsContract)
{
    for (const CargoUnit &unit : kUnits) {
        SCOPED_TRACE(unit.name);
        // Both registries are emptied before each unit, so every count below sees that unit alone.
        InvRegistry().Clear();
        RemClassRegistry().Clear();
        unit.registerUnit(TSoapSettings::Defaults());

        ASSERT_EQ(InvRegistry().Interfaces().size(), 1);
        const TInterfaceRegistration &entry = *InvRegistry().Interfaces().first();
        EXPECT_EQ(entry.Info, &unit.intf);
        EXPECT_EQ(int(unit.intf.Methods.size()), unit.operations);
        // The registry holds data for exactly as many methods as the interface declares.
        EXPECT_EQ(entry.Methods.size(), unit.operations); // every operation has registration data

        // Each type falls into one bucket: a class with a Parent is an element class, otherwise a
        // type class; arrays and enumerations are counted apart, and anything else lands in other,
        // which must stay zero.
        int classes = 0, elements = 0, arrays = 0, enumerations = 0, other = 0;
        for (const TXSTypeRegistration *type : RemClassRegistry().Types()) {
            if (type->IsClass) {
                const auto &cls = static_cast<const TRemotableClassInfo &>(*type->Type);
                ++(cls.Parent ? elements : classes);
                if (cls.Parent) { // an element class: same namespace and XML name as its type class
                    const TXSTypeRegistration *parent = RemClassRegistry().Find(*cls.Parent);
                    // The parent type class must itself be registered, or the namespace and XML
                    // name checks have nothing to compare with.
                    ASSERT_NE(parent, nullptr) << type->Name.toStdString();
                    EXPECT_EQ(type->Namespace, parent->Namespace);
                    EXPECT_EQ(type->XMLName(), parent->XMLName());
                    // An element class carries no properties of its own, only the identity of its
                    // type class.
                    EXPECT_TRUE(cls.Props.empty());
                }
            } else if (type->Type->Kind == TSoapTypeKind::Array) {
                ++arrays;
            } else if (type->Type->Kind == TSoapTypeKind::Enumeration) {
                ++enumerations;
            } else {
                ++other;
            }
        }
        EXPECT_EQ(classes, unit.classes);
        // Equal to classes: exactly one element class for each data class.
        EXPECT_EQ(elements, unit.classes);
        EXPECT_EQ(arrays, unit.arrays);
        EXPECT_EQ(enumerations, unit.enumerations);
        EXPECT_EQ(other, 0);
        // The interface and its operation data come before the first type (whole-line matches).
        const qsizetype firstType = log.indexOf(QRegularExpression(QStringLiteral("RegisterXS.*")));
        const qsizetype lastParam = log.lastIndexOf(QRegularExpression(QStringLiteral("Register(Param|Method)Info.*")));
        EXPECT_LT(lastParam, firstType);
        // Clearing the log keeps the ordering check for the next unit from seeing this unit's
        // lines.
        log.clear();
    }
}

// Together: 4 + 10 interfaces; a type several contracts use is one registry entry.
TEST_F(Cargo, SharedTypesAreOneEntryWhateverTheNumberOfContractsUsingThem)
{
    RegisterSoapBindings();
    // Ten of the fourteen interfaces come from outside the cargo units; only the four in kUnits
    // are checked below.
    EXPECT_EQ(InvRegistry().Interfaces().size(), 14);
    // Every contract has operations returning RetornoOfboolean.
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^RegisterXSClass\tRetornoOfboolean\t"))).size(), 4);
    const auto found = RemClassRegistry().FindByXML(contract("DUV.WebService"), QStringLiteral("RetornoOfboolean"));
    // FindByXML returns the type class first and its element class second, as the next two checks
    // require.
    ASSERT_EQ(found.size(), 2); // the type class and its element class
    EXPECT_EQ(found[0]->Type, &RetornoOfboolean::StaticInfo);
    EXPECT_EQ(static_cast<const TRemotableClassInfo *>(found[1]->Type)->Parent, &RetornoOfboolean::StaticInfo);

    int classes = 0, arrays = 0, enumerations = 0;
    for (const TXSTypeRegistration *type : RemClassRegistry().Types()) {
        // Only the data-contract, arrays and message namespaces are counted, which leaves out
        // whatever the other ten interfaces register in other namespaces.
        if (type->Namespace.startsWith(kContract) || type->Namespace == kArrays || type->Namespace == kMessage) {
            classes += type->IsClass;
            arrays += type->Type->Kind == TSoapTypeKind::Array;
            enumerations += type->Type->Kind == TSoapTypeKind::Enumeration;
        }
    }
    EXPECT_EQ(classes, 2 * 295); // the whole data contract, each class with its element class
    EXPECT_EQ(arrays, 109);
    EXPECT_EQ(enumerations, 105);
}

TEST_F(Cargo, InterfaceData)
{
    RegisterSoapBindings();
    for (const CargoUnit &unit : kUnits) {
        SCOPED_TRACE(unit.name);
        // Get looks the registration up by the interface's type info.
        const TInterfaceRegistration &entry = InvRegistry().Get(unit.intf);
        EXPECT_STREQ(unit.intf.Guid, unit.guid);
        EXPECT_EQ(entry.Namespace, kTarget);
        EXPECT_EQ(entry.WSDLEncoding, QStringLiteral("utf-8"));
        // The %operationName% placeholder is filled per call; the final check shows
        // "ConfirmarFrete" turning into the ICargas/ConfirmarFrete action.
        EXPECT_EQ(entry.SOAPActionPattern, kTarget + unit.intf.Name + "/%operationName%");
        EXPECT_EQ(entry.Options, TInvokeOptions(ioDocument));
        // Every result: the operation's name + "Result", flags 5, content in DUV.WebService.
        for (const TMethodInfo &method : unit.intf.Methods) {
            const TMethodRegistration *m = entry.Method(QString::fromUtf8(method.Name));
            ASSERT_NE(m, nullptr) << method.Name;
            const QString result = QString::fromUtf8(method.Name) + "Result";
            EXPECT_EQ(m->ReturnName(), result);
            EXPECT_EQ(m->Flags, 5u);
            // The result is registered as a parameter named after the operation plus "Result",
            // with its own namespace attribute.
            const TParamRegistration *r = m->Param(result);
            ASSERT_NE(r, nullptr) << method.Name;
            EXPECT_EQ(r->Attributes, "[Namespace=\"" + contract("DUV.WebService") + "\"]");
            EXPECT_EQ(r->Flags, 5u);
            // The result parameter comes after every real parameter.
            EXPECT_EQ(m->Params.last().Name, result); // after the parameters
        }
    }
    EXPECT_EQ(InvRegistry().SOAPAction(WSCargas::ICargas::StaticInfo, QStringLiteral("ConfirmarFrete")),
              kTarget + "ICargas/ConfirmarFrete");
}

TEST_F(Cargo, ParameterRegistrationFollowsTheParameterKind)
{
    // The environment variable replaces the data-contract base while registering, so the expected
    // attributes use base below; it is unset right away so later tests register with the default
    // base.
    qputenv("AFERICAO_SOAP_DATA_CONTRACT_BASE", "https://contract.example/");
    RegisterSoapBindings();
    qunsetenv("AFERICAO_SOAP_DATA_CONTRACT_BASE");
    const QString base = QStringLiteral("https://contract.example/2004/07/");
    // registered false means the operation must hold no registration data at all for that
    // parameter name.
    struct Case {
        const TIntfInfo &intf;
        const char *operation, *parameter;
        QString attributes;
        unsigned flags;
        bool registered = true;
    };
    // none only fills the attributes of unregistered cases, which continue before any comparison.
    const QString none;
    // Expected flags are 0 for enumerations and for the message stream, and 4 for the strings,
    // arrays, data classes and nillable values listed.
    const Case cases[] = {
        // Enumeration: its namespace, no flags; decimal and int unregistered; strings nillable.
        {WSCargas::ICargas::StaticInfo, "AverbarCarga", "forma", "[Namespace=\"" + base + "Dominio.Enumeradores\"]", 0},
        {WSCargas::ICargas::StaticInfo, "AverbarCarga", "novoValorMercadoria", none, 0, false},
        {WSCargas::ICargas::StaticInfo, "AverbarCarga", "protocoloIntegracaoCarga", none, 0, false},
        {WSCargas::ICargas::StaticInfo, "AverbarCarga", "codigoBooking", none, 0, false},
        {WSCargas::ICargas::StaticInfo, "AverbarCarga", "numeroBooking", "", 4},
        {WSCargas::ICargas::StaticInfo, "AverbarCarga", "numeroOrgemServico", "", 4},
        // Array: namespace and item name in one attribute string.
        {WSCargas::ICargas::StaticInfo, "AtualizarPLPeObejtoPostalCorreios", "postagensCorreios",
         "[Namespace=\"" + base + "Dominio.ObjetosDeValor.WebService.Carga\", ArrayItemName=\"PostagemCorreios\"]", 4},
        {WSCargas::ICargas::StaticInfo, "AgruparCargas", "ProtocoloCargas",
         "[Namespace=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\", ArrayItemName=\"int\"]", 4},
        // Data class: its type's namespace.
        {WSCargas::ICargas::StaticInfo, "SalvarDocumentoTransporte", "documentoTransporte",
         "[Namespace=\"" + base + "Dominio.ObjetosDeValor.WebService.Rest\"]", 4},
        // A value parameter marked nillable.
        {WSCargas::ICargas::StaticInfo, "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", "", 4},
        {WSCargas::ICargas::StaticInfo, "AtualizarFaixaTemperatura", "faixaInicial", "", 4},
        {WSCargas::ICargas::StaticInfo, "CriarFaixaTemperatura", "faixaInicial", none, 0, false},
        {WSCargas::ICargas::StaticInfo, "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", none, 0, false},
        {WSCTe::ICTe::StaticInfo, "BuscarCTes", "tipoDocumentoRetorno",
         "[Namespace=\"" + base + "Dominio.ObjetosDeValor.Vuridadava.Enumeradores\"]", 0},
        {WSCTe::ICTe::StaticInfo, "QuitarTituloCTe", "valorAcrescimo", none, 0, false},
        {WSCTe::ICTe::StaticInfo, "EnviarArquivoXMLCTe", "arquivo",
         "[Namespace=\"http://schemas.microsoft.com/Message\"]", 0},
        {WSNFe::INFe::StaticInfo, "EnviarImagemCanhoto", "dataEntregaNotaCliente", "", 4},
        {WSNFe::INFe::StaticInfo, "EnviarImagemCanhoto", "latitude", "", 4},
        {WSNFe::INFe::StaticInfo, "EnviarImagemCanhoto", "usuario", none, 0, false},
        {WSNFe::INFe::StaticInfo, "IntegrarNotasFiscaisComAverbacaoeValePedagio", "ValePedagio",
         "[Namespace=\"" + base + "Dominio.ObjetosDeValor.MDFe\"]", 4},
        {WSMDFe::IMDFe::StaticInfo, "AtualizarSituacaoMDFeAquaviario", "statusMDFe",
         "[Namespace=\"" + base + "Dominio.Enumeradores\"]", 0},
        {WSMDFe::IMDFe::StaticInfo, "AtualizarSituacaoMDFeAquaviario", "dataEvento", none, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + "." + c.parameter);
        // Every operation named must exist; only its parameters may be missing.
        const TMethodRegistration *m = InvRegistry().Get(c.intf).Method(QString::fromLatin1(c.operation));
        ASSERT_NE(m, nullptr);
        const TParamRegistration *p = m->Param(QString::fromLatin1(c.parameter));
        if (!c.registered) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Attributes, c.attributes);
        EXPECT_EQ(p->Flags, c.flags);
        // No registered parameter renames itself on the wire.
        EXPECT_TRUE(p->ExternalName.isEmpty());
    }
}

// --- Data classes ------------------------------------------------------------------

QStringList memberNames(const TRemotableClassInfo &cls)
{
    // Property names in declaration order, so order checks compare the order the class declares.
    QStringList names;
    for (const TPropInfo &p : cls.Props)
        names << QString::fromUtf8(p.Name);
    return names;
}

TEST_F(Cargo, MemberOrderAndFlags)
{
    // Ordinal order: upper case before lower case.
    EXPECT_EQ(memberNames(Protocolos3::StaticInfo),
              (QStringList{"Destinatario", "ParametroIdentificacaoCliente", "RastreamentoPedido", "Remetente",
                           "protocoloIntegracaoCarga", "protocoloIntegracaoPedido"}));
    // A booking type keeps the order its service gives, every member required.
    EXPECT_EQ(memberNames(Booking::StaticInfo),
              (QStringList{"ProtocolReferenceIntegration", "ClientReference", "Reference", "ModeOfTransport",
                           "TypeOfTransport", "Status", "Portage", "Container"}));
    // Booking's flags in property order; the two 0 entries fall on ModeOfTransport and
    // TypeOfTransport.
    QList<unsigned> flags;
    for (const TPropInfo &p : Booking::StaticInfo.Props)
        flags << p.Flags;
    EXPECT_EQ(flags, (QList<unsigned>{4, 4, 4, 0, 0, 4, 4, 4}));
    // Property counts for three large classes, so no member is added or lost.
    EXPECT_EQ(CargaIntegracao::StaticInfo.Props.size(), 269u);
    EXPECT_EQ(Pessoa::StaticInfo.Props.size(), 43u);
    EXPECT_EQ(Endereco::StaticInfo.Props.size(), 18u);

    // One member of a data class and the flags it must carry.
    struct Case {
        const TRemotableClassInfo &cls;
        const char *member;
        unsigned flags;
    };
    const Case cases[] = {
        {CargaIntegracao::StaticInfo, "AcondicionamentoCarga", 5}, // enumeration marked nillable
        {CargaIntegracao::StaticInfo, "AntecipacaoICMS", 1},       // boolean
        {CargaIntegracao::StaticInfo, "CubagemTotal", 1},          // decimal
        {CargaIntegracao::StaticInfo, "DetalheEntrega", 5},        // data class
        {CargaIntegracao::StaticInfo, "Lacres", 5},                // array
        {CargaIntegracao::StaticInfo, "SituacaoCarga", 1},         // enumeration
        {CargaIntegracao::StaticInfo, "Adicional1", 5},            // string
        {BookingPortageFreight::StaticInfo, "BookingDate", 0},     // required dateTime
        {RetornoOfboolean::StaticInfo, "Objeto", 1},
        {RetornoOfstring::StaticInfo, "Objeto", 5},
        {RetornoOfStatusMDFeCgwIm_SdB::StaticInfo, "Objeto", 1},
        {RetornoOfCTepIzbOyUQ::StaticInfo, "Objeto", 5},
    };
    for (const Case &c : cases) {
        // Members are found by comparing C-string names with strcmp; a missing name stops the test
        // at the assertion below.
        const auto it = std::find_if(c.cls.Props.begin(), c.cls.Props.end(),
                                     [&](const TPropInfo &p) { return std::strcmp(p.Name, c.member) == 0; });
        ASSERT_NE(it, c.cls.Props.end()) << c.member;
        EXPECT_EQ(it->Flags, c.flags) << c.cls.Name << "." << c.member;
    }
    // The payload types of two envelopes.
    EXPECT_EQ(RetornoOfStatusMDFeCgwIm_SdB::StaticInfo.Props[3].Type, &TypeInfo_StatusMDFe);
    EXPECT_EQ(RetornoOfArrayOfstringuHEDJ7Dj::StaticInfo.Props[3].Type, &ArrayOfstring::StaticInfo);
}

TEST_F(Cargo, ArrayMembersNameTheirItemsAfterTheItemType)
{
    RegisterSoapBindings();
    // ExternalPropName gives the attribute string a member uses on the wire; it needs the bindings
    // registered above.
    const auto item = [](const TRemotableClassInfo &cls, const char *member) {
        return RemClassRegistry().ExternalPropName(cls, QString::fromLatin1(member));
    };
    // The item name follows the item type: Protocolos for the paged list, string and int for
    // scalar arrays, DiaSemana for an enumeration array, CargaIntegracao for a class array.
    EXPECT_EQ(item(PaginacaoOfProtocolosVQbIXuKl::StaticInfo, "Itens"), "[ArrayItemName=\"Protocolos\"]");
    EXPECT_EQ(item(CargaIntegracao::StaticInfo, "Lacres"), "[ArrayItemName=\"string\"]");
    EXPECT_EQ(item(CargaIntegracao::StaticInfo, "DiasRestricaoEntrega"), "[ArrayItemName=\"DiaSemana\"]");
    EXPECT_EQ(item(MDFe::StaticInfo, "ProtocolosDeCTe"), "[ArrayItemName=\"int\"]");
    EXPECT_EQ(item(RetornoOfArrayOfCargaIntegracaoVQbIXuKl::StaticInfo, "Objeto"),
              "[ArrayItemName=\"CargaIntegracao\"]");
}

// --- Wire forms ------------------------------------------------------------------

class CargoWire : public Cargo {
protected:
    void SetUp() override
    {
        Cargo::SetUp();
        // Every wire test starts with all bindings registered, on top of the logging observer set
        // by Cargo::SetUp.
        RegisterSoapBindings();
    }

    // Writes value as element "x" in the target namespace, then parses that XML into a tree so
    // tests can read names, namespaces and text.
    static std::shared_ptr<XmlNode> object(const TRemotable &value)
    {
        return ParseXml(WrittenXml(
            [&](QXmlStreamWriter &xml) { TSoapXmlWriter(xml).WriteObject(kTarget, QStringLiteral("x"), value); }));
    }

    // Writes the request element for an operation with positional arguments, parsed the same way.
    static std::shared_ptr<XmlNode> request(const TIntfInfo &intf, const char *operation,
                                            const QList<TSoapValue> &arguments)
    {
        return ParseXml(WrittenXml([&](QXmlStreamWriter &xml) {
            TSoapXmlWriter(xml).WriteRequest(intf, QString::fromLatin1(operation), arguments);
        }));
    }
};

TEST_F(CargoWire, OperationsWithoutParametersSendAnEmptyRequestElement)
{
    for (const char *operation : {"BuscarCargasPorTransportador", "BuscarCargasAgrupadasAguardandoIntegracao",
                                  "BuscarCargasCanceladasPorTransportador", "BuscarCargaPedidoDestinado"}) {
        // With no arguments the request is just the operation's element, in the target namespace,
        // with no children.
        auto call = request(WSCargas::ICargas::StaticInfo, operation, {});
        EXPECT_EQ(call->name, QString::fromLatin1(operation));
        EXPECT_EQ(call->ns, kTarget);
        EXPECT_TRUE(call->children.isEmpty()) << operation;
    }
}

TEST_F(CargoWire, ScalarArraysNameTheirItemsIntAndString)
{
    // Two items, 31 and 32: the wrapper takes the target namespace, and each "int" item takes the
    // arrays namespace.
    ArrayOfint protocolos{31, 32};
    auto agrupar = request(WSCargas::ICargas::StaticInfo, "AgruparCargas", {SoapValueOf(protocolos)});
    const XmlNode &list = agrupar->child("ProtocoloCargas");
    EXPECT_EQ(list.ns, kTarget);
    EXPECT_EQ(list.childNames(), (QStringList{"int", "int"}));
    EXPECT_EQ(list.children[0]->ns, kArrays);

    // The second key is a null string, yet it is still written as an item.
    ArrayOfstring chaves{QStringLiteral("3524"), QString()};
    auto verificar = request(WSCTe::ICTe::StaticInfo, "VerificarSituacaoCTe", {SoapValueOf(chaves)});
    const XmlNode &keys = verificar->child("chavesCTe");
    EXPECT_EQ(keys.childNames(), (QStringList{"string", "string"}));
    EXPECT_EQ(keys.children[1]->text, QString()); // an empty string is still an item

    // The decimal is built from text and goes out as "2200.5"; the five arguments land in
    // parameter order.
    const TXSDecimal tara(QStringLiteral("2200.5"));
    auto coleta = request(WSNFe::INFe::StaticInfo, "EnvioNFeColeta",
                          {SoapValueOf(QStringLiteral("OS-1")), SoapValueOf(QStringLiteral("MSKU1")),
                           SoapValueOf(&tara), SoapValueOf(ArrayOfstring{QStringLiteral("L1")}),
                           SoapValueOf(ArrayOfstring{QStringLiteral("K1"), QStringLiteral("K2")})});
    EXPECT_EQ(coleta->childNames(),
              (QStringList{"numeroOS", "numeroContainer", "taraContainer", "listaLacres", "listaChaves"}));
    EXPECT_EQ(coleta->child("listaChaves").childNames(), (QStringList{"string", "string"}));
    EXPECT_EQ(coleta->child("taraContainer").text, QStringLiteral("2200.5"));
}

// Simple content with a registered namespace: the element itself carries it.
TEST_F(CargoWire, EnumerationAndStreamParametersAreQualifiedByTheirNamespace)
{
    // Only protocoloIntegracaoCarga is set, so it is the only member written inside protocolo.
    Protocolos3 protocolo;
    protocolo.SetprotocoloIntegracaoCarga(77);
    // Arguments are positional: the data class, the enumeration by ordinal, then inicio 0 and
    // limite 50.
    auto ctes = request(WSCTe::ICTe::StaticInfo, "BuscarCTes",
                        {SoapValueOf(&protocolo),
                         EnumSoapValue(TypeInfo_TipoDocumentoRetorno, int(TipoDocumentoRetorno::PDF)), SoapValueOf(0),
                         SoapValueOf(50)});
    EXPECT_EQ(ctes->childNames(), (QStringList{"protocolo", "tipoDocumentoRetorno", "inicio", "limite"}));
    const XmlNode &tipo = ctes->child("tipoDocumentoRetorno");
    EXPECT_EQ(tipo.text, QStringLiteral("PDF"));
    EXPECT_EQ(tipo.ns, objetos("Vuridadava.Enumeradores"));
    EXPECT_FALSE(tipo.isNil());
    EXPECT_EQ(ctes->child("inicio").ns, kTarget);
    EXPECT_EQ(ctes->child("protocolo").ns, kTarget); // a data class: its content is qualified
    EXPECT_EQ(ctes->child("protocolo").child("protocoloIntegracaoCarga").ns, objetos("WebService.Carga"));

    // A UTC time is written with milliseconds and a trailing Z, in the target namespace rather
    // than an enumeration namespace.
    const TXSDateTime evento(QDateTime(QDate(2024, 5, 10), QTime(8, 30), Qt::UTC));
    auto situacao = request(WSMDFe::IMDFe::StaticInfo, "AtualizarSituacaoMDFeAquaviario",
                            {SoapValueOf(QStringLiteral("3524")),
                             EnumSoapValue(TypeInfo_StatusMDFe, int(StatusMDFe::Encerrado)),
                             SoapValueOf(QStringLiteral("1")), SoapValueOf(&evento), SoapValueOf(QString()),
                             SoapValueOf(QString())});
    EXPECT_EQ(situacao->child("statusMDFe").text, QStringLiteral("Encerrado"));
    EXPECT_EQ(situacao->child("statusMDFe").ns, contract("Dominio.Enumeradores"));
    EXPECT_EQ(situacao->child("dataEvento").ns, kTarget);
    EXPECT_EQ(situacao->child("dataEvento").text, QStringLiteral("2024-05-10T08:30:00.000Z"));

    // Four bytes sent to the stream operation of three units; each must write them as base64 text
    // in the message namespace, with no child elements.
    StreamBody arquivo{'<', 'x', '/', '>'};
    for (const auto &[intf, operation] : {std::pair{&WSCTe::ICTe::StaticInfo, "EnviarArquivoXMLCTe"},
                                          {&WSNFe::INFe::StaticInfo, "EnviarXMLNotaFiscal"},
                                          {&WSMDFe::IMDFe::StaticInfo, "EnviarArquivoXMLMDFe"}}) {
        auto call = request(*intf, operation, {SoapValueOf(arquivo)});
        const XmlNode &sent = call->child("arquivo");
        EXPECT_EQ(sent.ns, kMessage) << operation;
        EXPECT_EQ(sent.text, QStringLiteral("PHgvPg==")) << operation; // base64 of "<x/>"
        EXPECT_TRUE(sent.children.isEmpty());
    }
}

TEST_F(CargoWire, EnviarImagemCanhotoSendsItsTenParametersInTheTargetNamespace)
{
    // Ten positional arguments; the sixth is a null date-time pointer, which goes out as a nil
    // element rather than being left out.
    auto call = request(WSNFe::INFe::StaticInfo, "EnviarImagemCanhoto",
                        {SoapValueOf(QStringLiteral("-23.5")), SoapValueOf(QStringLiteral("-46.6")), SoapValueOf(3),
                         SoapValueOf(4), SoapValueOf(QStringLiteral("tok")),
                         SoapValueOf(static_cast<const TXSDateTime *>(nullptr)), SoapValueOf(QStringLiteral("3524")),
                         SoapValueOf(10), SoapValueOf(1), SoapValueOf(QStringLiteral("123"))});
    EXPECT_EQ(call->childNames(),
              (QStringList{"latitude", "longitude", "usuario", "canhoto", "tokenImagem", "dataEntregaNotaCliente",
                           "chaveNFe", "numeroNota", "serieNota", "cnpjCpfEmissor"}));
    for (const auto &child : call->children)
        EXPECT_EQ(child->ns, kTarget) << child->name.toStdString();
    EXPECT_TRUE(call->child("dataEntregaNotaCliente").isNil());
}

TEST_F(CargoWire, OnlyTheMembersSetAreWrittenInWireOrder)
{
    CargaIntegracao carga;
    // Only NumeroCarga is set, so it is the one element written out of 269 members.
    carga.SetNumeroCarga(QStringLiteral("C-1"));
    auto written = object(carga);
    EXPECT_EQ(written->childNames(), QStringList{"NumeroCarga"});
    EXPECT_EQ(written->child("NumeroCarga").ns, objetos("WebService.Carga"));

    Pessoa pessoa;
    pessoa.SetRazaoSocial(QStringLiteral("Frigorífico Sul"));
    // The setters run in reverse, yet CPFCNPJ is written first: wire order follows the class, not
    // the calls.
    pessoa.SetCPFCNPJ(QStringLiteral("12345678000190"));
    auto parte = object(pessoa);
    EXPECT_EQ(parte->childNames(), (QStringList{"CPFCNPJ", "RazaoSocial"}));
    EXPECT_EQ(parte->child("RazaoSocial").text, QStringLiteral("Frigorífico Sul"));
    EXPECT_EQ(parte->child("CPFCNPJ").ns, objetos("Vuridadava.Pessoas"));

    RetornoOfboolean retorno;
    retorno.SetStatus(true);
    // Mensagem set to a null string is still written; Objeto appears only after SetObjeto(false),
    // so it is the set flag, not the value, that decides.
    retorno.SetMensagem(QString());
    EXPECT_EQ(object(retorno)->childNames(), (QStringList{"Mensagem", "Status"})); // no Objeto
    retorno.SetObjeto(false);
    EXPECT_EQ(object(retorno)->childNames(), (QStringList{"Mensagem", "Objeto", "Status"}));
}

TEST_F(CargoWire, NestedRecordsTakeTheirOwnNamespace)
{
    // The children are handed over through unique_ptr moves into their parents, so Protocolos3
    // ends up owning the whole chain.
    auto remetente = std::make_unique<Pessoa>();
    remetente->SetCPFCNPJ(QStringLiteral("1"));
    auto endereco = std::make_unique<Endereco>();
    endereco->SetCEP(QStringLiteral("01001-000"));
    remetente->SetEndereco(std::move(endereco));
    Protocolos3 protocolo;
    protocolo.SetRemetente(std::move(remetente));
    protocolo.SetprotocoloIntegracaoPedido(9);

    CargaIntegracao carga;
    // Enumeration array items are named DiaSemana and qualified by the enumerations namespace.
    carga.SetDiasRestricaoEntrega(ArrayOfDiaSemana{DiaSemana::Sabado, DiaSemana::Domingo});
    auto written = object(carga);
    const XmlNode &dias = written->child("DiasRestricaoEntrega");
    EXPECT_EQ(dias.childNames(), (QStringList{"DiaSemana", "DiaSemana"}));
    EXPECT_EQ(dias.children[0]->text, QStringLiteral("Sabado"));
    EXPECT_EQ(dias.children[0]->ns, objetos("Vuridadava.Enumeradores"));

    auto p = object(protocolo);
    EXPECT_EQ(p->childNames(), (QStringList{"Remetente", "protocoloIntegracaoPedido"}));
    const XmlNode &r = p->child("Remetente");
    // Remetente takes the namespace of its containing class, while the members inside keep their
    // own: Pessoas for CPFCNPJ and Localidade for CEP.
    EXPECT_EQ(r.ns, objetos("WebService.Carga"));
    EXPECT_EQ(r.child("CPFCNPJ").ns, objetos("Vuridadava.Pessoas"));
    EXPECT_EQ(r.child("Endereco").child("CEP").ns, objetos("Vuridadava.Localidade"));
}

TEST_F(CargoWire, EnumerationValuesKeepTheirLetters)
{
    // Accented letters and underscores come through unchanged as the written text.
    EXPECT_EQ(EnumSoapValue(TypeInfo_TipoContaBanco, int(TipoContaBanco::Poupança)).text(), QStringLiteral("Poupança"));
    EXPECT_EQ(EnumSoapValue(TypeInfo_TipoEmbarcacao, int(TipoEmbarcacao::LançamentoDeLinhas)).text(),
              QStringLiteral("LançamentoDeLinhas"));
    EXPECT_EQ(EnumSoapValue(TypeInfo_TipoPagamento, 1).text(), QStringLiteral("A_Pagar"));
    EXPECT_EQ(EnumSoapValue(TypeInfo_ParametroRateioFormula, 0).text(), QStringLiteral("todos"));
    EXPECT_EQ(TypeInfo_TipoIntegracao.Values.size(), 117u);
    // Ordinal 3 is not a TipoPagamento value, so converting it throws rather than writing
    // something.
    EXPECT_THROW(EnumSoapValue(TypeInfo_TipoPagamento, 3), ESOAPConvertError);
}

// --- Results read back ---------------------------------------------------------------

TEST_F(CargoWire, PagedContainerWithoutItensKeepsAnEmptyArrayNotPresent)
{
    const QString duv = contract("DUV.WebService");
    // Only the count is present: Itens reads as an empty array that stays unspecified, while the
    // count is specified.
    auto empty = TSoapXmlReader::Read<PaginacaoOfProtocolosVQbIXuKl>(
        "<p xmlns='" + duv + "'><NumeroTotalDeRegistro>0</NumeroTotalDeRegistro></p>");
    EXPECT_TRUE(empty->Itens().IsEmpty());
    EXPECT_FALSE(empty->Itens_Specified());
    EXPECT_TRUE(empty->NumeroTotalDeRegistro_Specified());

    // Two items, the first with a Remetente and protocol 5, the second with a nil Destinatario;
    // the unknown Extra element is read past without an error.
    auto page = TSoapXmlReader::Read<PaginacaoOfProtocolosVQbIXuKl>(
        "<p xmlns='" + duv + "' xmlns:c='" + objetos("WebService.Carga") + "' xmlns:i='" + XMLSchemaInstanceNamespace()
        + "'><Itens><c:Protocolos><c:Remetente><RazaoSocial>R</RazaoSocial>"
          "</c:Remetente><c:protocoloIntegracaoCarga>5</c:protocoloIntegracaoCarga></c:Protocolos>"
          "<c:Protocolos><c:Destinatario i:nil='true'/></c:Protocolos></Itens>"
          "<NumeroTotalDeRegistro>2</NumeroTotalDeRegistro><Extra>x</Extra></p>");
    ASSERT_TRUE(page->Itens_Specified());
    ASSERT_EQ(page->Itens().Count(), 2);
    const Protocolos3 &first = *page->Itens()[0];
    EXPECT_EQ(first.protocoloIntegracaoCarga(), 5);
    ASSERT_NE(first.Remetente(), nullptr);
    EXPECT_EQ(first.Remetente()->RazaoSocial(), QStringLiteral("R"));
    EXPECT_FALSE(first.Destinatario_Specified());
    EXPECT_FALSE(page->Itens()[1]->Destinatario_Specified()); // nil reads as absent
    EXPECT_FALSE(page->Itens()[1]->protocoloIntegracaoCarga_Specified());
    EXPECT_EQ(page->NumeroTotalDeRegistro(), 2);
}

TEST_F(CargoWire, EnvelopesReadBackWhatWasWritten)
{
    RetornoOfStatusMDFeCgwIm_SdB status;
    status.SetObjeto(StatusMDFe::EmitidoContingencia);
    status.SetDataRetorno(QStringLiteral("10/05/2024"));
    const QString xml = WrittenXml([&](QXmlStreamWriter &w) { TSoapXmlWriter(w).WriteObject(kTarget, "r", status); });
    // Round trip: only the members that were set come back specified.
    auto back = TSoapXmlReader::Read<RetornoOfStatusMDFeCgwIm_SdB>(xml);
    EXPECT_EQ(back->Objeto(), StatusMDFe::EmitidoContingencia);
    EXPECT_EQ(back->DataRetorno(), QStringLiteral("10/05/2024"));
    EXPECT_FALSE(back->Status_Specified());
    EXPECT_FALSE(back->Mensagem_Specified());

    RetornoOfboolean noObjeto;
    noObjeto.SetStatus(false);
    // Status false comes back specified; the Objeto that was never set stays unspecified.
    auto boolBack = TSoapXmlReader::Read<RetornoOfboolean>(
        WrittenXml([&](QXmlStreamWriter &w) { TSoapXmlWriter(w).WriteObject(kTarget, "r", noObjeto); }));
    EXPECT_FALSE(boolBack->Objeto_Specified());
    EXPECT_TRUE(boolBack->Status_Specified());

    RetornoOfArrayOfstringuHEDJ7Dj recibos;
    recibos.SetObjeto(ArrayOfstring{QStringLiteral("a"), QStringLiteral("b")});
    auto recibosBack = TSoapXmlReader::Read<RetornoOfArrayOfstringuHEDJ7Dj>(
        WrittenXml([&](QXmlStreamWriter &w) { TSoapXmlWriter(w).WriteObject(kTarget, "r", recibos); }));
    // Both items come back in order.
    ASSERT_EQ(recibosBack->Objeto().Count(), 2);
    EXPECT_EQ(recibosBack->Objeto()[1], QStringLiteral("b"));
}

TEST_F(CargoWire, MalformedValuesAreRefused)
{
    // Each must throw ESOAPConvertError: text where a number is expected, a non-boolean, an
    // unknown enumeration name, an eleven-digit number, and an unclosed root.
    const char *documents[] = {
        "<r><CodigoMensagem>doze</CodigoMensagem></r>",
        "<r><Status>sim</Status></r>",
        "<r><Objeto>Desconhecido</Objeto></r>",
        "<r><CodigoMensagem>99999999999</CodigoMensagem></r>",
        "<r><Status>true</Status>",
    };
    for (const char *document : documents)
        EXPECT_THROW(TSoapXmlReader::Read<RetornoOfStatusMDFeCgwIm_SdB>(QString::fromLatin1(document)),
                     ESOAPConvertError)
            << document;
}

} // namespace
