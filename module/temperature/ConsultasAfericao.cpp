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

// A query of ours with the gauging list put in at its CLASSIFICACAO line,
// narrowed to the key and company of the row `linha` (a lateral reference, so
// that the server answers it by index for each row). Its parameter
// `ultima_placa` stays, to be set to 0, and its plate segment is to be switched off.
QStringList ConsultaComClassificacao(const QString &recurso, const QString &linha)
{
    QStringList classificacao = ConsultaAfericoes();
    for (QString &l : classificacao)
        l.replace(QLatin1String(":codigo_empresa"), linha + QLatin1String(".CODIGO_EMPRESA"))
            .replace(QLatin1String(":id_equipamento_ctl_temperatura"), linha + QLatin1String(".ID_EQUIPAMENTO_CTL_TEMPERATURA"));
    QStringList sql;
    for (const QString &l : linesOfResource(QStringLiteral(":/temperature/") + recurso))
        if (l.trimmed() == QLatin1String("/* CLASSIFICACAO */"))
            sql << classificacao;
        else
            sql << l;
    return sql;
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

QStringList ConsultaHistorico()
{
    return ConsultaComClassificacao(QStringLiteral("HistoricoEquipamento.sql"), QStringLiteral("B"));
}

QStringList ConsultaVencimentos()
{
    return ConsultaComClassificacao(QStringLiteral("VencimentosAfericao.sql"), QStringLiteral("B"));
}
