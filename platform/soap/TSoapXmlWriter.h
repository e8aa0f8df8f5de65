#pragma once

#include "IInvokable.h"
#include "TInvokableClassRegistry.h"
#include "TRemotable.h"
#include "TRemotableClassRegistry.h"
#include "TSoapValue.h"

#include <QList>
#include <QXmlStreamWriter>

// Writes data objects and the request elements of calls, as the registrations fix
// them on the wire.
//
// Data objects (WriteObject, and every object inside a request): members in wire
// order, inherited ones first, qualified by the namespace their class is
// registered with, or unqualified where flagged so. An optional member is written
// only when its presence flag is set (an empty string or array still counts).
// Arrays go in a wrapper named after the member with one item element each, named
// by the registered ArrayItemName or else the item type's XML name, in the array
// type's namespace; an unbounded member (flag 2) writes its items as repeated
// siblings without the wrapper. Enumeration values are written by identifier,
// byte arrays (streams) as one base64 text, variants with their xsi:type, and an
// XML document (a schema reference) as its own root element, copied token for
// token.
//
// Document/literal requests: one element named after the operation in the target
// namespace, one child per in and in-out parameter in declaration order (out
// parameters are not sent), in the target namespace unless unqualified. A
// parameter's registered Namespace qualifies its content; simple content (an
// enumeration value, a stream) has none, so its element takes the namespace.
// RPC requests: SOAP section 5 encoding, parameters by name without namespace,
// every value typed with xsi:type, a value-less one as nil.
//
// A member or document/literal parameter without a value follows its flags alike:
// nil when nillable, left out when optional, and a required, non-nillable one
// raises ESOAPWriteError rather than sending an element the service would reject.
//
// The writer never declares a default namespace, so an element written without a
// prefix is in no namespace; the caller must not declare one around it either.
class TSoapXmlWriter {
public:
    explicit TSoapXmlWriter(QXmlStreamWriter &xml, const TInvokableClassRegistry &interfaces = InvRegistry(),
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
