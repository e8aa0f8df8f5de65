/*
 * Turns XML text into a tree of TSoapXmlNode and fills data objects and scalars from it. Parse
 * builds the tree, numbering each element in document order and keeping a shared copy of the
 * source text on every node. ReadObject walks a data class and its ancestors and hands each
 * member's node to that member's Read callback, which uses the SoapRead overloads here. Reading an
 * XML document member goes back to the source text, finds the element again by its number, and
 * copies it out together with the namespace declarations it relies on.
 */
#include "TSoapXmlReader.h"

#include "ESOAPError.h"
#include "SoapAttributes.h"
#include "TRemotableClassRegistry.h"
#include "TXMLDocument.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

[[noreturn]] void malformed(const TSoapXmlNode &node, const char *what)
{
    throw ESOAPConvertError(
        QStringLiteral("'%1' não é um valor %2 válido em %3").arg(node.Text, QLatin1String(what), node.Name));
}

// Parses the trimmed text as a 64-bit integer and then checks the target type's range. For
// unsignedByte, "255" is accepted, while "300" and "-1" are rejected.
template <class T>
T number(const TSoapXmlNode &node, const char *what)
{
    bool ok = false;
    const qlonglong value = node.Text.trimmed().toLongLong(&ok);
    if (!ok || value < qlonglong(std::numeric_limits<T>::min()) || value > qlonglong(std::numeric_limits<T>::max()))
        malformed(node, what);
    return T(value);
}

// Each start element gets the next value of started, root first, then children depth-first.
// seekElement counts start elements the same way, and SoapRead(IXMLDocument) depends on the two
// agreeing.
std::unique_ptr<TSoapXmlNode> readElement(QXmlStreamReader &xml, const std::shared_ptr<const QString> &source,
                                          int &started)
{
    auto node = std::make_unique<TSoapXmlNode>();
    node->Namespace = xml.namespaceUri().toString();
    node->Name = xml.name().toString();
    node->Nil = xml.attributes().value(XMLSchemaInstanceNamespace(), QStringLiteral("nil")) == QLatin1String("true");
    node->Source = source;
    node->Ordinal = started++;
    // Reads until this element's own end tag. Nested start tags recurse and consume their own end
    // tags, so only character data directly inside this element is added to Text.
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.hasError()) {
        if (xml.isStartElement())
            node->Children.push_back(readElement(xml, source, started));
        else if (xml.isCharacters())
            node->Text += xml.text();
    }
    return node;
}

// Deep copy that keeps Source and Ordinal, so a copied node can still be read as an XML document.
std::unique_ptr<TSoapXmlNode> copyOf(const TSoapXmlNode &node)
{
    auto copy = std::make_unique<TSoapXmlNode>();
    copy->Namespace = node.Namespace;
    copy->Name = node.Name;
    copy->Text = node.Text;
    copy->Nil = node.Nil;
    copy->Source = node.Source;
    copy->Ordinal = node.Ordinal;
    for (const auto &child : node.Children)
        copy->Children.push_back(copyOf(*child));
    return copy;
}

// Moves `xml` onto the start of the element that `ordinal` elements precede and
// returns the namespace declarations of the elements around it, outermost first.
QXmlStreamNamespaceDeclarations seekElement(QXmlStreamReader &xml, int ordinal)
{
    // Holds one entry per open ancestor, pushed at its start tag and popped at its end tag, so at
    // the target it holds exactly the declarations in scope from outside it.
    std::vector<QXmlStreamNamespaceDeclarations> open;
    int started = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (started++ == ordinal) {
                QXmlStreamNamespaceDeclarations around;
                for (const auto &declarations : open)
                    around += declarations;
                return around;
            }
            open.push_back(xml.namespaceDeclarations());
        } else if (xml.isEndElement()) {
            open.pop_back();
        }
    }
    // Reached when the text has fewer than ordinal + 1 start elements.
    throw ESOAPConvertError(QStringLiteral("Elemento %1 não encontrado no texto lido").arg(ordinal));
}

// The prefixes an element's subtree names: in element and attribute names, and
// as "prefix:" in attribute values and text, where a schema refers to its types
// (type="xs:string"); the empty prefix when an element has none.
QSet<QString> prefixesUsed(const QString &source, int ordinal)
{
    static const QRegularExpression qname(QStringLiteral("([A-Za-z_][\\w.-]*):"));
    const auto scan = [](QSet<QString> &prefixes, QStringView text) {
        for (auto it = qname.globalMatch(text); it.hasNext();)
            prefixes.insert(it.next().captured(1));
    };
    QXmlStreamReader xml(source);
    seekElement(xml, ordinal);
    QSet<QString> prefixes;
    // Starts on the element that seekElement found, at depth 1, and stops after its matching end
    // tag, so only that subtree is scanned.
    int depth = 0;
    do {
        if (xml.isStartElement()) {
            ++depth;
            // An unprefixed element adds the empty prefix, which lets a default namespace declared
            // on an ancestor be carried along.
            prefixes.insert(xml.prefix().toString());
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                prefixes.insert(attribute.prefix().toString());
                scan(prefixes, attribute.value());
            }
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isCharacters()) {
            scan(prefixes, xml.text());
        }
    } while (depth > 0 && !xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid);
    return prefixes;
}

// The children that hold one member: its element, or for an unbounded array its
// repeated item elements gathered under one node.
const TSoapXmlNode *memberNode(const TSoapXmlNode &element, const TRemotableClassInfo &cls, const TPropInfo &prop,
                               TSoapXmlNode &gathered)
{
    const QString name = QString::fromUtf8(prop.Name);
    // For an unbounded array, items are matched by the ArrayItemName in the member's registered
    // external name, or else by the member name. For example, member Items with ArrayItemName=item
    // and three <item> children fills gathered with three copies. Matching compares local names
    // only.
    if (prop.Flags & IS_UNBD) {
        const QString item = SoapAttributes::Value(RemClassRegistry().ExternalPropName(cls, name),
                                                   QStringLiteral("ArrayItemName"));
        const QString wanted = item.isEmpty() ? name : item;
        for (const auto &child : element.Children)
            if (child->Name == wanted)
                gathered.Children.push_back(copyOf(*child));
        // When there are no items this returns null, which leaves the member untouched rather than
        // emptied.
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
    const auto source = std::make_shared<const QString>(xml);
    QXmlStreamReader reader(*source);
    std::unique_ptr<TSoapXmlNode> root;
    int started = 0;
    while (!reader.atEnd() && !root) {
        reader.readNext();
        if (reader.isStartElement())
            root = readElement(reader, source, started);
    }
    // Only the first top-level element becomes the tree, but the rest of the text is still read so
    // that a syntax error after it is reported.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() || !root)
        throw ESOAPConvertError(QStringLiteral("Documento XML inválido: %1").arg(reader.errorString()));
    return root;
}

void ReadObject(const TSoapXmlNode &element, TRemotable &object)
{
    std::vector<const TRemotableClassInfo *> chain;
    // Ancestors are placed first, so base-class members are read before the subclass's own
    // members.
    for (const TRemotableClassInfo *c = &object.ClassInfo(); c; c = c->Parent)
        chain.insert(chain.begin(), c);
    for (const TRemotableClassInfo *cls : chain)
        for (const TPropInfo &prop : cls->Props) {
            TSoapXmlNode gathered;
            const TSoapXmlNode *node = memberNode(element, *cls, prop, gathered);
            // Absent or nil members, and members without a Read callback, keep whatever the object
            // already holds.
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
    // Accepts the INF, -INF and NaN spellings that SoapValueOf(double) writes. Any other text must
    // parse as a number with a decimal point, so "1.5e3" gives 1500 and "1,5" is rejected.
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
    // XML Schema booleans also allow 1 and 0; anything else, including "True", raises.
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
    // A decoding error anywhere rejects the whole text. Decoded bytes are appended after any items
    // that value already holds.
    const auto decoded = QByteArray::fromBase64Encoding(node.Text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        malformed(node, "base64Binary");
    for (char byte : *decoded)
        value.Append(quint8(byte));
}

void SoapRead(const TSoapXmlNode &node, IXMLDocument &value)
{
    if (!node.Source)
        throw ESOAPConvertError(QStringLiteral("O elemento %1 não veio de um texto lido").arg(node.Name));
    // The declarations the element inherits are repeated on it, for the prefixes
    // its subtree uses and does not declare itself.
    const QSet<QString> used = prefixesUsed(*node.Source, node.Ordinal);
    QXmlStreamReader xml(*node.Source);
    const QXmlStreamNamespaceDeclarations around = seekElement(xml, node.Ordinal);
    // Inner declarations of a prefix replace outer ones in inherited, while order keeps the
    // position where the prefix first appeared.
    QHash<QString, QString> inherited;
    QStringList order;
    for (const QXmlStreamNamespaceDeclaration &d : around) {
        const QString prefix = d.prefix().toString();
        if (!inherited.contains(prefix))
            order << prefix;
        inherited.insert(prefix, d.namespaceUri().toString());
    }
    // Declarations made on the element itself are dropped here, because copying its start tag
    // writes them again.
    for (const QXmlStreamNamespaceDeclaration &d : xml.namespaceDeclarations())
        inherited.remove(d.prefix().toString());

    QString text;
    QXmlStreamWriter out(&text);
    for (const QString &prefix : order) {
        // Only prefixes the subtree uses are declared again. For example, if an ancestor declares
        // xs and soap and a type attribute below uses xs:string, only xs is added.
        if (!inherited.contains(prefix) || !used.contains(prefix))
            continue;
        // These are written before the start tag is copied, so the declarations land on the copied
        // element.
        if (prefix.isEmpty())
            out.writeDefaultNamespace(inherited.value(prefix));
        else
            out.writeNamespace(inherited.value(prefix), prefix);
    }
    int depth = 0;
    // Copies tokens from the element's start tag through its matching end tag, using depth to know
    // where to stop.
    do {
        out.writeCurrentToken(xml);
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    } while (depth > 0 && !xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid);
    value = TXMLDocument::LoadFromXML(text);
}

int SoapReadEnum(const TSoapXmlNode &node, const TEnumTypeInfo &type)
{
    // The trimmed text must match exactly, including case. With Values {"red", "green"}, " green "
    // gives 1 and "Green" raises.
    const QByteArray text = node.Text.trimmed().toUtf8();
    for (std::size_t n = 0; n < type.Values.size(); ++n)
        if (text == type.Values[n])
            return int(n);
    throw ESOAPConvertError(QStringLiteral("'%1' não é um valor de %2").arg(node.Text, QString::fromUtf8(type.Name)));
}
