/*
 * Records how bound service interfaces are registered: one TInterfaceRegistration per TIntfInfo,
 * owned in entries_ in registration order and looked up in byInfo_ by the descriptor's address.
 * RegisterInterface must come first. Every other Register call finds the entry through
 * registered(), which raises for an unknown interface, and operation names are checked against the
 * interface's declared methods. A repeated registration is accepted only with the same values;
 * otherwise ESOAPRegistryError is raised. Each call is reported to the registration observer only
 * after its checks pass, so failed calls are never reported.
 */
#include "TInvokableClassRegistry.h"

#include "ESOAPError.h"
#include "SoapAttributes.h"
#include "SoapRegistrationObserver.h"

namespace {

QString nameOf(const TIntfInfo &intf) { return QString::fromUtf8(intf.Name); }

[[noreturn]] void conflict(const TIntfInfo &intf, const QString &what)
{
    throw ESOAPRegistryError(QStringLiteral("Registro divergente para a interface %1: %2").arg(nameOf(intf), what));
}

// Stores a value once; a repeated call must give the same one.
void keep(bool &has, QString &slot, const QString &value, const TIntfInfo &intf, const QString &what)
{
    if (has && slot != value)
        conflict(intf, what);
    has = true;
    slot = value;
}

} // namespace

const TParamRegistration *TMethodRegistration::Param(const QString &name) const
{
    for (const TParamRegistration &p : Params)
        if (p.Name == name)
            return &p;
    return nullptr;
}

const TMethodRegistration *TInterfaceRegistration::Method(const QString &name) const
{
    // Registered maps an operation name to its index in Methods; -1 stands for not yet registered.
    const qsizetype at = Registered.value(name, -1);
    return at < 0 ? nullptr : &Methods.at(at);
}

void TInvokableClassRegistry::RegisterInterface(const TIntfInfo &intf, const QString &ns, const QString &wsdlEncoding,
                                                const QString &documentation, const QString &externalName)
{
    // A repeat with identical arguments changes nothing but is still reported to the observer.
    if (TInterfaceRegistration *existing = byInfo_.value(&intf)) {
        if (existing->Namespace != ns || existing->WSDLEncoding != wsdlEncoding
            || existing->Documentation != documentation || existing->ExternalName != externalName)
            conflict(intf, QStringLiteral("namespace ou codificação"));
    } else {
        auto entry = std::make_unique<TInterfaceRegistration>();
        entry->Info = &intf;
        entry->Namespace = ns;
        entry->WSDLEncoding = wsdlEncoding;
        entry->Documentation = documentation;
        entry->ExternalName = externalName;
        // Declared indexes the interface's own operations by name; later calls use it to reject
        // unknown operation names.
        for (const TMethodInfo &m : intf.Methods)
            entry->Declared.insert(QString::fromUtf8(m.Name), &m);
        byInfo_.insert(&intf, entry.get());
        entries_.push_back(std::move(entry));
    }
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterInterface"),
                               {nameOf(intf), ns, wsdlEncoding, documentation, externalName});
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const TIntfInfo &intf, const QString &actionPattern)
{
    TInterfaceRegistration &entry = registered(intf);
    keep(entry.HasSOAPAction, entry.SOAPActionPattern, actionPattern, intf, QStringLiteral("SOAP action"));
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterDefaultSOAPAction"), {nameOf(intf), actionPattern});
}

void TInvokableClassRegistry::RegisterInvokeOptions(const TIntfInfo &intf, TInvokeOptions options)
{
    TInterfaceRegistration &entry = registered(intf);
    // Options accumulate by OR, so repeated calls never conflict and an option once set is never
    // removed.
    entry.Options |= options;
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterInvokeOptions"), {nameOf(intf), InvokeOptionsText(options)});
}

void TInvokableClassRegistry::RegisterMethodInfo(const TIntfInfo &intf, const QString &methodName,
                                                 const QString &externalName, const QString &attributes,
                                                 TMemberFlags flags)
{
    // The attributes are parsed before anything is looked up or changed, so a malformed string
    // leaves the registry as it was.
    const QString returnName = SoapAttributes::Value(attributes,
                                                     QStringLiteral("ReturnName")); // rejects a malformed string
    TMethodRegistration &m = method(registered(intf), methodName);
    if (m.HasMethodInfo && (m.ExternalName != externalName || m.Attributes != attributes || m.Flags != flags))
        conflict(intf, QStringLiteral("operação %1").arg(methodName));
    m.HasMethodInfo = true;
    m.ExternalName = externalName;
    m.Attributes = attributes;
    m.Flags = flags;
    // The ReturnName attribute, empty when absent.
    m.ReturnElement = returnName;
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterMethodInfo"),
                               {nameOf(intf), methodName, externalName, attributes, QString::number(flags)});
}

void TInvokableClassRegistry::RegisterParamInfo(const TIntfInfo &intf, const QString &methodName, const QString &param,
                                                const QString &externalName, const QString &attributes,
                                                TMemberFlags flags)
{
    // Parsed only to reject a malformed string; the text itself is what gets stored.
    SoapAttributes::Parse(attributes);
    TInterfaceRegistration &entry = registered(intf);
    TMethodRegistration &m = method(entry, methodName);
    // Never null here: method() above has already raised unless the operation is declared.
    const TMethodInfo *info = entry.Declared.value(methodName);
    // A parameter name is accepted if it is the operation's return name, the operation name plus
    // Result, or a declared parameter; e.g. an operation GetData accepts GetDataResult.
    bool known = param == m.ReturnName() || param == methodName + QStringLiteral("Result");
    for (const TParamInfo &p : info->Params)
        known = known || param == QLatin1String(p.Name);
    if (!known)
        throw ESOAPRegistryError(
            QStringLiteral("A operação %1 de %2 não tem o parâmetro %3").arg(methodName, nameOf(intf), param));
    const TParamRegistration given{param, externalName, attributes, flags};
    if (const TParamRegistration *existing = m.Param(param)) {
        if (existing->ExternalName != externalName || existing->Attributes != attributes || existing->Flags != flags)
            conflict(intf, QStringLiteral("parâmetro %1 de %2").arg(param, methodName));
    } else {
        m.Params.append(given);
    }
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterParamInfo"),
                               {nameOf(intf), methodName, param, externalName, attributes, QString::number(flags)});
}

const TInterfaceRegistration *TInvokableClassRegistry::Find(const TIntfInfo &intf) const
{
    return byInfo_.value(&intf);
}

const TInterfaceRegistration *TInvokableClassRegistry::FindByGUID(const QString &guid) const
{
    // Linear, case-insensitive match in registration order; the first matching entry is returned.
    for (const auto &entry : entries_)
        if (guid.compare(QLatin1String(entry->Info->Guid), Qt::CaseInsensitive) == 0)
            return entry.get();
    return nullptr;
}

const TInterfaceRegistration &TInvokableClassRegistry::Get(const TIntfInfo &intf) const
{
    if (const TInterfaceRegistration *entry = Find(intf))
        return *entry;
    throw ESOAPRegistryError(QStringLiteral("Interface %1 não registrada").arg(nameOf(intf)));
}

QString TInvokableClassRegistry::SOAPAction(const TIntfInfo &intf, const QString &operation) const
{
    // Every %operationName% in the pattern is replaced; with no pattern registered the result is
    // empty.
    QString action = Get(intf).SOAPActionPattern;
    return action.replace(QStringLiteral("%operationName%"), operation);
}

QList<const TInterfaceRegistration *> TInvokableClassRegistry::Interfaces() const
{
    QList<const TInterfaceRegistration *> list;
    for (const auto &entry : entries_)
        list.append(entry.get());
    return list;
}

void TInvokableClassRegistry::Clear()
{
    // Destroys every entry, so pointers and references handed out earlier no longer refer to live
    // registrations.
    byInfo_.clear();
    entries_.clear();
}

TInterfaceRegistration &TInvokableClassRegistry::registered(const TIntfInfo &intf)
{
    if (TInterfaceRegistration *entry = byInfo_.value(&intf))
        return *entry;
    throw ESOAPRegistryError(QStringLiteral("Interface %1 não registrada").arg(nameOf(intf)));
}

TMethodRegistration &TInvokableClassRegistry::method(TInterfaceRegistration &entry, const QString &name)
{
    if (!entry.Declared.contains(name))
        throw ESOAPRegistryError(QStringLiteral("A interface %1 não tem a operação %2").arg(nameOf(*entry.Info), name));
    // Operation registrations are created on first use and kept in the order first registered.
    const qsizetype at = entry.Registered.value(name, -1);
    if (at >= 0)
        return entry.Methods[at];
    TMethodRegistration added;
    added.Name = name;
    // The index is recorded before the append, while Methods.size() still equals the new element's
    // position.
    entry.Registered.insert(name, entry.Methods.size());
    entry.Methods.append(added);
    return entry.Methods.last();
}

TInvokableClassRegistry &InvRegistry()
{
    // One registry per process, built on first use.
    static TInvokableClassRegistry registry;
    return registry;
}

QString InvokeOptionsText(TInvokeOptions options)
{
    // Names of the set flags, comma-separated; no flags give an empty string.
    QStringList names;
    if (options & ioDocument)
        names << QStringLiteral("ioDocument");
    if (options & ioSOAP12)
        names << QStringLiteral("ioSOAP12");
    return names.join(QStringLiteral(", "));
}
