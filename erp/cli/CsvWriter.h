#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;

// RFC 4180 text: fields separated by commas, records ended by CRLF, a field
// quoted when it holds a comma, a quote or a line break (quotes doubled).
// Values are written for machines: numbers with a decimal point, dates and
// times in ISO 8601, nulls as empty fields.
class CsvWriter {
public:
    explicit CsvWriter(QIODevice *out) : out_(out) {}

    void WriteRecord(const QVariantList &values);
    void WriteRecord(const QStringList &texts);

    static QString Field(const QVariant &value);
    static QString Quoted(const QString &text);

private:
    QIODevice *out_;
};
