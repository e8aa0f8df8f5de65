#pragma once

#include "IInvokable.h"
#include "TInvokableClassRegistry.h"
#include "TRemotable.h"
#include "TRemotableClassRegistry.h"
#include "TSoapValue.h"

#include <QList>
#include <QXmlStreamWriter>

// Writes data objects and request elements the way the registrations fix them:
// optional members only when present (an empty string or array still counts),
// nil for nillable members without a value, arrays in a wrapper named after the
// member or, when unbounded, as repeated siblings, unqualified members without
// namespace, enumeration values by their identifier, byte arrays as base64 text.
// A request parameter's registered Namespace qualifies its content; simple content
// (an enumeration value, a stream) has none, so its element takes the namespace.
//
// The writer never declares a default namespace, so an element written without a
// prefix is in no namespace; the caller must not declare one around it either.
// A required, non-nillable member without a value raises ESOAPWriteError rather
// than sending an element the service would reject.
class TSoapXmlWriter {
public:
    explicit TSoapXmlWriter(QXmlStreamWriter &xml,
                            const TInvokableClassRegistry &interfaces = InvRegistry(),
                            const TRemotableClassRegistry &types = RemClassRegistry());

    // One data object as the element ns:name; its members are qualified by the
    // namespace its class is registered with.
    void WriteObject(const QString &ns, const QString &name, const TRemotable &object);

    // The request element of one call; `arguments` are the operation's in and
    // in-out parameters in declaration order (out parameters are not sent).
    void WriteRequest(const TIntfInfo &intf, const QString &operation, const QList<TSoapValue> &arguments);

private:
    void startElement(const QString &ns, const QString &name);
    void declareInstanceNamespaces();
    void writeNil(const QString &ns, const QString &name);
    void writeMembers(const TRemotable &object, const QString &contentNs);
    void writeMember(const TRemotable &object, const TRemotableClassInfo &declaring, const TPropInfo &prop,
                     const QString &contentNs);
    void writeValue(const QString &ns, const QString &name, const TSoapValue &value, const QString &contentNs);
    void writeArray(const QString &ns, const QString &name, TMemberFlags flags, const TDynArrayBase &array,
                    const QString &itemNs, const QString &itemName);
    void writeDocument(const TXMLDocument &document);

    void writeDocumentRequest(const TInterfaceRegistration &entry, const TMethodInfo &method,
                              const QList<TSoapValue> &arguments);
    void writeRpcRequest(const TInterfaceRegistration &entry, const TMethodInfo &method,
                         const QList<TSoapValue> &arguments);
    void writeEncoded(const QString &name, const TSoapTypeInfo &type, const TSoapValue &value);
    QString typeQName(const TSoapTypeInfo &type);

    QString classNamespace(const TRemotable &object) const;
    QString xmlName(const TSoapTypeInfo &type) const;

    QXmlStreamWriter &xml_;
    const TInvokableClassRegistry &interfaces_;
    const TRemotableClassRegistry &types_;
    int prefixCounter_ = 0;
};
