/*
 * Reads the section names of a translation file as its list of languages, in order of first
 * appearance, and keeps the selected language's index within that list.
 */
#include "TcxLocalizer.h"

#include "Exception.h"

#include <QFile>
#include <QTextStream>

void TcxLocalizer::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(
            QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2").arg(path, file.errorString()));
    // An open that fails throws before this point and leaves the old list in place; a successful
    // one starts afresh.
    order_.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString section = line.mid(1, line.size() - 2);
            if (!order_.contains(section))
                order_ << section;
        }
    }
    // Loading selects the first language, or none (-1) when the file has no sections.
    language_ = order_.isEmpty() ? -1 : 0;
}

void TcxLocalizer::SetLanguage(int index)
{
    if (order_.isEmpty()) {
        language_ = -1;
        return;
    }
    // Out-of-range indexes are clamped: with three languages, -2 gives 0 and 9 gives 2.
    language_ = qBound(0, index, int(order_.size()) - 1);
}
