// The SOAP run-time stand-in on its own: attribute strings, decimal and date-time
// conversion, and the two registries' rules (kept data, conflicts, look-ups, the
// registration observer). Registries here are local instances, not the globals.

#include "ESOAPError.h"
#include "QtPrinters.h"
#include "SoapAttributes.h"
#include "SoapRegistrationObserver.h"
#include "TInvokableClassRegistry.h"
#include "TRemotableClassRegistry.h"
#include "TXSDateTime.h"
#include "TXSDecimal.h"
#include "WSIntegracaoRavex.h"
#include "WS_PamCard.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using namespace WSIntegracaoRavex;

// --- Attribute strings ---------------------------------------------------------

TEST(SoapAttributes, FormatsPairsInOrderAndParsesThemBack)
{
    const SoapAttributes::Pairs pairs = {{QStringLiteral("Namespace"), QStringLiteral("http://x/2003/10/Arrays")},
                                         {QStringLiteral("ArrayItemName"), QStringLiteral("int")}};
    // Format keeps the order of the pairs: Namespace comes before ArrayItemName in the text. It
    // wraps them in brackets, quotes each value and joins the pairs with a comma and one blank.
    const QString text = SoapAttributes::Format(pairs);
    EXPECT_EQ(text, QStringLiteral(R"([Namespace="http://x/2003/10/Arrays", ArrayItemName="int"])"));
    // Parsing the formatted text gives back the same pairs in the same order. That is the round
    // trip the registration listing depends on.
    EXPECT_EQ(SoapAttributes::Parse(text), pairs);
    EXPECT_EQ(SoapAttributes::Value(text, QStringLiteral("ArrayItemName")), QStringLiteral("int"));
    // A key that is absent yields an empty QString rather than an exception.
    EXPECT_EQ(SoapAttributes::Value(text, QStringLiteral("ReturnName")), QString());
    // No pairs format as an empty string, not as "[]", and an empty string parses to no pairs, so
    // an empty attribute argument means none.
    EXPECT_EQ(SoapAttributes::Format({}), QString());
    EXPECT_TRUE(SoapAttributes::Parse(QString()).isEmpty());
}

TEST(SoapAttributes, RejectsMalformedStrings)
{
    // Each entry breaks exactly one rule of the text that Format writes, so Parse accepts nothing
    // looser than Format's own output.
    const char *malformed[] = {
        R"(ArrayItemName="x")",                  // no brackets
        R"([ArrayItemName=x])",                  // value not quoted
        R"([ArrayItemName="x])",                 // unterminated value
        R"([ArrayItemName="x",ReturnName="y"])", // separator without blank
        R"([="x"])",                             // no key
    };
    for (const char *text : malformed)
        EXPECT_THROW(SoapAttributes::Parse(QString::fromLatin1(text)), ESOAPRegistryError) << text;
}

// --- Decimal and date-time ------------------------------------------------------

TEST(TXSDecimal, KeepsTheDigitsItIsGivenAndRejectsOtherText)
{
    // Trailing zeros and signs stay: no binary rounding between caller and wire.
    for (const char *text : {"123.4500", "-0.5", ".5", "+7", "10.", "0.1000000000000000055511"})
        EXPECT_EQ(TXSDecimal(QString::fromLatin1(text)).NativeToXS(), QString::fromLatin1(text));
    // Blanks around the number are trimmed but the digits are kept: " 2.50 " becomes "2.50", not
    // "2.5".
    EXPECT_EQ(TXSDecimal(QStringLiteral(" 2.50 ")).NativeToXS(), QStringLiteral("2.50"));
    // A default-constructed decimal writes "0" instead of throwing.
    EXPECT_EQ(TXSDecimal().NativeToXS(), QStringLiteral("0"));
    // Only an optional sign, digits and one optional point pass. Exponents, a comma separator,
    // empty text and NaN all throw.
    for (const char *text : {"", "1e5", "1,5", "abc", "1.2.3", "--1", "NaN"})
        EXPECT_THROW(TXSDecimal(QString::fromLatin1(text)), ESOAPConvertError) << text;
}

TEST(TXSDateTime, WritesAnOffsetAndReadsItsOwnText)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(14, 30, 15, 250), Qt::UTC);
    // UTC is written with milliseconds and a Z suffix: 250 ms becomes ".250Z".
    EXPECT_EQ(TXSDateTime(utc).NativeToXS(), QStringLiteral("2024-03-05T14:30:15.250Z"));

    // A fixed offset of -3 * 3600 = -10800 seconds is written as "-03:00" after the local wall
    // time.
    const QDateTime brasilia(QDate(2024, 3, 5), QTime(11, 30), QTimeZone(-3 * 3600));
    EXPECT_EQ(TXSDateTime(brasilia).NativeToXS(), QStringLiteral("2024-03-05T11:30:00.000-03:00"));

    // Local time gets the local offset, so the text names one instant.
    const QDateTime local(QDate(2024, 7, 1), QTime(8, 0));
    // A default TXSDateTime is used here only as a target for XSToNative.
    TXSDateTime back;
    back.XSToNative(TXSDateTime(local).NativeToXS());
    // The comparison uses milliseconds since the epoch, so it checks the instant and not the time
    // spec, which changes from local to a fixed offset on the way back.
    EXPECT_EQ(back.AsDateTime().toMSecsSinceEpoch(), local.toMSecsSinceEpoch());

    // A day/month/year text is not ISO 8601, so reading it throws.
    EXPECT_THROW(back.XSToNative(QStringLiteral("05/03/2024")), ESOAPConvertError);
    // A default TXSDateTime holds no value, and writing it throws rather than inventing text.
    EXPECT_THROW(TXSDateTime().NativeToXS(), ESOAPConvertError);
}

// --- Invokable-interface registry -----------------------------------------------

class InvokableRegistry : public ::testing::Test {
protected:
    // The generated interface data is real, but the registry is a fixture member, so each test
    // starts empty and the global registries stay untouched.
    const TIntfInfo &soap = SiviraFullWebServiceSoap::StaticInfo;
    const TIntfInfo &pamcard = WS_PamCard::WSTransacional::StaticInfo;
    TInvokableClassRegistry registry;
};

TEST_F(InvokableRegistry, KeepsTheDataAndAnswersLookUps)
{
    registry.RegisterInterface(soap, QStringLiteral("http://h/svc"), QStringLiteral("utf-8"), {}, {});
    registry.RegisterDefaultSOAPAction(soap, QStringLiteral("http://h/svc/%operationName%"));
    registry.RegisterInvokeOptions(soap, ioDocument);

    const TInterfaceRegistration &entry = registry.Get(soap);
    EXPECT_EQ(entry.Namespace, QStringLiteral("http://h/svc"));
    EXPECT_EQ(entry.WSDLEncoding, QStringLiteral("utf-8"));
    EXPECT_TRUE(entry.IsDocument());
    EXPECT_EQ(registry.SOAPAction(soap, QStringLiteral("GravarLog")), QStringLiteral("http://h/svc/GravarLog"));
    // The GUID look-up ignores case: the lower-case form finds the entry of the interface whose
    // GUID is stored in upper case.
    EXPECT_EQ(registry.FindByGUID(QStringLiteral("{e24ca0a5-92f0-51bf-1aa6-0e95e3a55d99}")), &entry);
    EXPECT_EQ(registry.Find(pamcard), nullptr);
    // Find answers null for an unregistered interface, while Get throws.
    EXPECT_THROW(registry.Get(pamcard), ESOAPRegistryError);
}

TEST_F(InvokableRegistry, RepeatingTheSameDataIsHarmlessAndContradictingItIsAnError)
{
    registry.RegisterInterface(soap, QStringLiteral("http://h/svc"), QStringLiteral("utf-8"), {}, {});
    // The identical second call is a no-op, leaving one entry.
    registry.RegisterInterface(soap, QStringLiteral("http://h/svc"), QStringLiteral("utf-8"), {}, {});
    EXPECT_EQ(registry.Interfaces().size(), 1);
    EXPECT_THROW(registry.RegisterInterface(soap, QStringLiteral("http://other"), QStringLiteral("utf-8"), {}, {}),
                 ESOAPRegistryError);

    // Even an empty default action is kept as data. A later, different pattern then conflicts with
    // it, and every operation's SOAPAction stays empty.
    registry.RegisterDefaultSOAPAction(soap, QString());
    EXPECT_THROW(registry.RegisterDefaultSOAPAction(soap, QStringLiteral("x")), ESOAPRegistryError);
    EXPECT_EQ(registry.SOAPAction(soap, QStringLiteral("Autenticar")), QString());
}

TEST_F(InvokableRegistry, OperationDataMustNameARealOperationAndParameter)
{
    // Operation-level data needs the interface to be registered first.
    EXPECT_THROW(registry.RegisterDefaultSOAPAction(pamcard, QString()), ESOAPRegistryError); // not registered yet
    registry.RegisterInterface(pamcard, QStringLiteral("http://p"), QString(), {}, {});

    // The operation name must be one of the interface's methods, and "executar" is not.
    EXPECT_THROW(registry.RegisterMethodInfo(pamcard, QStringLiteral("executar"), {}, {}, 9), ESOAPRegistryError);
    registry.RegisterMethodInfo(pamcard, QStringLiteral("execute"), {}, QStringLiteral(R"([ReturnName="return"])"), 9);
    // A second RegisterMethodInfo for the same operation with different attributes (no ReturnName)
    // conflicts with the first.
    EXPECT_THROW(registry.RegisterMethodInfo(pamcard, QStringLiteral("execute"), {}, {}, 9), ESOAPRegistryError);

    // The method and parameter numbers are stored as given and not interpreted here.
    registry.RegisterParamInfo(pamcard, QStringLiteral("execute"), QStringLiteral("arg0"), {}, {}, 8);
    // The result element goes by the registered ReturnName ...
    registry.RegisterParamInfo(pamcard, QStringLiteral("execute"), QStringLiteral("return"), {},
                               QStringLiteral(R"([ArrayItemName="fields"])"), 8);
    // ... and nothing else that is no parameter is accepted.
    EXPECT_THROW(registry.RegisterParamInfo(pamcard, QStringLiteral("execute"), QStringLiteral("arg1"), {}, {}, 8),
                 ESOAPRegistryError);
    // A valid parameter with an unparsable attribute string is still refused, because Parse's
    // rules apply to it.
    EXPECT_THROW(registry.RegisterParamInfo(pamcard, QStringLiteral("execute"), QStringLiteral("arg0"), {},
                                            QStringLiteral("[broken"), 8),
                 ESOAPRegistryError);

    const TMethodRegistration *m = registry.Get(pamcard).Method(QStringLiteral("execute"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ReturnName(), QStringLiteral("return"));
    // Params holds arg0 and the result element in registration order. The rejected calls added
    // nothing.
    ASSERT_EQ(m->Params.size(), 2);
    EXPECT_EQ(m->Params[0].Name, QStringLiteral("arg0"));
    // The flags come back exactly as registered.
    EXPECT_EQ(m->Param(QStringLiteral("return"))->Flags, 8u);
}

// --- Remotable-type registry ------------------------------------------------------

class RemotableRegistry : public ::testing::Test {
protected:
    // All types in these tests share one namespace, so FindByXML can match on the XML name alone.
    const QString ns = QStringLiteral("http://h/svc");
    TRemotableClassRegistry registry;
};

TEST_F(RemotableRegistry, ElementClassesShareTheXmlNameAndInheritMemberNames)
{
    registry.RegisterXSClass(Anomalia::StaticInfo, ns, QStringLiteral("Anomalia"), {}, false,
                             TObjectMultiReference::ocDefault);
    registry.RegisterExternalPropName(Anomalia::StaticInfo, QStringLiteral("ItensDevolvidos"),
                                      QStringLiteral(R"([ArrayItemName="ItemAnomalia"])"));
    registry.RegisterXSClass(Retorno::StaticInfo, ns, QStringLiteral("Retorno"), {}, false,
                             TObjectMultiReference::ocDefault);
    // Retorno2 passes "Retorno" as its XML name. XMLName() therefore returns that name, and
    // FindByXML finds both classes.
    registry.RegisterXSClass(Retorno2::StaticInfo, ns, QStringLiteral("Retorno2"), QStringLiteral("Retorno"), false,
                             TObjectMultiReference::ocDefault);
    registry.RegisterXSInfo(ArrayOfAnomalia::StaticInfo, ns, QStringLiteral("ArrayOfAnomalia"), {});

    // The matches come back in registration order, type class first and element class second.
    const auto both = registry.FindByXML(ns, QStringLiteral("Retorno"));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0]->Type, &Retorno::StaticInfo);
    EXPECT_EQ(both[1]->Type, &Retorno2::StaticInfo);
    EXPECT_EQ(both[1]->XMLName(), QStringLiteral("Retorno"));
    // RegisterXSInfo, used for a type that is not a class such as an array, keeps the namespace
    // too.
    EXPECT_EQ(registry.Find(ArrayOfAnomalia::StaticInfo)->Namespace, ns);
    EXPECT_EQ(registry.ExternalPropName(Anomalia::StaticInfo, QStringLiteral("ItensDevolvidos")),
              QStringLiteral(R"([ArrayItemName="ItemAnomalia"])"));
    // A member without a registered external name answers an empty string.
    EXPECT_EQ(registry.ExternalPropName(Anomalia::StaticInfo, QStringLiteral("Motivo")), QString());
    // Anomalia, Retorno, Retorno2 and ArrayOfAnomalia make 4 entries. The external member name
    // adds none.
    EXPECT_EQ(registry.Types().size(), 4);
}

TEST_F(RemotableRegistry, RefusesWhatCannotBeRight)
{
    // A member the class does not have, and a class never registered.
    EXPECT_THROW(registry.RegisterExternalPropName(Anomalia::StaticInfo, QStringLiteral("Itens"), QStringLiteral("x")),
                 ESOAPRegistryError);
    // Registering the class does not make the second call pass, because "Itens" is still not a
    // member of Anomalia.
    registry.RegisterXSClass(Anomalia::StaticInfo, ns, QStringLiteral("Anomalia"), {}, false,
                             TObjectMultiReference::ocDefault);
    EXPECT_THROW(registry.RegisterExternalPropName(Anomalia::StaticInfo, QStringLiteral("Itens"), QStringLiteral("x")),
                 ESOAPRegistryError);
    // A class goes through RegisterXSClass, and a second registration must agree with the first.
    EXPECT_THROW(registry.RegisterXSInfo(Retorno::StaticInfo, ns, QStringLiteral("Retorno"), {}), ESOAPRegistryError);
    // Repeating identical class data is accepted and adds no entry, as the count of 1 below shows.
    registry.RegisterXSClass(Anomalia::StaticInfo, ns, QStringLiteral("Anomalia"), {}, false,
                             TObjectMultiReference::ocDefault);
    EXPECT_THROW(registry.RegisterXSClass(Anomalia::StaticInfo, QStringLiteral("http://other"),
                                          QStringLiteral("Anomalia"), {}, false, TObjectMultiReference::ocDefault),
                 ESOAPRegistryError);
    EXPECT_EQ(registry.Types().size(), 1);
    // Clear drops every entry, so Find returns null again afterwards.
    registry.Clear();
    EXPECT_TRUE(registry.IsEmpty());
    EXPECT_EQ(registry.Find(Anomalia::StaticInfo), nullptr);
}

// --- Registration observer ---------------------------------------------------------

TEST(SoapRegistrationObserver, ReportsSuccessfulCallsInOrderWithFlagsAsNumbers)
{
    QStringList seen;
    // The previous observer is kept and restored below, so later tests keep whatever observer was
    // set before.
    const auto previous = SetSoapRegistrationObserver([&seen](const TSoapRegistration &r) {
        seen << (QStringList{r.Operation} + r.Arguments).join(QLatin1Char('|'));
    });
    TInvokableClassRegistry invokable;
    TRemotableClassRegistry remotable;
    const TIntfInfo &intf = WS_PamCard::WSTransacional::StaticInfo;
    invokable.RegisterInterface(intf, QStringLiteral("http://p"), QString(), {}, {});
    invokable.RegisterInvokeOptions(intf, ioDocument);
    // A parameter can be reported without a preceding RegisterMethodInfo. It only has to exist on
    // the operation.
    invokable.RegisterParamInfo(intf, QStringLiteral("execute"), QStringLiteral("arg0"), {}, {}, 8);
    // The failing call throws and is not reported: only four lines reach the observer.
    EXPECT_THROW(invokable.RegisterParamInfo(intf, QStringLiteral("execute"), QStringLiteral("nope"), {}, {}, 8),
                 ESOAPRegistryError);
    remotable.RegisterXSClass(WS_PamCard::fieldTO::StaticInfo, QStringLiteral("http://p"), QStringLiteral("fieldTO"),
                              {}, false, TObjectMultiReference::ocDefault);
    SetSoapRegistrationObserver(previous);

    // Empty arguments stay as empty fields between separators. Flags print as the number 8,
    // options by name, and the bool as false.
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("RegisterInterface|WSTransacional|http://p|||"),
                        QStringLiteral("RegisterInvokeOptions|WSTransacional|ioDocument"),
                        QStringLiteral("RegisterParamInfo|WSTransacional|execute|arg0|||8"),
                        QStringLiteral("RegisterXSClass|fieldTO|http://p|fieldTO||false|ocDefault"),
                    }));
}

} // namespace
