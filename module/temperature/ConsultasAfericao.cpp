#include "ConsultasAfericao.h"

#include <QFile>
#include <QString>
#include <stdexcept>

// The resource object sits in a static library: referencing its initializer keeps
// the linker from dropping it.
static void registerSqlResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(temperature);
        return true;
    }();
    (void)registered;
}

namespace {

QStringList linesOfResource(const QString &path)
{
    registerSqlResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("SQL resource missing: " + path.toStdString());
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace

QStringList ConsultaAfericoes()
{
    return linesOfResource(QStringLiteral(":/temperature/AfericaoTemperaturaVeicular.sql"));
}

QStringList ConsultaEmpresas()
{
    return linesOfResource(QStringLiteral(":/temperature/Empresa.sql"));
}

QStringList ConsultaParametros()
{
    return linesOfResource(QStringLiteral(":/temperature/Parametros.sql"));
}

QStringList InsereAfericao()
{
    return linesOfResource(QStringLiteral(":/temperature/InsereAfericao.sql"));
}

QStringList AlteraAfericao()
{
    return linesOfResource(QStringLiteral(":/temperature/AlteraAfericao.sql"));
}

QStringList ExcluiAfericao()
{
    return linesOfResource(QStringLiteral(":/temperature/ExcluiAfericao.sql"));
}
