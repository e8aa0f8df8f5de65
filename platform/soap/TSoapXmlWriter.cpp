/*
 * Turns data objects and call arguments into XML on a caller's QXmlStreamWriter, guided by the
 * interface and class registrations. WriteObject and document/literal requests go through
 * writeMembers, writeMember, writeValue and writeArray, which recurse into nested objects and
 * arrays and copy XML documents in through writeDocument. RPC requests go through writeEncoded
 * instead, which types each element with xsi:type via typeQName. Namespaces come from class or
 * array registrations or from a parameter's registered attributes, and on the literal path an
 * empty namespace yields an element with no namespace. Besides the stream and the two registries,
 * the only state is prefixCounter_, which numbers the prefixes typeQName declares.
 */
#include "TSoapXmlWriter.h"

#include "ESOAPError.h"
#include "SoapAttributes.h"
#include "TXMLDocument.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace {

// Declared as the SOAP-ENC prefix and named by encodingStyle on RPC operation elements; also the
// namespace of the arrayType attribute.
const QString kSoapEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
// Declared as the SOAP-ENV prefix only so that the encodingStyle attribute can be qualified with
// it.
const QString kSoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Registration names and type names are C strings; every one is read as UTF-8 before it reaches
// the stream.
QString utf8(const char *text) { return QString::fromUtf8(text); }

// The XML Schema type and lexical form of a variant (anyType) value.
QPair<QString, QString> variantXS(const QVariant &value)
{
    // Chooses the schema type by the variant's runtime type, so the receiver sees the kind of
    // value that was stored, not only its text.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return {QStringLiteral("boolean"), value.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    case QMetaType::Int:
    case QMetaType::Short:
        return {QStringLiteral("int"), value.toString()};
    case QMetaType::LongLong:
    // An unsigned int can exceed the int range, for example 3000000000, so it is declared as long.
    case QMetaType::UInt:
        return {QStringLiteral("long"), value.toString()};
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles go through the same lexical conversion as double members, so a variant and a
        // typed member with the same value produce the same text.
        return {QStringLiteral("double"), SoapValueOf(value.toDouble()).text()};
    case QMetaType::QDateTime:
        return {QStringLiteral("dateTime"), value.toDateTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QByteArray:
        return {QStringLiteral("base64Binary"), QString::fromLatin1(value.toByteArray().toBase64())};
    default:
        // Any other type, strings included, falls back to its toString text as xsd:string.
        return {QStringLiteral("string"), value.toString()};
    }
}

// A byte array (a stream) travels as one base64Binary text, not as items.
bool isByteArray(const TDynArrayBase &array)
{
    // Only the item type decides; an array of any other scalar or of objects is written item by
    // item.
    const TSoapTypeInfo *item = array.ArrayInfo().ItemType;
    return item->Kind == TSoapTypeKind::Scalar
           && static_cast<const TScalarTypeInfo *>(item)->Scalar == TXSScalar::UnsignedByte;
}

QString base64Of(const TDynArrayBase &array)
{
    // Each item's text is its decimal lexical form; for example "255" becomes the byte 0xFF before
    // the whole buffer is base64 encoded.
    QByteArray bytes;
    bytes.reserve(array.Count());
    for (int i = 0; i < array.Count(); ++i)
        bytes.append(char(array.Item(i).text().toUInt()));
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Keeps references only, so the stream and both registries must outlive the writer.
TSoapXmlWriter::TSoapXmlWriter(QXmlStreamWriter &xml, const TInvokableClassRegistry &interfaces,
                               const TRemotableClassRegistry &types)
    : xml_(xml), interfaces_(interfaces), types_(types)
{
}

void TSoapXmlWriter::WriteObject(const QString &ns, const QString &name, const TRemotable &object)
{
    // The object's element is opened in the namespace the caller passes, while its members use the
    // class's registered namespace; classNamespace raises if the class is not registered.
    startElement(ns, name);
    declareInstanceNamespaces();
    writeMembers(object, classNamespace(object));
    xml_.writeEndElement();
}

void TSoapXmlWriter::WriteRequest(const TIntfInfo &intf, const QString &operation, const QList<TSoapValue> &arguments)
{
    // Fetched before the method lookup, so an interface that is not registered fails here.
    const TInterfaceRegistration &entry = interfaces_.Get(intf);
    const TMethodInfo *method = FindMethod(intf, operation);
    if (!method)
        throw ESOAPWriteError(QStringLiteral("A interface %1 não tem a operação %2").arg(utf8(intf.Name), operation));
    // Counts in and in-out parameters; for parameters (in a, out b, in-out c) sent is 2, and a
    // list of any other length is refused before anything is written.
    qsizetype sent = 0;
    for (const TParamInfo &p : method->Params)
        sent += p.Direction != TParamDirection::Out;
    if (arguments.size() != sent)
        throw ESOAPWriteError(
            QStringLiteral("%1 espera %2 argumentos, recebeu %3").arg(operation).arg(sent).arg(arguments.size()));
    // The registration's style picks the encoding: literal members and parameters, or section 5
    // with xsi:type on every value.
    if (entry.IsDocument())
        writeDocumentRequest(entry, *method, arguments);
    else
        writeRpcRequest(entry, *method, arguments);
}

void TSoapXmlWriter::startElement(const QString &ns, const QString &name)
{
    // QXmlStreamWriter's namespace overload would still qualify the name, so an empty namespace
    // takes the plain overload and the element is in no namespace.
    if (ns.isEmpty())
        xml_.writeStartElement(name);
    else
        xml_.writeStartElement(ns, name);
}

void TSoapXmlWriter::declareInstanceNamespaces()
{
    // Declared on the element just opened, so it must be called before any character data or child
    // element of that element.
    xml_.writeNamespace(XMLSchemaInstanceNamespace(), QStringLiteral("xsi"));
    xml_.writeNamespace(XMLSchemaNamespace(), QStringLiteral("xsd"));
}

void TSoapXmlWriter::writeNil(const QString &ns, const QString &name)
{
    startElement(ns, name);
    // Relies on the xsi prefix declared on an enclosing element; otherwise the stream writer
    // declares one of its own.
    xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("nil"), QStringLiteral("true"));
    xml_.writeEndElement();
}

void TSoapXmlWriter::writeMembers(const TRemotable &object, const QString &contentNs)
{
    // Inherited members come first: an element class adds none of its own.
    std::vector<const TRemotableClassInfo *> chain;
    // Walks from the object's class up through its parents, inserting each at the front, so for
    // class B derived from A the chain is A then B.
    for (const TRemotableClassInfo *c = &object.ClassInfo(); c; c = c->Parent)
        chain.insert(chain.begin(), c);
    for (const TRemotableClassInfo *cls : chain)
        for (const TPropInfo &prop : cls->Props)
            writeMember(object, *cls, prop, contentNs);
}

void TSoapXmlWriter::writeMember(const TRemotable &object, const TRemotableClassInfo &declaring, const TPropInfo &prop,
                                 const QString &contentNs)
{
    // An optional member whose class supplies no IsStored test is treated as present and goes on
    // to be written.
    if ((prop.Flags & IS_OPTN) && prop.IsStored && !prop.IsStored(object))
        return;
    const QString name = utf8(prop.Name);
    // Unqualified members get an empty namespace, which startElement writes without a prefix.
    const QString ns = (prop.Flags & IS_UNQL) ? QString() : contentNs;
    const TSoapValue value = prop.Get(object);
    // A null value follows the flags in order: nillable writes xsi:nil, optional writes nothing,
    // and anything else is an error.
    if (value.isNull()) {
        if (prop.Flags & IS_NLBL)
            writeNil(ns, name);
        else if (!(prop.Flags & IS_OPTN))
            throw ESOAPWriteError(
                QStringLiteral("O membro obrigatório %1.%2 não tem valor").arg(utf8(declaring.Name), name));
        return;
    }
    if (value.kind() == TSoapValue::Kind::Array) {
        // The item element's name comes from the member's registered attributes; when none is set
        // writeArray falls back to the item type's XML name.
        const QString itemName = SoapAttributes::Value(types_.ExternalPropName(declaring, name),
                                                       QStringLiteral("ArrayItemName"));
        // The item namespace is left empty here so writeArray uses the array type's registered
        // namespace, or the member's own when the type is not registered.
        writeArray(ns, name, prop.Flags, *value.array(), QString(), itemName);
        return;
    }
    // An empty content namespace makes a nested object's members take its own class's registered
    // namespace.
    writeValue(ns, name, value, QString());
}

void TSoapXmlWriter::writeValue(const QString &ns, const QString &name, const TSoapValue &value,
                                const QString &contentNs)
{
    switch (value.kind()) {
    case TSoapValue::Kind::Null:
        writeNil(ns, name);
        return;
    case TSoapValue::Kind::Text:
        startElement(ns, name);
        xml_.writeCharacters(value.text());
        xml_.writeEndElement();
        return;
    case TSoapValue::Kind::Variant: {
        const auto [type, text] = variantXS(value.variant());
        startElement(ns, name);
        xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("type"), QStringLiteral("xsd:") + type);
        xml_.writeCharacters(text);
        xml_.writeEndElement();
        return;
    }
    case TSoapValue::Kind::Object:
        startElement(ns, name);
        // A caller-given content namespace, such as a parameter's registered Namespace, overrides
        // the class namespace for the members directly inside this object only; deeper objects go
        // back to their own.
        writeMembers(*value.object(), contentNs.isEmpty() ? classNamespace(*value.object()) : contentNs);
        xml_.writeEndElement();
        return;
    case TSoapValue::Kind::Document:
        // The document's root element takes the place of the ns:name element, which is not
        // written.
        writeDocument(*value.document());
        return;
    case TSoapValue::Kind::Array:
        // Flags 0 means not unbounded, so an array reached here always gets a wrapper element.
        writeArray(ns, name, 0, *value.array(), contentNs, QString());
        return;
    }
}

void TSoapXmlWriter::writeArray(const QString &ns, const QString &name, TMemberFlags flags, const TDynArrayBase &array,
                                const QString &itemNs, const QString &itemName)
{
    const TArrayTypeInfo &type = array.ArrayInfo();
    // Checked before the unbounded flag, so a byte array is one base64 element even on an
    // unbounded member.
    if (isByteArray(array)) {
        startElement(ns, name);
        xml_.writeCharacters(base64Of(array));
        xml_.writeEndElement();
        return;
    }
    const QString item = itemName.isEmpty() ? xmlName(*type.ItemType) : itemName;
    // Unbounded items are siblings in the member's own namespace and carry no wrapper.
    if (flags & IS_UNBD) {
        for (int i = 0; i < array.Count(); ++i)
            writeValue(ns, item, array.Item(i), QString());
        return;
    }
    QString inner = itemNs;
    if (inner.isEmpty()) {
        const TXSTypeRegistration *registered = types_.Find(type);
        // A caller-given namespace wins, then the array type's registration, then the wrapper's
        // own namespace.
        inner = registered ? registered->Namespace : ns;
    }
    startElement(ns, name);
    for (int i = 0; i < array.Count(); ++i)
        writeValue(inner, item, array.Item(i), QString());
    xml_.writeEndElement();
}

void TSoapXmlWriter::writeDocument(const TXMLDocument &document)
{
    QXmlStreamReader reader(document.XML());
    while (!reader.atEnd()) {
        // readNext is called before the type check, so the first token examined is the document
        // start, which is dropped.
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::DTD:
        // The declaration, document end and DTD are dropped because the copy sits inside another
        // document; Invalid also ends the loop, since atEnd becomes true.
        case QXmlStreamReader::Invalid:
            break;
        default:
            // Elements are copied with their namespaces and prefixes as the reader resolved them.
            xml_.writeCurrentToken(reader);
        }
    }
}

void TSoapXmlWriter::writeDocumentRequest(const TInterfaceRegistration &entry, const TMethodInfo &method,
                                          const QList<TSoapValue> &arguments)
{
    // May be null for a method without parameter registrations; every parameter is then required,
    // not nillable and in the target namespace.
    const TMethodRegistration *registered = entry.Method(utf8(method.Name));
    startElement(entry.Namespace, utf8(method.Name));
    declareInstanceNamespaces();
    qsizetype argument = 0;
    for (const TParamInfo &param : method.Params) {
        if (param.Direction == TParamDirection::Out)
            continue;
        const QString name = utf8(param.Name);
        const TParamRegistration *reg = registered ? registered->Param(name) : nullptr;
        const TMemberFlags flags = reg ? reg->Flags : 0;
        const QString attributes = reg ? reg->Attributes : QString();
        // Empty when no Namespace attribute is registered; the element namespace then stays as
        // computed below.
        const QString contentNs = SoapAttributes::Value(attributes, QStringLiteral("Namespace"));
        const TSoapValue &value = arguments.at(argument++);
        if (value.isNull()) {
            // A parameter without a value, as a member: nil, left out or refused.
            if (flags & IS_NLBL)
                writeNil((flags & IS_UNQL) ? QString() : entry.Namespace, name);
            else if (!(flags & IS_OPTN))
                throw ESOAPWriteError(
                    QStringLiteral("O parâmetro obrigatório %1 de %2 não tem valor").arg(name, utf8(method.Name)));
            continue;
        }
        // Simple content (an enumeration value, a stream) has nothing inside to qualify:
        // the parameter's element itself takes the registered namespace.
        const bool simple = value.kind() == TSoapValue::Kind::Text
                            || (value.kind() == TSoapValue::Kind::Array && isByteArray(*value.array()));
        QString ns = (flags & IS_UNQL) ? QString() : entry.Namespace;
        // For example a Text parameter registered with Namespace urn:x is written as urn:x:name
        // rather than in the target namespace.
        if (simple && !contentNs.isEmpty())
            ns = contentNs;
        if (value.kind() == TSoapValue::Kind::Array)
            writeArray(ns, name, flags, *value.array(), contentNs,
                       SoapAttributes::Value(attributes, QStringLiteral("ArrayItemName")));
        else
            writeValue(ns, name, value, contentNs);
    }
    // Closes the operation element opened above; every parameter element has been closed by then.
    xml_.writeEndElement();
}

// SOAP section 5 encoding: the operation element in the interface namespace,
// parameters by name without namespace, each value typed with xsi:type.
void TSoapXmlWriter::writeRpcRequest(const TInterfaceRegistration &entry, const TMethodInfo &method,
                                     const QList<TSoapValue> &arguments)
{
    startElement(entry.Namespace, utf8(method.Name));
    declareInstanceNamespaces();
    xml_.writeNamespace(kSoapEncoding, QStringLiteral("SOAP-ENC"));
    xml_.writeNamespace(kSoapEnvelope, QStringLiteral("SOAP-ENV"));
    // Placed on the operation element so it governs every parameter written inside it.
    xml_.writeAttribute(kSoapEnvelope, QStringLiteral("encodingStyle"), kSoapEncoding);
    qsizetype argument = 0;
    for (const TParamInfo &param : method.Params)
        if (param.Direction != TParamDirection::Out)
            writeEncoded(utf8(param.Name), *param.Type, arguments.at(argument++));
    xml_.writeEndElement();
}

void TSoapXmlWriter::writeEncoded(const QString &name, const TSoapTypeInfo &type, const TSoapValue &value)
{
    // Encoded elements never carry a namespace, whatever the parameter or member.
    xml_.writeStartElement(name);
    switch (value.kind()) {
    case TSoapValue::Kind::Null:
        xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("nil"), QStringLiteral("true"));
        break;
    case TSoapValue::Kind::Text:
        xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("type"), typeQName(type));
        xml_.writeCharacters(value.text());
        break;
    case TSoapValue::Kind::Variant: {
        const auto [xsType, text] = variantXS(value.variant());
        xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("type"), QStringLiteral("xsd:") + xsType);
        xml_.writeCharacters(text);
        break;
    }
    case TSoapValue::Kind::Object: {
        const TRemotable &object = *value.object();
        xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("type"), typeQName(object.ClassInfo()));
        // Walks from the object's own class to its parents, so the object's own members come
        // before inherited ones here.
        for (const TRemotableClassInfo *c = &object.ClassInfo(); c; c = c->Parent)
            for (const TPropInfo &prop : c->Props)
                if (!(prop.Flags & IS_OPTN) || !prop.IsStored || prop.IsStored(object))
                    writeEncoded(utf8(prop.Name), *prop.Type, prop.Get(object));
        break;
    }
    case TSoapValue::Kind::Array: {
        const TDynArrayBase &array = *value.array();
        // Computed before the attributes, since typeQName may declare a namespace on this
        // element's start tag.
        const QString itemType = typeQName(*array.ArrayInfo().ItemType);
        xml_.writeAttribute(XMLSchemaInstanceNamespace(), QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
        // The count goes in brackets after the item type, for example xsd:int[3] for three int
        // items.
        xml_.writeAttribute(kSoapEncoding, QStringLiteral("arrayType"),
                            QStringLiteral("%1[%2]").arg(itemType).arg(array.Count()));
        for (int i = 0; i < array.Count(); ++i)
            writeEncoded(QStringLiteral("item"), *array.ArrayInfo().ItemType, array.Item(i));
        break;
    }
    case TSoapValue::Kind::Document:
        writeDocument(*value.document());
        break;
    }
    xml_.writeEndElement();
}

// A qualified type name for xsi:type; a registered type's namespace is declared
// on the element being written.
QString TSoapXmlWriter::typeQName(const TSoapTypeInfo &type)
{
    const TXSTypeRegistration *registered = types_.Find(type);
    if (!registered) {
        if (type.Kind == TSoapTypeKind::Scalar)
            return QStringLiteral("xsd:") + utf8(static_cast<const TScalarTypeInfo &>(type).XSName);
        // An unregistered non-scalar type has no schema name to give, so the call fails instead of
        // writing an untyped element.
        throw ESOAPWriteError(QStringLiteral("Tipo %1 não registrado").arg(utf8(type.Name)));
    }
    // Each call takes a fresh prefix, ns1 then ns2 and so on, even when the namespace was declared
    // earlier, so the prefix is always in scope on the element being written.
    const QString prefix = QStringLiteral("ns%1").arg(++prefixCounter_);
    xml_.writeNamespace(registered->Namespace, prefix);
    return prefix + QLatin1Char(':') + registered->XMLName();
}

QString TSoapXmlWriter::classNamespace(const TRemotable &object) const
{
    if (const TXSTypeRegistration *registered = types_.Find(object.ClassInfo()))
        return registered->Namespace;
    // An object of an unregistered class raises instead of being written with unqualified members.
    throw ESOAPWriteError(QStringLiteral("Classe %1 não registrada").arg(utf8(object.ClassInfo().Name)));
}

QString TSoapXmlWriter::xmlName(const TSoapTypeInfo &type) const
{
    // Registration takes precedence, then the schema name of a scalar, then the native type name.
    if (const TXSTypeRegistration *registered = types_.Find(type))
        return registered->XMLName();
    if (type.Kind == TSoapTypeKind::Scalar)
        return utf8(static_cast<const TScalarTypeInfo &>(type).XSName);
    return utf8(type.Name);
}
