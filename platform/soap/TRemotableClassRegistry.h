#pragma once

#include "SoapTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

enum class TObjectMultiReference { ocDefault, ocMultiRef, ocNoMultiRef };

struct TXSTypeRegistration {
    const TSoapTypeInfo *Type = nullptr;
    bool IsClass = false;
    QString Namespace;
    QString Name;         // binding name as registered
    QString ExternalName; // XML name when it differs from the binding name
    bool IsScalar = false;
    TObjectMultiReference MultiRef = TObjectMultiReference::ocDefault;
    QList<QPair<QString, QString>> PropNames; // member name -> external name, registration order

    QString XMLName() const { return ExternalName.isEmpty() ? Name : ExternalName; }
};

// The remotable-type registry: namespaces and XML names of data classes, arrays,
// enumerations and simple types, and the external names of class members.
class TRemotableClassRegistry {
public:
    void RegisterXSClass(const TRemotableClassInfo &cls, const QString &ns, const QString &name,
                         const QString &externalName, bool isScalar, TObjectMultiReference multiRef);
    void RegisterXSInfo(const TSoapTypeInfo &type, const QString &ns, const QString &name, const QString &externalName);
    void RegisterExternalPropName(const TRemotableClassInfo &cls, const QString &member, const QString &externalName);

    const TXSTypeRegistration *Find(const TSoapTypeInfo &type) const;
    // Every binding registered under this namespace and XML name, in registration order.
    QList<const TXSTypeRegistration *> FindByXML(const QString &ns, const QString &xmlName) const;
    // The member's external name, looked up on the class and then its ancestors; empty when none.
    QString ExternalPropName(const TRemotableClassInfo &cls, const QString &member) const;
    QList<const TXSTypeRegistration *> Types() const; // registration order

    bool IsEmpty() const { return entries_.empty(); }
    void Clear();

private:
    TXSTypeRegistration &add(TXSTypeRegistration entry, const char *operation);

    std::vector<std::unique_ptr<TXSTypeRegistration>> entries_;
    QHash<const TSoapTypeInfo *, TXSTypeRegistration *> byType_;
};

TRemotableClassRegistry &RemClassRegistry();

QString MultiReferenceText(TObjectMultiReference option);
