#include "TcxLocalizer.h"

#include "Exception.h"

#include <QFile>
#include <QTextStream>

void TcxLocalizer::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
                            .arg(path, file.errorString()));
    order_.clear();
    sections_.clear();
    QTextStream in(&file);
    QString current;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            if (!order_.contains(current))
                order_ << current;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !current.isEmpty())
            sections_[current][line.left(eq).trimmed()] = line.mid(eq + 1);
    }
    language_ = order_.isEmpty() ? -1 : 0;
}

void TcxLocalizer::SetLanguage(int index)
{
    if (order_.isEmpty()) {
        language_ = -1;
        return;
    }
    language_ = qBound(0, index, int(order_.size()) - 1);
}

QString TcxLocalizer::Translate(const QString &key, const QString &builtIn) const
{
    if (!Active || language_ < 0)
        return builtIn;
    return sections_.value(order_[language_]).value(key, builtIn);
}
