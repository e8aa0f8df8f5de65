/*
 * Decides how each run of a text goes out: under a name hashed from the text and its parameter
 * types, parsed only when it is not noted as held, and after a drop of everything when the memory
 * is full or lost() marked it.
 */
#include "PgNamedStatements.h"

#include <QCryptographicHash>

QByteArray PgNamedStatements::nameOf(const QByteArray &text, const std::vector<Oid> &types)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(text);
    for (const Oid type : types) {
        // The zero byte keeps the numbers apart, so types 1,23 and 12,3 give different names.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(QByteArray::number(type));
    }
    return "afericao_" + hash.result().toHex(); // 49 characters, within the server's 63
}

PgNamedStatements::Use PgNamedStatements::use(const QByteArray &text, const std::vector<Oid> &types)
{
    Use use{nameOf(text, types)};
    if (!dropAll_ && held_.contains(use.name))
        return use;
    use.parse = true;
    use.dropAllFirst = dropAll_ || held_.size() >= kMost;
    if (use.dropAllFirst) {
        held_.clear();
        dropAll_ = false;
    }
    return use;
}

void PgNamedStatements::lost()
{
    held_.clear();
    dropAll_ = true;
}

void PgNamedStatements::forget()
{
    held_.clear();
    dropAll_ = false;
}
