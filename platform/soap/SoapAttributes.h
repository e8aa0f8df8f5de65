#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Attribute strings of the registries: `[Key="value", Key2="value2"]`. The keys in
// use are ReturnName, Namespace and ArrayItemName.
namespace SoapAttributes {

using Pairs = QList<QPair<QString, QString>>;

QString Format(const Pairs &pairs);                     // empty list: empty string
Pairs Parse(const QString &text);                       // raises ESOAPRegistryError when malformed
QString Value(const QString &text, const QString &key); // empty when the key is absent

} // namespace SoapAttributes
