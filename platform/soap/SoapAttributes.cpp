/*
 * Writes and reads attribute lists of the form [Key="value", Key2="value2"]. Format joins the
 * pairs in order, and Parse splits them back, raising ESOAPRegistryError on any deviation.
 */
#include "SoapAttributes.h"

#include "ESOAPError.h"

namespace SoapAttributes {

QString Format(const Pairs &pairs)
{
    if (pairs.isEmpty())
        return {};
    QStringList parts;
    for (const auto &[key, value] : pairs)
        parts << QStringLiteral("%1=\"%2\"").arg(key, value);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

namespace {

[[noreturn]] void malformed(const QString &text)
{
    throw ESOAPRegistryError(QStringLiteral("Lista de atributos inválida: %1").arg(text));
}

} // namespace

Pairs Parse(const QString &text)
{
    Pairs pairs;
    if (text.isEmpty())
        return pairs;
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        malformed(text);
    const QString body = text.mid(1, text.size() - 2);
    qsizetype pos = 0;
    while (pos < body.size()) {
        const qsizetype eq = body.indexOf(QLatin1Char('='), pos);
        // Each key must be followed at once by = and a quote; the value runs to the next quote, so
        // it cannot contain a quote itself.
        if (eq < 0 || eq + 1 >= body.size() || body.at(eq + 1) != QLatin1Char('"'))
            malformed(text);
        const QString key = body.mid(pos, eq - pos).trimmed();
        const qsizetype close = body.indexOf(QLatin1Char('"'), eq + 2);
        if (key.isEmpty() || close < 0)
            malformed(text);
        pairs.append({key, body.mid(eq + 2, close - eq - 2)});
        pos = close + 1;
        if (pos < body.size()) {
            // Pairs must be separated by exactly a comma and one space, the way Format writes
            // them.
            if (!body.mid(pos).startsWith(QLatin1String(", ")))
                malformed(text);
            pos += 2;
        }
    }
    return pairs;
}

QString Value(const QString &text, const QString &key)
{
    // The whole string is parsed, so a malformed list raises even when the key is present; the
    // first matching key wins.
    for (const auto &[k, v] : Parse(text))
        if (k == key)
            return v;
    return {};
}

} // namespace SoapAttributes
