#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// RFC 4180 text: fields separated by commas, records ended by CRLF, a field
// quoted when it holds a comma, a quote or a line break (quotes doubled).
// Values are written for machines: numbers with a decimal point, dates and
// times in ISO 8601, nulls as empty fields. A text that a spreadsheet would
// take for a formula (=, +, -, @, tab or carriage return first) gets an
// apostrophe in front; numbers and dates are written as they are.
class CsvWriter {
public:
    // One record, in UTF-8, with its CRLF.
    static QByteArray Record(const QVariantList &values);
    static QByteArray Record(const QStringList &texts);

    static QString Field(const QVariant &value);
    static QString Text(const QString &text);
    static QString Quoted(const QString &text);
};
