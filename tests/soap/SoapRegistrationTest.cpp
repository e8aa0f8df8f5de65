// Registration at load: what the interfaces of the fleet-monitoring and small
// services register, in which order, once per load, and that unloading leaves
// the registries empty for the next load. The cargo-management contracts, which
// register before them, have their own tests (SoapCargoContractTest.cpp).

#include "ESOAPError.h"
#include "QtPrinters.h"
#include "SoapBindings.h"
#include "SoapRegistrationObserver.h"
#include "SoapSettings.h"
#include "TInvokableClassRegistry.h"
#include "TRemotableClassRegistry.h"
#include "WSIntegracaoRavex.h"
#include "WSIntegracaoSafeTrace.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"
#include "InvoiceCareServices1.h"
#include "ATMWebSvr.h"
#include "VisiLog_Rotas_PRO_WS.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <type_traits>

namespace {

// Records every registration of one load, as the support tool prints it.
class Load : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetSoapRegistrationObserver([this](const TSoapRegistration &r) {
            log << (QStringList{r.Operation} + r.Arguments).join(QLatin1Char('\t'));
        });
    }
    void TearDown() override
    {
        while (!InvRegistry().IsEmpty() || !RemClassRegistry().IsEmpty())
            UnregisterSoapBindings();
        SetSoapRegistrationObserver(previous_);
    }

    QStringList logOf(const QString &operation) const
    {
        return log.filter(QRegularExpression(QStringLiteral("^%1\t").arg(operation)));
    }

    QStringList log;

private:
    TSoapRegistrationObserver previous_;
};

const QString kRavexNs = QStringLiteral("http://tempuri.org/sivirafull/Service.asmx");

TEST_F(Load, RegistersTheFourteenInterfacesInUnitOrder)
{
    RegisterSoapBindings();
    QStringList names;
    for (const TInterfaceRegistration *entry : InvRegistry().Interfaces())
        names << QString::fromUtf8(entry->Info->Name);
    EXPECT_EQ(names, (QStringList{"ICargas", "ICTe", "INFe", "IMDFe", "SiviraFullWebServiceSoap",
                                  "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost", "IXWQCep", "IXWQ",
                                  "WSTransacional", "InvoiceCareServicesSoap", "LeitorCarnesWS", "ATMWebSvrPortType",
                                  "VisiLog_Rotas_PRO_WSSoap"}));
}

// Interface data as the service descriptions give it: identifier, namespace,
// encoding, action pattern, style.
TEST_F(Load, InterfaceRegistrationsMatchTheServiceDescriptions)
{
    struct Expected {
        const TIntfInfo &intf;
        const char *guid;
        QString ns;
        const char *encoding;
        QString action;
        bool document;
        int operations;
    };
    const QString tempuri = QStringLiteral("http://tempuri.org/");
    const Expected cases[] = {
        {WSIntegracaoRavex::SiviraFullWebServiceSoap::StaticInfo, "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}", kRavexNs,
         "utf-8", kRavexNs + "/%operationName%", true, 27},
        {WSIntegracaoRavex::SiviraFullWebServiceHttpGet::StaticInfo, "{B967EE7D-5068-8102-A688-E873E4CF59D9}", kRavexNs,
         "utf-8", QString(), false, 11},
        {WSIntegracaoRavex::SiviraFullWebServiceHttpPost::StaticInfo, "{6C49A10C-1583-6431-6EDC-3E776CC236E0}",
         kRavexNs, "utf-8", QString(), false, 11},
        {WS_CEP::IXWQCep::StaticInfo, "{FBC15975-7967-BAC4-3087-4AD43087F34B}", "urn:U_XWQ-IXWQCep", "utf-8",
         "urn:U_XWQ-IXWQCep#%operationName%", false, 9},
        {WS_MDE::IXWQ::StaticInfo, "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}", "urn:U_XWQ-IXWQ", "utf-8",
         "urn:U_XWQ-IXWQ#%operationName%", false, 9},
        {WS_PamCard::WSTransacional::StaticInfo, "{A6A849BF-5D18-B19D-674A-39B261FB9539}", "http://tempuri.org", "",
         QString(), true, 1},
        {InvoiceCareServices1::InvoiceCareServicesSoap::StaticInfo, "{FD8528D2-28B5-6B58-DB7B-2B480F856475}", tempuri,
         "utf-8", tempuri + "%operationName%", true, 2},
        {WSIntegracaoSafeTrace::LeitorCarnesWS::StaticInfo, "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}", tempuri, "UTF-8",
         QString(), true, 1},
        {ATMWebSvr::ATMWebSvrPortType::StaticInfo, "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}", "urn:ATMWebSvr",
         "ISO-8859-1", "urn:ATMWebSvr#%operationName%", false, 7},
        {VisiLog_Rotas_PRO_WS::VisiLog_Rotas_PRO_WSSoap::StaticInfo, "{9077118E-58D1-808B-0617-66BCB229FBDB}", tempuri,
         "utf-8", tempuri + "%operationName%", true, 3},
    };
    RegisterSoapBindings();
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.intf.Name);
        const TInterfaceRegistration &entry = InvRegistry().Get(c.intf);
        EXPECT_STREQ(c.intf.Guid, c.guid);
        EXPECT_EQ(entry.Namespace, c.ns);
        EXPECT_EQ(entry.WSDLEncoding, QString::fromLatin1(c.encoding));
        EXPECT_TRUE(entry.Documentation.isEmpty() && entry.ExternalName.isEmpty());
        EXPECT_TRUE(entry.HasSOAPAction);
        EXPECT_EQ(entry.SOAPActionPattern, c.action);
        EXPECT_EQ(entry.Options, c.document ? TInvokeOptions(ioDocument) : 0u); // never ioSOAP12
        EXPECT_EQ(int(c.intf.Methods.size()), c.operations);
        EXPECT_EQ(entry.Methods.isEmpty(), c.intf.Name != std::string("WSTransacional"));
    }
    EXPECT_EQ(InvRegistry().SOAPAction(WSIntegracaoRavex::SiviraFullWebServiceSoap::StaticInfo,
                                       QStringLiteral("GravarLog")),
              kRavexNs + "/GravarLog");
    EXPECT_EQ(InvRegistry().SOAPAction(WSIntegracaoRavex::SiviraFullWebServiceHttpPost::StaticInfo,
                                       QStringLiteral("GravarLog")),
              QString());
}

// The whole registration of one unit, line by line, in the algorithm's order:
// interface, operation data (method, parameters, result element), then types
// with item names right after their class.
TEST_F(Load, PamCardRegistersInTheConventionOrder)
{
    RegisterSoapBindings();
    const auto start = std::find_if(log.cbegin(), log.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("RegisterInterface\tWSTransacional\t"));
    });
    const qsizetype first = start == log.cend() ? -1 : start - log.cbegin();
    ASSERT_GE(first, 0);
    const QString ns = QStringLiteral("http://tempuri.org");
    EXPECT_EQ(log.mid(first, 10),
              (QStringList{
                  "RegisterInterface\tWSTransacional\t" + ns + "\t\t\t",
                  "RegisterDefaultSOAPAction\tWSTransacional\t",
                  "RegisterInvokeOptions\tWSTransacional\tioDocument",
                  "RegisterMethodInfo\tWSTransacional\texecute\t\t[ReturnName=\"return\"]\t9",
                  "RegisterParamInfo\tWSTransacional\texecute\targ0\t\t\t8",
                  "RegisterParamInfo\tWSTransacional\texecute\treturn\t\t[ArrayItemName=\"fields\"]\t8",
                  "RegisterXSClass\trequestTO\t" + ns + "\trequestTO\t\tfalse\tocDefault",
                  "RegisterExternalPropName\trequestTO\tfields\t[ArrayItemName=\"fields\"]",
                  "RegisterXSClass\tfieldTO\t" + ns + "\tfieldTO\t\tfalse\tocDefault",
                  "RegisterXSInfo\tresponseTO\t" + ns + "\tresponseTO\t",
              }));
}

// The ten interfaces here register each of their types once. The cargo-management
// units register 2 x (234 + 119 + 87 + 47) classes, 420 arrays and enumerations and
// 98 item names, where a data-contract type used by several units comes again: the
// registry keeps one entry per type (2 x 295 classes, 109 arrays, 105 enumerations).
TEST_F(Load, RegistersEveryTypeOnce)
{
    RegisterSoapBindings();
    const auto cargoLines = [this](const QString &operation) {
        return logOf(operation)
            .filter(QRegularExpression(QStringLiteral("schemas\\.(datacontract\\.org|microsoft\\.com)")))
            .size();
    };
    EXPECT_EQ(logOf("RegisterXSClass").size() - cargoLines("RegisterXSClass"),
              39); // 31 + 4 element classes; CepStruct, NFeStruct, requestTO, fieldTO
    EXPECT_EQ(logOf("RegisterXSInfo").size() - cargoLines("RegisterXSInfo"),
              21); // 13 + 3 fleet arrays; 2 small-service arrays, responseTO, 2 results
    EXPECT_EQ(logOf("RegisterXSClass").size(), 39 + 2 * (234 + 119 + 87 + 47));
    EXPECT_EQ(logOf("RegisterXSInfo").size(), 21 + 89 + 91 + 49 + 62 + 30 + 50 + 17 + 32);
    EXPECT_EQ(logOf("RegisterExternalPropName").size(), 7 + 98);
    EXPECT_EQ(RemClassRegistry().Types().size(), 39 + 21 + 2 * 295 + 109 + 105);
    EXPECT_EQ(log.size(), 95 + 2099);
}

TEST_F(Load, FleetMonitoringElementClassesAndSecondBindings)
{
    using namespace WSIntegracaoRavex;
    RegisterSoapBindings();
    // Each of the four element classes shares namespace and XML name with its type class.
    for (const char *name :
         {"sgrRetornaReservasClienteResult", "Retorno", "sgrCancelaProgramacaoResult", "StatusVeiculo"}) {
        const auto found = RemClassRegistry().FindByXML(kRavexNs, QString::fromLatin1(name));
        ASSERT_EQ(found.size(), 2) << name;
        EXPECT_EQ(found[1]->Name, QString::fromLatin1(name) + "2");
        EXPECT_EQ(static_cast<const TRemotableClassInfo *>(found[1]->Type)->Parent, found[0]->Type);
        EXPECT_TRUE(static_cast<const TRemotableClassInfo *>(found[1]->Type)->Props.empty());
    }
    // ReturnDataset and the element-level arrays are bound twice under one XML name.
    for (const char *name : {"ReturnDataset", "ArrayOfRetornoDevolucao", "ArrayOfAnomalia", "ArrayOfNotaEntregue"})
        EXPECT_EQ(RemClassRegistry().FindByXML(kRavexNs, QString::fromLatin1(name)).size(), 2) << name;

    // The HTTP ports return the element classes and arrays; the SOAP port the types.
    const TMethodInfo *getAutenticar = FindMethod(SiviraFullWebServiceHttpGet::StaticInfo,
                                                  QStringLiteral("Autenticar"));
    const TMethodInfo *soapAutenticar = FindMethod(SiviraFullWebServiceSoap::StaticInfo, QStringLiteral("Autenticar"));
    EXPECT_EQ(getAutenticar->Result, &Retorno2::StaticInfo);
    EXPECT_EQ(soapAutenticar->Result, &Retorno::StaticInfo);
    EXPECT_EQ(FindMethod(SiviraFullWebServiceHttpPost::StaticInfo, QStringLiteral("RetornarAnomalias"))->Result,
              &ArrayOfAnomalia2::StaticInfo);
    for (const TParamInfo &p : getAutenticar->Params)
        EXPECT_EQ(p.Type, &XSString);
    EXPECT_EQ(FindMethod(SiviraFullWebServiceSoap::StaticInfo, QStringLiteral("sgrEditarProgramacao"))->Result,
              &sgrEditarProgramacaoResult::StaticInfo);
    EXPECT_EQ(sgrEditarProgramacaoResult::StaticInfo.Props[2].Type, &ReturnDataset2::StaticInfo);
}

TEST_F(Load, ProceduresAndDataProviderParameters)
{
    using WSIntegracaoRavex::SiviraFullWebServiceSoap;
    static_assert(std::is_void_v<decltype(std::declval<SiviraFullWebServiceSoap &>().GravarLog({}, {}, {}, {}))>);
    static_assert(
        std::is_void_v<decltype(std::declval<WS_CEP::IXWQCep &>().AS_Execute({}, {}, std::declval<QVariant &>(),
                                                                             std::declval<QVariant &>()))>);
    for (const TIntfInfo *intf : {&WSIntegracaoRavex::SiviraFullWebServiceSoap::StaticInfo,
                                  &WSIntegracaoRavex::SiviraFullWebServiceHttpGet::StaticInfo,
                                  &WSIntegracaoRavex::SiviraFullWebServiceHttpPost::StaticInfo})
        EXPECT_EQ(FindMethod(*intf, QStringLiteral("GravarLog"))->Result, nullptr) << intf->Name;

    for (const TIntfInfo *intf : {&WS_CEP::IXWQCep::StaticInfo, &WS_MDE::IXWQ::StaticInfo}) {
        SCOPED_TRACE(intf->Name);
        EXPECT_EQ(FindMethod(*intf, QStringLiteral("AS_Execute"))->Result, nullptr);
        EXPECT_TRUE(FindMethod(*intf, QStringLiteral("AS_GetProviderNames"))->Params.empty());
        QStringList directions;
        for (const TParamInfo &p : FindMethod(*intf, QStringLiteral("AS_GetRecords"))->Params)
            directions << QStringLiteral("%1:%2").arg(QString::fromUtf8(p.Name)).arg(int(p.Direction));
        EXPECT_EQ(directions, (QStringList{"ProviderName:0", "Count:0", "Options:0", "CommandText:0", "Params:1",
                                           "OwnerData:1", "RecsOut:2"}));
        // Every parameter and result of the data-provider operations besides names, counts and texts is anyType.
        EXPECT_EQ(FindMethod(*intf, QStringLiteral("AS_DataRequest"))->Params[1].Type, &XSAnyType);
    }
}

TEST_F(Load, RegistersOncePerLoadAndUnloadLeavesNothingBehind)
{
    RegisterSoapBindings();
    const QStringList firstLoad = log;
    RegisterSoapBindings(); // a second initialisation in the same load only counts
    EXPECT_EQ(log, firstLoad);

    UnregisterSoapBindings();
    EXPECT_FALSE(InvRegistry().IsEmpty()); // the matching first call is still outstanding
    UnregisterSoapBindings();
    EXPECT_TRUE(InvRegistry().IsEmpty());
    EXPECT_TRUE(RemClassRegistry().IsEmpty());
    UnregisterSoapBindings(); // one more is harmless

    log.clear();
    RegisterSoapBindings(); // load again
    EXPECT_EQ(log, firstLoad);
    EXPECT_EQ(InvRegistry().Interfaces().size(), 14);
}

TEST_F(Load, AFailedRegistrationLeavesEmptyRegistriesAndCanBeRetried)
{
    // Something already registered the postal-code interface differently.
    InvRegistry().RegisterInterface(WS_CEP::IXWQCep::StaticInfo, QStringLiteral("urn:other"), QString(), {}, {});
    EXPECT_THROW(RegisterSoapBindings(), ESOAPRegistryError);
    EXPECT_TRUE(InvRegistry().IsEmpty());
    EXPECT_TRUE(RemClassRegistry().IsEmpty());

    RegisterSoapBindings();
    EXPECT_EQ(InvRegistry().Interfaces().size(), 14);
}

// A whole load, line for line and byte for byte the listing kept with the tests (the
// support tool's test holds its output to the same file), so that the AddressSanitizer
// build of the bindings is held to it too.
TEST_F(Load, MakesExactlyTheRegistrationsOfTheKeptListing)
{
    qputenv("AFERICAO_SOAP_RAVEX_HOST", "http://ravex.example/");
    RegisterSoapBindings();
    qunsetenv("AFERICAO_SOAP_RAVEX_HOST");
    QFile kept(QStringLiteral(SOAP_REGISTRY_EXPECTED));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << SOAP_REGISTRY_EXPECTED;
    const QList<QByteArray> expected = kept.readAll().split('\n');
    const QList<QByteArray> listed = (log.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8().split('\n');
    for (qsizetype n = 0; n < std::max(listed.size(), expected.size()); ++n)
        ASSERT_EQ((n < listed.size() ? listed[n] : "(none)").toStdString(),
                  (n < expected.size() ? expected[n] : "(none)").toStdString())
            << "line " << n + 1;
}

TEST_F(Load, NamespaceSettingsComeFromTheEnvironmentAtEachLoad)
{
    const QByteArray variable = TSoapSettings::EnvironmentVariable(SoapSetting::RAVEX_HOST).toLatin1();
    EXPECT_EQ(variable, "AFERICAO_SOAP_RAVEX_HOST");
    const auto ravexNs = [] {
        return InvRegistry().Get(WSIntegracaoRavex::SiviraFullWebServiceSoap::StaticInfo).Namespace;
    };
    struct Case {
        const char *value; // null: unset
        QString ns;
    };
    const Case cases[] = {
        {"https://monitor.example.com.br/", "https://monitor.example.com.br/sivirafull/Service.asmx"},
        {"  ", kRavexNs},
        {nullptr, kRavexNs},
    };
    for (const Case &c : cases) {
        if (c.value)
            qputenv(variable.constData(), c.value);
        else
            qunsetenv(variable.constData());
        RegisterSoapBindings();
        EXPECT_EQ(ravexNs(), c.ns) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(RemClassRegistry().Find(WSIntegracaoRavex::Viagem::StaticInfo)->Namespace, c.ns);
        UnregisterSoapBindings();
    }
    qputenv("AFERICAO_SOAP_PAMCARD_NAMESPACE", "urn:pamcard");
    RegisterSoapBindings();
    EXPECT_EQ(InvRegistry().Get(WS_PamCard::WSTransacional::StaticInfo).Namespace, QStringLiteral("urn:pamcard"));
    qunsetenv("AFERICAO_SOAP_PAMCARD_NAMESPACE");
}

} // namespace
