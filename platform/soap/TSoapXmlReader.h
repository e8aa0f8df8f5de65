#pragma once

#include "TRemotable.h"
#include "TXSDateTime.h"
#include "TXSDecimal.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>
#include <vector>

// Reads a data object back from the XML the writer produces (a response's result
// content): each member is looked up among the element's children by name, in any
// namespace; the items of an unbounded array are the repeated children named by its
// item name, each read whole. A member without an element is left as it is, so an
// optional one keeps its presence flag false; a nil element counts as absent too.
// An XML document member (a schema reference) becomes a document of its own: the
// element copied token for token from the text read, with the namespace
// declarations of the elements around it that it relies on. Unknown elements are
// skipped. Enough for results; no envelope, no multi-reference, no xsi:type.
struct TSoapXmlNode {
    QString Namespace;
    QString Name;
    QString Text; // character data directly inside the element
    bool Nil = false;
    std::vector<std::unique_ptr<TSoapXmlNode>> Children;
    // The text the element was read from and how many elements start before it
    // there: enough to copy it whole into a document.
    std::shared_ptr<const QString> Source;
    int Ordinal = -1;
};

namespace TSoapXmlReader {

// The document's root element; raises ESOAPConvertError when the text is not well-formed.
std::unique_ptr<TSoapXmlNode> Parse(const QString &xml);

// Fills `object` from `element`'s children, the inherited members first.
void ReadObject(const TSoapXmlNode &element, TRemotable &object);

// Parse + ReadObject into a new object of class T.
template <std::derived_from<TRemotable> T>
std::unique_ptr<T> Read(const QString &xml)
{
    auto object = std::make_unique<T>();
    ReadObject(*Parse(xml), *object);
    return object;
}

} // namespace TSoapXmlReader

// Lexical forms back to values, one overload per member type; the generated member
// readers call them. A malformed value raises ESOAPConvertError.
void SoapRead(const TSoapXmlNode &node, QString &value);
void SoapRead(const TSoapXmlNode &node, int &value);
void SoapRead(const TSoapXmlNode &node, qint64 &value);
void SoapRead(const TSoapXmlNode &node, qint16 &value);
void SoapRead(const TSoapXmlNode &node, quint8 &value);
void SoapRead(const TSoapXmlNode &node, double &value);
void SoapRead(const TSoapXmlNode &node, bool &value);
void SoapRead(const TSoapXmlNode &node, QVariant &value); // as text
void SoapRead(const TSoapXmlNode &node, std::unique_ptr<TXSDecimal> &value);
void SoapRead(const TSoapXmlNode &node, std::unique_ptr<TXSDateTime> &value);
void SoapRead(const TSoapXmlNode &node, TValueArray<quint8> &value);   // base64 text
void SoapRead(const TSoapXmlNode &node, IXMLDocument &value);          // the element as a document
int SoapReadEnum(const TSoapXmlNode &node, const TEnumTypeInfo &type); // the ordinal

template <std::derived_from<TRemotable> T>
void SoapRead(const TSoapXmlNode &node, std::unique_ptr<T> &value)
{
    value = std::make_unique<T>();
    TSoapXmlReader::ReadObject(node, *value);
}

// Array items are the element's child elements, whatever their name.
template <class T>
void SoapRead(const TSoapXmlNode &node, TObjectArray<T> &array)
{
    for (const auto &child : node.Children) {
        std::unique_ptr<T> item;
        if (!child->Nil)
            SoapRead(*child, item);
        array.Append(std::move(item));
    }
}

template <class T>
void SoapRead(const TSoapXmlNode &node, TValueArray<T> &array)
{
    for (const auto &child : node.Children) {
        T item{};
        SoapRead(*child, item);
        array.Append(std::move(item));
    }
}

template <class E>
void SoapReadEnumArray(const TSoapXmlNode &node, TValueArray<E> &array, const TEnumTypeInfo &type)
{
    for (const auto &child : node.Children)
        array.Append(E(SoapReadEnum(*child, type)));
}
