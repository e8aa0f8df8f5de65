#pragma once

#include "SoapTypes.h"

#include <QString>

// A well-formed XML document, shared by counted reference (IXMLDocument). Data
// objects hold it that way and release their reference when freed.
class TXMLDocument {
public:
    // Raises ESOAPConvertError when the text is not well-formed.
    static IXMLDocument LoadFromXML(const QString &xml);

    const QString &XML() const { return xml_; }
    const QString &RootNamespace() const { return rootNamespace_; }
    const QString &RootName() const { return rootName_; }

private:
    TXMLDocument() = default;

    QString xml_;
    QString rootNamespace_;
    QString rootName_;
};
