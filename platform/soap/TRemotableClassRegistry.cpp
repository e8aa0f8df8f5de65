/*
 * Keeps one registration per remotable type, keyed by the address of its type info, and answers
 * look-ups by type, by namespace and XML name, and by class member. Each register call builds an
 * entry and hands it to add. The first entry for a type is stored; after that only an identical
 * one is accepted, and any difference raises ESOAPRegistryError. Member external names are
 * attached to a class entry that must already exist, so RegisterXSClass has to come before
 * RegisterExternalPropName for that class. A successful registration is reported to the
 * registration observer when one is watching.
 */
#include "TRemotableClassRegistry.h"

#include "ESOAPError.h"
#include "SoapAttributes.h"
#include "SoapRegistrationObserver.h"

namespace {

QString nameOf(const TSoapTypeInfo &type) { return QString::fromUtf8(type.Name); }

// Compares every field a register call sets except the type pointer, which add has already
// matched. PropNames is left out because RegisterExternalPropName adds to it after the first
// registration.
bool sameRegistration(const TXSTypeRegistration &a, const TXSTypeRegistration &b)
{
    return a.IsClass == b.IsClass && a.Namespace == b.Namespace && a.Name == b.Name && a.ExternalName == b.ExternalName
           && a.IsScalar == b.IsScalar && a.MultiRef == b.MultiRef;
}

// Searches the class and then each ancestor through Parent, so a member declared on a base class
// also counts as a member of the subclass.
bool hasMember(const TRemotableClassInfo &cls, const QString &member)
{
    for (const TRemotableClassInfo *c = &cls; c; c = c->Parent)
        for (const TPropInfo &p : c->Props)
            if (member == QString::fromUtf8(p.Name))
                return true;
    return false;
}

} // namespace

void TRemotableClassRegistry::RegisterXSClass(const TRemotableClassInfo &cls, const QString &ns, const QString &name,
                                              const QString &externalName, bool isScalar,
                                              TObjectMultiReference multiRef)
{
    TXSTypeRegistration entry;
    entry.Type = &cls;
    entry.IsClass = true;
    entry.Namespace = ns;
    entry.Name = name;
    entry.ExternalName = externalName;
    entry.IsScalar = isScalar;
    entry.MultiRef = multiRef;
    add(std::move(entry), "RegisterXSClass");
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterXSClass"),
                               {nameOf(cls), ns, name, externalName,
                                isScalar ? QStringLiteral("true") : QStringLiteral("false"),
                                MultiReferenceText(multiRef)});
}

void TRemotableClassRegistry::RegisterXSInfo(const TSoapTypeInfo &type, const QString &ns, const QString &name,
                                             const QString &externalName)
{
    // Classes carry the scalar and multi-reference options that only RegisterXSClass records, so
    // they are turned away here before anything is stored.
    if (type.Kind == TSoapTypeKind::Class)
        throw ESOAPRegistryError(QStringLiteral("%1 é uma classe: registre-a com RegisterXSClass").arg(nameOf(type)));
    TXSTypeRegistration entry;
    entry.Type = &type;
    entry.Namespace = ns;
    entry.Name = name;
    entry.ExternalName = externalName;
    add(std::move(entry), "RegisterXSInfo");
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterXSInfo"), {nameOf(type), ns, name, externalName});
}

void TRemotableClassRegistry::RegisterExternalPropName(const TRemotableClassInfo &cls, const QString &member,
                                                       const QString &externalName)
{
    TXSTypeRegistration *entry = byType_.value(&cls);
    if (!entry)
        throw ESOAPRegistryError(QStringLiteral("Classe %1 não registrada").arg(nameOf(cls)));
    if (!hasMember(cls, member))
        throw ESOAPRegistryError(QStringLiteral("A classe %1 não tem o membro %2").arg(nameOf(cls), member));
    // Only a value starting with '[' is treated as an attribute string. The parse runs before the
    // pair list is touched, so if it raises, the entry is left unchanged.
    if (externalName.startsWith(QLatin1Char('[')))
        SoapAttributes::Parse(externalName); // an attribute string must be well-formed
    // Registering the same member again with the same name does nothing, and a different name for
    // it raises ESOAPRegistryError, so each member holds at most one pair.
    bool found = false;
    for (const auto &[m, ext] : entry->PropNames) {
        if (m != member)
            continue;
        if (ext != externalName)
            throw ESOAPRegistryError(QStringLiteral("Nome externo divergente para %1.%2").arg(nameOf(cls), member));
        found = true;
    }
    if (!found)
        entry->PropNames.append({member, externalName});
    if (SoapRegistrationObserved())
        NotifySoapRegistration(QStringLiteral("RegisterExternalPropName"), {nameOf(cls), member, externalName});
}

const TXSTypeRegistration *TRemotableClassRegistry::Find(const TSoapTypeInfo &type) const
{
    return byType_.value(&type);
}

QList<const TXSTypeRegistration *> TRemotableClassRegistry::FindByXML(const QString &ns, const QString &xmlName) const
{
    QList<const TXSTypeRegistration *> found;
    // Linear scan over all entries. XMLName falls back to Name when no ExternalName was given, so
    // a type registered with Name "Order" and ExternalName "OrderType" is found only under
    // "OrderType".
    for (const auto &entry : entries_)
        if (entry->Namespace == ns && entry->XMLName() == xmlName)
            found.append(entry.get());
    return found;
}

QString TRemotableClassRegistry::ExternalPropName(const TRemotableClassInfo &cls, const QString &member) const
{
    // The class's own entry is checked before its ancestors' entries, so a name registered on a
    // subclass wins over one registered on the base for the same member.
    for (const TRemotableClassInfo *c = &cls; c; c = c->Parent)
        if (const TXSTypeRegistration *entry = Find(*c))
            for (const auto &[m, ext] : entry->PropNames)
                if (m == member)
                    return ext;
    return {};
}

QList<const TXSTypeRegistration *> TRemotableClassRegistry::Types() const
{
    QList<const TXSTypeRegistration *> list;
    for (const auto &entry : entries_)
        list.append(entry.get());
    return list;
}

void TRemotableClassRegistry::Clear()
{
    // The hash holds raw pointers into entries_, so both are emptied together.
    byType_.clear();
    entries_.clear();
}

TXSTypeRegistration &TRemotableClassRegistry::add(TXSTypeRegistration entry, const char *operation)
{
    if (TXSTypeRegistration *existing = byType_.value(entry.Type)) {
        if (!sameRegistration(*existing, entry))
            throw ESOAPRegistryError(
                QStringLiteral("%1 divergente para %2").arg(QLatin1String(operation), nameOf(*entry.Type)));
        return *existing;
    }
    // Entries live behind unique_ptrs, so the address stored in byType_ stays valid when entries_
    // reallocates. ref is taken before stored is moved into the vector.
    auto stored = std::make_unique<TXSTypeRegistration>(std::move(entry));
    TXSTypeRegistration &ref = *stored;
    byType_.insert(ref.Type, &ref);
    entries_.push_back(std::move(stored));
    return ref;
}

TRemotableClassRegistry &RemClassRegistry()
{
    static TRemotableClassRegistry registry;
    return registry;
}

QString MultiReferenceText(TObjectMultiReference option)
{
    switch (option) {
    case TObjectMultiReference::ocDefault:
        return QStringLiteral("ocDefault");
    case TObjectMultiReference::ocMultiRef:
        return QStringLiteral("ocMultiRef");
    case TObjectMultiReference::ocNoMultiRef:
        return QStringLiteral("ocNoMultiRef");
    }
    // Reached only for a value outside the three enumerators, and gives an empty string.
    return {};
}
