#include "TSoapXmlReader.h"

#include "ESOAPError.h"
#include "SoapAttributes.h"
#include "TRemotableClassRegistry.h"

#include <QXmlStreamReader>

#include <limits>

namespace {

[[noreturn]] void malformed(const TSoapXmlNode &node, const char *what)
{
    throw ESOAPConvertError(
        QStringLiteral("'%1' não é um valor %2 válido em %3").arg(node.Text, QLatin1String(what), node.Name));
}

template <class T>
T number(const TSoapXmlNode &node, const char *what)
{
    bool ok = false;
    const qlonglong value = node.Text.trimmed().toLongLong(&ok);
    if (!ok || value < qlonglong(std::numeric_limits<T>::min()) || value > qlonglong(std::numeric_limits<T>::max()))
        malformed(node, what);
    return T(value);
}

std::unique_ptr<TSoapXmlNode> readElement(QXmlStreamReader &xml)
{
    auto node = std::make_unique<TSoapXmlNode>();
    node->Namespace = xml.namespaceUri().toString();
    node->Name = xml.name().toString();
    node->Nil = xml.attributes().value(XMLSchemaInstanceNamespace(), QStringLiteral("nil")) == QLatin1String("true");
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.hasError()) {
        if (xml.isStartElement())
            node->Children.push_back(readElement(xml));
        else if (xml.isCharacters())
            node->Text += xml.text();
    }
    return node;
}

// The children that hold one member: its element, or for an unbounded array its
// repeated item elements gathered under one node.
const TSoapXmlNode *memberNode(const TSoapXmlNode &element, const TRemotableClassInfo &cls, const TPropInfo &prop,
                               TSoapXmlNode &gathered)
{
    const QString name = QString::fromUtf8(prop.Name);
    if (prop.Flags & IS_UNBD) {
        const QString item = SoapAttributes::Value(RemClassRegistry().ExternalPropName(cls, name),
                                                   QStringLiteral("ArrayItemName"));
        const QString wanted = item.isEmpty() ? name : item;
        for (const auto &child : element.Children)
            if (child->Name == wanted)
                gathered.Children.push_back(std::make_unique<TSoapXmlNode>(TSoapXmlNode{
                    child->Namespace, child->Name, child->Text, child->Nil, {}}));
        return gathered.Children.empty() ? nullptr : &gathered;
    }
    for (const auto &child : element.Children)
        if (child->Name == name)
            return child.get();
    return nullptr;
}

} // namespace

namespace TSoapXmlReader {

std::unique_ptr<TSoapXmlNode> Parse(const QString &xml)
{
    QXmlStreamReader reader(xml);
    std::unique_ptr<TSoapXmlNode> root;
    while (!reader.atEnd() && !root) {
        reader.readNext();
        if (reader.isStartElement())
            root = readElement(reader);
    }
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() || !root)
        throw ESOAPConvertError(QStringLiteral("Documento XML inválido: %1").arg(reader.errorString()));
    return root;
}

void ReadObject(const TSoapXmlNode &element, TRemotable &object)
{
    std::vector<const TRemotableClassInfo *> chain;
    for (const TRemotableClassInfo *c = &object.ClassInfo(); c; c = c->Parent)
        chain.insert(chain.begin(), c);
    for (const TRemotableClassInfo *cls : chain)
        for (const TPropInfo &prop : cls->Props) {
            TSoapXmlNode gathered;
            const TSoapXmlNode *node = memberNode(element, *cls, prop, gathered);
            if (node && !node->Nil && prop.Read)
                prop.Read(object, *node);
        }
}

} // namespace TSoapXmlReader

void SoapRead(const TSoapXmlNode &node, QString &value) { value = node.Text; }
void SoapRead(const TSoapXmlNode &node, int &value) { value = number<int>(node, "int"); }
void SoapRead(const TSoapXmlNode &node, qint64 &value) { value = number<qint64>(node, "long"); }
void SoapRead(const TSoapXmlNode &node, qint16 &value) { value = number<qint16>(node, "short"); }
void SoapRead(const TSoapXmlNode &node, quint8 &value) { value = number<quint8>(node, "unsignedByte"); }

void SoapRead(const TSoapXmlNode &node, double &value)
{
    const QString text = node.Text.trimmed();
    if (text == QLatin1String("INF"))
        value = std::numeric_limits<double>::infinity();
    else if (text == QLatin1String("-INF"))
        value = -std::numeric_limits<double>::infinity();
    else if (text == QLatin1String("NaN"))
        value = std::numeric_limits<double>::quiet_NaN();
    else {
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok)
            malformed(node, "double");
    }
}

void SoapRead(const TSoapXmlNode &node, bool &value)
{
    const QString text = node.Text.trimmed();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        value = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        value = false;
    else
        malformed(node, "boolean");
}

void SoapRead(const TSoapXmlNode &node, QVariant &value) { value = node.Text; }

void SoapRead(const TSoapXmlNode &node, std::unique_ptr<TXSDecimal> &value)
{
    value = std::make_unique<TXSDecimal>(node.Text);
}

void SoapRead(const TSoapXmlNode &node, std::unique_ptr<TXSDateTime> &value)
{
    value = std::make_unique<TXSDateTime>();
    value->XSToNative(node.Text);
}

void SoapRead(const TSoapXmlNode &node, TValueArray<quint8> &value)
{
    const auto decoded = QByteArray::fromBase64Encoding(node.Text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        malformed(node, "base64Binary");
    for (char byte : *decoded)
        value.Append(quint8(byte));
}

int SoapReadEnum(const TSoapXmlNode &node, const TEnumTypeInfo &type)
{
    const QByteArray text = node.Text.trimmed().toUtf8();
    for (std::size_t n = 0; n < type.Values.size(); ++n)
        if (text == type.Values[n])
            return int(n);
    throw ESOAPConvertError(QStringLiteral("'%1' não é um valor de %2").arg(node.Text, QString::fromUtf8(type.Name)));
}
