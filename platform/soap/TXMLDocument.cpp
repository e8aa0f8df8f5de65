/*
 * Loads XML text into a shared TXMLDocument, reading all of it once to check that it is well
 * formed and to record the first element's namespace and name; the text is kept unchanged.
 */
#include "TXMLDocument.h"

#include "ESOAPError.h"

#include <QXmlStreamReader>

IXMLDocument TXMLDocument::LoadFromXML(const QString &xml)
{
    std::shared_ptr<TXMLDocument> document(new TXMLDocument);
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // An empty rootName_ means no element has been seen yet, so only the first start element
        // is recorded.
        if (reader.isStartElement() && document->rootName_.isEmpty()) {
            document->rootNamespace_ = reader.namespaceUri().toString();
            document->rootName_ = reader.name().toString();
        }
    }
    // Text with only a declaration or comments has no root and is refused even when the reader
    // reports no error.
    if (reader.hasError() || document->rootName_.isEmpty())
        throw ESOAPConvertError(QStringLiteral("Documento XML inválido: %1").arg(reader.errorString()));
    document->xml_ = xml;
    return document;
}
