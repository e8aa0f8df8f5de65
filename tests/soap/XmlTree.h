#pragma once

// Parses written XML into a small tree so tests can check element names,
// namespaces, nil markers and text exactly, whatever prefixes the writer chose.

#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <memory>

struct XmlNode {
    QString ns;
    QString name;
    QString text;
    QXmlStreamAttributes attributes;
    QList<std::shared_ptr<XmlNode>> children;

    QStringList childNames() const
    {
        QStringList names;
        for (const auto &c : children)
            names << c->name;
        return names;
    }

    // The only child of that name; fails the test when there is none or several.
    const XmlNode &child(const QString &childName) const
    {
        const XmlNode *found = nullptr;
        int count = 0;
        for (const auto &c : children)
            if (c->name == childName) {
                found = c.get();
                ++count;
            }
        if (count != 1) {
            ADD_FAILURE() << count << " children named " << childName.toStdString() << " in " << name.toStdString();
            static const XmlNode none;
            return none;
        }
        return *found;
    }

    bool isNil() const
    {
        return attributes.value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"))
               == QLatin1String("true");
    }

    QString attribute(const QString &attrNs, const QString &attrName) const
    {
        return attributes.value(attrNs, attrName).toString();
    }
};

inline std::shared_ptr<XmlNode> ParseXml(const QString &xml)
{
    QXmlStreamReader reader(xml);
    QList<std::shared_ptr<XmlNode>> stack;
    std::shared_ptr<XmlNode> root;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto node = std::make_shared<XmlNode>();
            node->ns = reader.namespaceUri().toString();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            if (stack.isEmpty())
                root = node;
            else
                stack.last()->children.append(node);
            stack.append(node);
        } else if (reader.isCharacters() && !stack.isEmpty()) {
            stack.last()->text += reader.text().toString();
        } else if (reader.isEndElement()) {
            stack.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << xml.toStdString();
    return root ? root : std::make_shared<XmlNode>();
}

// The tree with every name resolved to its namespace and prefixes gone: two
// texts that mean the same XML give the same line.
inline QString Canonical(const XmlNode &node)
{
    QString line = QLatin1Char('{') + node.ns + QLatin1Char('}') + node.name;
    for (const QXmlStreamAttribute &a : node.attributes)
        line += QStringLiteral(" {%1}%2=\"%3\"")
                    .arg(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
    line += QStringLiteral(" [") + node.text + QLatin1Char(']');
    for (const auto &child : node.children)
        line += QLatin1Char('(') + Canonical(*child) + QLatin1Char(')');
    return line;
}

// Runs a writing step on a fresh stream and returns the text.
template <class Write>
QString WrittenXml(Write write)
{
    QString out;
    QXmlStreamWriter xml(&out);
    write(xml);
    return out;
}
