/*
 * Builds the SQL texts of the gauging screens from Qt resource files and binds their parameters.
 * linesOfResource reads a resource as lines. listaComSegmentos loads the gauging list into a
 * scratch TQuery, switches both optional segments off and then switches the requested ones back
 * on. Each Aplica function binds values on a query that already holds the matching text, so the
 * text must be loaded first. The single-gauging text also gives its digest to the name of a server
 * routine, and the history and due-list queries splice that narrowed list into their own resources
 * at a marker line.
 */
#include "ConsultasAfericao.h"

#include "Rotinas.h"
#include "TQuery.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <stdexcept>

// The resource object sits in a static library: referencing its initializer keeps
// the linker from dropping it.
static void registerSqlResources()
{
    // The static local's initializer runs only on the first call, so Q_INIT_RESOURCE runs once
    // however many resources are read.
    static const bool registered = [] {
        Q_INIT_RESOURCE(temperature);
        return true;
    }();
    (void)registered;
}

namespace {

// The list's segments, written switched on in its resource.
const QString kSegmentoPlaca = QStringLiteral("F_PLACA");
const QString kSegmentoId = QStringLiteral("F_ID_EQUIPAMENTO_CTL_TEMPERATURA");

// Its parameters.
const QString kEmpresa = QStringLiteral("codigo_empresa");
const QString kUltimaPlaca = QStringLiteral("ultima_placa");
const QString kPlaca = QStringLiteral("PLACA");
const QString kChave = QStringLiteral("id_equipamento_ctl_temperatura");

QStringList linesOfResource(const QString &path)
{
    // Registration has to come before the QFile opens a ":/" path, or the resource is not found.
    registerSqlResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("SQL resource missing: " + path.toStdString());
    // The trailing newline is dropped before splitting so the list does not end with an empty
    // line: "A\nB\n" gives {"A", "B"}, not {"A", "B", ""}.
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The resource is written with every segment on, so both segments are switched off first and only
// those in `ligados` end up on; an empty list leaves both off.
QStringList listaComSegmentos(const QStringList &ligados)
{
    TQuery modelo;
    modelo.SQL().Assign(linesOfResource(QStringLiteral(":/temperature/AfericaoTemperaturaVeicular.sql")));
    AlternaFiltrosSQL(&modelo, {kSegmentoId, kSegmentoPlaca}, false);
    AlternaFiltrosSQL(&modelo, ligados, true);
    return modelo.SQL().Lines();
}

// A query of ours with the gauging list put in at its CLASSIFICACAO line,
// narrowed to the key and company of the row `linha` (a lateral reference, so
// that the server answers it by index for each row), its plate segment off.
// Its mode parameter stays, to be bound to "Todas".
QStringList ConsultaComClassificacao(const QString &recurso, const QString &linha)
{
    // The list with only its key segment on. Its company and key placeholders become column
    // references of the row alias: with linha "B", ":codigo_empresa" becomes "B.CODIGO_EMPRESA".
    // The mode parameter :ultima_placa is left as it is.
    QStringList classificacao = listaComSegmentos({kSegmentoId});
    for (QString &l : classificacao)
        l.replace(QLatin1Char(':') + kEmpresa, linha + QLatin1String(".CODIGO_EMPRESA"))
            .replace(QLatin1Char(':') + kChave, linha + QLatin1String(".ID_EQUIPAMENTO_CTL_TEMPERATURA"));
    QStringList sql;
    // The marker is compared after trimming, so its indentation does not matter. Each marker line
    // is replaced by the whole list, and a resource without the marker comes back unchanged.
    for (const QString &l : linesOfResource(QStringLiteral(":/temperature/") + recurso))
        if (l.trimmed() == QLatin1String("/* CLASSIFICACAO */"))
            sql << classificacao;
        else
            sql << l;
    return sql;
}

// The mode parameter takes the enumerator's integer: Todas binds 0.0 and UltimaPorPlaca binds 1.0.
double valorDoModo(ModoAfericoes modo) { return double(static_cast<int>(modo)); }

} // namespace

QStringList ConsultaAfericoes() { return listaComSegmentos({}); }

void AplicaPesquisa(TQuery &lista, const PesquisaAfericoes &pesquisa)
{
    // The query may still hold the plate segment switched on by an earlier search, so both
    // segments go off before the plate one is switched back on for a non-empty plate.
    AlternaFiltrosSQL(&lista, {kSegmentoId, kSegmentoPlaca}, false);
    if (!pesquisa.placa.isEmpty()) {
        AlternaFiltrosSQL(&lista, {kSegmentoPlaca}, true);
        lista.ParamByName(kPlaca).SetAsString(pesquisa.placa);
    }
    lista.ParamByName(kEmpresa).SetAsFloat(pesquisa.empresa);
    lista.ParamByName(kUltimaPlaca).SetAsFloat(valorDoModo(pesquisa.modo));
}

// This is the text whose digest names the routine, so any change to the resource or to the
// segments switched here gives a new routine name.
QStringList ConsultaUmaAfericao() { return listaComSegmentos({kSegmentoId}); }

void AplicaUmaAfericao(TQuery &consulta, double empresa, ModoAfericoes modo, double chave)
{
    consulta.ParamByName(kEmpresa).SetAsFloat(empresa);
    consulta.ParamByName(kUltimaPlaca).SetAsFloat(valorDoModo(modo));
    consulta.ParamByName(kChave).SetAsFloat(chave);
}

QString RotinaUmaAfericao()
{
    // Computed once per process: the lines are joined with '\n', hashed with SHA-256, and the
    // first 12 hex digits are appended to the schema-qualified prefix.
    static const QString nome = [] {
        const QByteArray texto = ConsultaUmaAfericao().join(QLatin1Char('\n')).toUtf8();
        const QByteArray digest = QCryptographicHash::hash(texto, QCryptographicHash::Sha256).toHex().left(12);
        return QStringLiteral("veran_fro.afericao_lida_") + QString::fromLatin1(digest);
    }();
    return nome;
}

// The three numeric argument types match the three parameters that ParametrosUmaAfericao lists.
QString AssinaturaUmaAfericao() { return RotinaUmaAfericao() + QStringLiteral("(numeric,numeric,numeric)"); }

QStringList ParametrosUmaAfericao() { return {kEmpresa, kUltimaPlaca, kChave}; }

QStringList ChamadaUmaAfericao()
{
    QStringList argumentos;
    // The arguments come out as ":codigo_empresa, :ultima_placa, :id_equipamento_ctl_temperatura",
    // so AplicaUmaAfericao binds the call exactly as it binds the narrowed text.
    for (const QString &p : ParametrosUmaAfericao())
        argumentos << QLatin1Char(':') + p;
    // In the list's own order, so that it is read as the text is (by its key).
    return {QStringLiteral("SELECT * FROM %1(%2)").arg(RotinaUmaAfericao(), argumentos.join(QStringLiteral(", "))),
            QStringLiteral(" ORDER BY ID_EQUIPAMENTO_CTL_TEMPERATURA DESC")};
}

QStringList ConsultaRotinaInstalada()
{
    return {QStringLiteral("SELECT CASE WHEN to_regprocedure(:rotina) IS NULL THEN 0 ELSE 1 END INSTALADA FROM DUAL")};
}

void AplicaRotinaInstalada(TQuery &consulta)
{
    // Bound to the full signature, so a routine with the same name but other argument types reads
    // as not installed (INSTALADA 0).
    consulta.ParamByName(QStringLiteral("rotina")).SetAsString(AssinaturaUmaAfericao());
}

QStringList ConsultaEmpresas() { return linesOfResource(QStringLiteral(":/temperature/Empresa.sql")); }

QStringList ConsultaParametros() { return linesOfResource(QStringLiteral(":/temperature/Parametros.sql")); }

void AplicaParametros(TQuery &parametros, double empresa)
{
    parametros.ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(empresa);
}

QStringList InsereAfericao() { return linesOfResource(QStringLiteral(":/temperature/InsereAfericao.sql")); }

QStringList AlteraAfericao() { return linesOfResource(QStringLiteral(":/temperature/AlteraAfericao.sql")); }

QStringList ExcluiAfericao() { return linesOfResource(QStringLiteral(":/temperature/ExcluiAfericao.sql")); }

std::unique_ptr<TQuery> AbreHistorico(double equipamento, TDateTime de, TDateTime ateExclusivo)
{
    // The gauging list is spliced in under alias B. The mode is bound to Todas so that every
    // gauging of a row is classified, not only the last one per plate. `ateExclusivo` is used as
    // given, as the end of the period.
    auto q = ConsultaTemporaria(
        ConsultaComClassificacao(QStringLiteral("HistoricoEquipamento.sql"), QStringLiteral("B")));
    q->ParamByName(kUltimaPlaca).SetAsFloat(valorDoModo(ModoAfericoes::Todas));
    q->ParamByName(QStringLiteral("equipamento")).SetAsFloat(equipamento);
    q->ParamByName(QStringLiteral("de")).SetAsDateTime(de);
    q->ParamByName(QStringLiteral("ate")).SetAsDateTime(ateExclusivo);
    q->Open();
    return q;
}

std::unique_ptr<TQuery> AbreVencimentos(double empresa)
{
    // The same spliced classification as the history, narrowed per row of alias B, with only the
    // company bound.
    auto q = ConsultaTemporaria(
        ConsultaComClassificacao(QStringLiteral("VencimentosAfericao.sql"), QStringLiteral("B")));
    q->ParamByName(kUltimaPlaca).SetAsFloat(valorDoModo(ModoAfericoes::Todas));
    q->ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
    q->Open();
    return q;
}
