/*
 * Checks xsd:decimal lexical form and keeps the checked text as the value.
 */
#include "TXSDecimal.h"

#include "ESOAPError.h"

#include <QRegularExpression>

void TXSDecimal::XSToNative(const QString &text)
{
    // Accepts, for example, "12", "-3." and ".5", and rejects "1e3" and an empty string.
    static const QRegularExpression lexical(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!lexical.match(trimmed).hasMatch())
        throw ESOAPConvertError(QStringLiteral("'%1' não é um valor decimal válido").arg(text));
    text_ = trimmed;
}
