#pragma once

#include "IInvokable.h"
#include "SoapTypes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

enum TInvokeOption : unsigned { ioDocument = 1, ioSOAP12 = 2 };
using TInvokeOptions = unsigned;

struct TParamRegistration {
    QString Name;
    QString ExternalName;
    QString Attributes;
    TMemberFlags Flags = 0;
};

struct TMethodRegistration {
    QString Name;
    bool HasMethodInfo = false; // RegisterMethodInfo was called (parameters may come without it)
    QString ExternalName;
    QString Attributes;
    TMemberFlags Flags = 0;
    QList<TParamRegistration> Params; // registration order

    const TParamRegistration *Param(const QString &name) const;
    const QString &ReturnName() const { return ReturnElement; } // empty when none is registered

    QString ReturnElement; // ReturnName of the attribute string, kept when the method info is registered
};

struct TInterfaceRegistration {
    const TIntfInfo *Info = nullptr;
    QString Namespace;
    QString WSDLEncoding;
    QString Documentation;
    QString ExternalName;
    bool HasSOAPAction = false;
    QString SOAPActionPattern;
    TInvokeOptions Options = 0;
    QList<TMethodRegistration> Methods; // registration order

    const TMethodRegistration *Method(const QString &name) const;
    bool IsDocument() const { return Options & ioDocument; }

    // Look-ups by operation name, so a contract with a hundred operations registers in linear time.
    QHash<QString, const TMethodInfo *> Declared; // the interface's operations
    QHash<QString, qsizetype> Registered;         // position in Methods
};

// The invokable-interface registry: keeps exactly the data each call gives and
// answers look-ups. Repeating a registration with the same data is harmless; a
// registration that contradicts an earlier one raises ESOAPRegistryError.
class TInvokableClassRegistry {
public:
    void RegisterInterface(const TIntfInfo &intf, const QString &ns, const QString &wsdlEncoding,
                           const QString &documentation, const QString &externalName);
    void RegisterDefaultSOAPAction(const TIntfInfo &intf, const QString &actionPattern);
    void RegisterInvokeOptions(const TIntfInfo &intf, TInvokeOptions options);
    void RegisterMethodInfo(const TIntfInfo &intf, const QString &method, const QString &externalName,
                            const QString &attributes, TMemberFlags flags);
    void RegisterParamInfo(const TIntfInfo &intf, const QString &method, const QString &param,
                           const QString &externalName, const QString &attributes, TMemberFlags flags);

    const TInterfaceRegistration *Find(const TIntfInfo &intf) const;
    const TInterfaceRegistration *FindByGUID(const QString &guid) const;
    const TInterfaceRegistration &Get(const TIntfInfo &intf) const; // raises when not registered
    // The SOAP action of one call: the pattern with "%operationName%" replaced; empty for none.
    QString SOAPAction(const TIntfInfo &intf, const QString &operation) const;
    QList<const TInterfaceRegistration *> Interfaces() const; // registration order

    bool IsEmpty() const { return entries_.empty(); }
    void Clear();

private:
    TInterfaceRegistration &registered(const TIntfInfo &intf);
    TMethodRegistration &method(TInterfaceRegistration &entry, const QString &name);

    std::vector<std::unique_ptr<TInterfaceRegistration>> entries_;
    QHash<const TIntfInfo *, TInterfaceRegistration *> byInfo_;
};

TInvokableClassRegistry &InvRegistry();

QString InvokeOptionsText(TInvokeOptions options);
