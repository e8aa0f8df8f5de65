// A site of many docks on one database, in the shape sites run: K host
// processes at once, each with its own connection (the PG* environment:
// through PgBouncer's session pool in the site shape) and the module's data
// layer on it, the reading side where AFERICAO_LEITURA_CONNINFO names it. Each
// host reads company 1's whole "Todas" list (several batches) and records a
// gauging with the entry form's own statement, R times. Every list is checked:
// in key order, no row twice, and every gauging the host itself recorded
// before is in it (read your writes, wherever the later batches were served).
// Meanwhile the servers are sampled: their client connections and how many sit
// idle in a transaction.
//
//   site_load [--hosts K] [--rounds R] [--primary DIR] [--standby DIR]
//
// DIR: the socket folder of a server, sampled as its superuser
// ($ERP_DB_ADMIN, default postgres); --primary defaults to $ERP_DB_DIR. The
// rows it records carry the brand "SITE …" and are deleted at the end. Exit
// code 1 when a check failed.
#include "ConsultasAfericao.h"
#include "SessionRole.h"
#include "TDatabase.h"
#include "TDateTime.h"
#include "TQuery.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const QString kLista = QStringLiteral(
    "select id_equipamento_ctl_temperatura, marca_equipamento_frio from veran_fro.equipamento_ctl_temperatura "
    "where codigo_empresa = 1 order by id_equipamento_ctl_temperatura desc");

PGconn *conecta(const QByteArray &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string erro = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect (" + conninfo.toStdString() + "): " + erro);
    }
    return c;
}

// ------------------------------------------------------------------ one host

// Reads the list to its end; an empty text when it holds, else what is wrong.
QString confereLista(const std::vector<double> &minhas, int &linhas)
{
    TQuery lista;
    lista.DatabaseName = QStringLiteral("Data_Base");
    lista.SQL().SetText(kLista);
    lista.Open();
    std::vector<double> chaves;
    for (; !lista.Eof(); lista.Next())
        chaves.push_back(lista.Fields(0)->AsFloat());
    linhas = int(chaves.size());
    for (size_t i = 1; i < chaves.size(); ++i)
        if (chaves[i] >= chaves[i - 1])
            return QStringLiteral("fora de ordem ou repetida na linha %1").arg(i);
    for (double minha : minhas)
        if (!std::binary_search(chaves.rbegin(), chaves.rend(), minha))
            return QStringLiteral("a aferição %1, gravada antes, não está na lista").arg(minha);
    return QString();
}

double grava(TDatabase &banco, int host, int rodada)
{
    TQuery chave;
    chave.DatabaseName = QStringLiteral("Data_Base");
    chave.SQL().SetText(QStringLiteral("SELECT VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA.NEXTVAL SEQUENCIAL FROM DUAL"));
    chave.Open();
    const double id = chave.Fields(0)->AsFloat();
    chave.Close();

    TQuery insere;
    insere.DatabaseName = QStringLiteral("Data_Base");
    insere.SQL().Assign(InsereAfericao());
    auto valor = [&](const char *nome, const QVariant &v) {
        TParam &p = insere.ParamByName(QString::fromLatin1(nome));
        if (v.typeId() == QMetaType::QString)
            p.SetAsString(v.toString());
        else if (v.typeId() == QMetaType::QDateTime)
            p.SetAsDateTime(DateTimeUtil::fromQDateTime(v.toDateTime()));
        else
            p.SetAsFloat(v.toDouble());
    };
    const QDateTime agora = QDateTime::currentDateTime();
    valor("id_equipamento_ctl_temperatura", id);
    valor("codigo_empresa", 1);
    valor("codigo_equipamento", 1 + (host * 7 + rodada) % 20);
    valor("tipo_equipamento", 1);
    valor("data_conferencia", agora);
    valor("sequencial_transportadora", 1);
    valor("codigo_motorista", 1);
    valor("nome_motorista", QStringLiteral("MOTORISTA DO SITE"));
    valor("odometro_horimetro", 1000 + rodada);
    valor("marca_equipamento_frio", QStringLiteral("SITE %1 %2").arg(host).arg(rodada));
    valor("data_hora_finalizacao", agora);
    valor("temperatura_veiculo", -18.5);
    valor("temperatura_termometro", -18.0);
    valor("observacao", QStringLiteral("carga do site"));
    banco.StartTransaction();
    insere.ExecSQL();
    banco.Commit();
    return id;
}

int host(int numero, int rodadas)
{
    QByteArray conninfo = "application_name=site-" + QByteArray::number(numero);
    PGconn *conexao = conecta(conninfo);
    OpenSessionRole(conexao);
    PQclear(PQexec(conexao, "select veran.pkg_veran__set_empresa(1)"));
    TDatabase banco;
    banco.DatabaseName = QStringLiteral("Data_Base");
    banco.ReadingConnInfo = qEnvironmentVariable("AFERICAO_LEITURA_CONNINFO");
    banco.SetHandle(conexao);

    std::printf("pronto\n");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);

    std::vector<double> minhas;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer relogio;
        relogio.start();
        try {
            int linhas = 0;
            const QString falha = confereLista(minhas, linhas);
            std::printf("LISTA %d %d %lld %s\n", numero, linhas, relogio.restart(), qPrintable(falha));
            minhas.push_back(grava(banco, numero, r));
            std::printf("GRAVA %d %lld\n", numero, relogio.elapsed());
        } catch (const std::exception &e) {
            std::printf("ERRO %d %s\n", numero, e.what());
        }
        std::fflush(stdout);
        QCoreApplication::processEvents(); // the host's loop runs between two actions
    }
    banco.SetHandle(nullptr);
    PQfinish(conexao);
    return 0;
}

// ------------------------------------------------------------------ the run

// The client connections of a server, those idle in a transaction at that
// instant (between two round trips of one action) and those idle in one for
// longer than a second (waiting between events: what must never be), peaks kept.
struct Amostra {
    PGconn *conexao = nullptr;
    int pico = 0, picoOciosas = 0, picoParadas = 0;
    void toma()
    {
        if (!conexao)
            return;
        PGresult *r = PQexec(conexao, "select count(*), count(*) filter (where state like 'idle in transaction%'), "
                                      "count(*) filter (where state like 'idle in transaction%' "
                                      "and now() - state_change > interval '1 second') "
                                      "from pg_stat_activity where backend_type = 'client backend' "
                                      "and pid <> pg_backend_pid()");
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            pico = std::max(pico, atoi(PQgetvalue(r, 0, 0)));
            picoOciosas = std::max(picoOciosas, atoi(PQgetvalue(r, 0, 1)));
            picoParadas = std::max(picoParadas, atoi(PQgetvalue(r, 0, 2)));
        }
        PQclear(r);
    }
};

int roda(int hosts, int rodadas, const QString &primario, const QString &reserva)
{
    const QByteArray admin = qEnvironmentVariableIsEmpty("ERP_DB_ADMIN") ? QByteArray("postgres")
                                                                         : qgetenv("ERP_DB_ADMIN");
    const QByteArray banco = qEnvironmentVariableIsEmpty("PGDATABASE") ? QByteArray("erp") : qgetenv("PGDATABASE");
    auto naPasta = [&](const QString &pasta) {
        return conecta("host=" + pasta.toUtf8() + " port=5432 user=" + admin + " dbname=" + banco);
    };
    Amostra noPrimario{naPasta(primario)}, naReserva{reserva.isEmpty() ? nullptr : naPasta(reserva)};

    std::vector<std::unique_ptr<QProcess>> filhos;
    QEventLoop loop;
    int prontos = 0, terminados = 0, falhas = 0, listas = 0, gravacoes = 0;
    qint64 msListas = 0, msGravacoes = 0;
    for (int h = 0; h < hosts; ++h) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess *pp = p.get();
        QObject::connect(pp, &QProcess::readyReadStandardOutput, [&, pp] {
            while (pp->canReadLine()) {
                const QString linha = QString::fromUtf8(pp->readLine()).trimmed();
                const QStringList campos = linha.split(QLatin1Char(' '));
                if (linha == QLatin1String("pronto")) {
                    ++prontos;
                    loop.quit();
                } else if (campos[0] == QLatin1String("LISTA")) {
                    ++listas;
                    msListas += campos.value(3).toLongLong();
                    if (campos.size() > 4) {
                        ++falhas;
                        std::printf("  FALHA %s\n", qPrintable(linha));
                    }
                } else if (campos[0] == QLatin1String("GRAVA")) {
                    ++gravacoes;
                    msGravacoes += campos.value(2).toLongLong();
                } else {
                    ++falhas;
                    std::printf("  %s\n", qPrintable(linha));
                }
            }
        });
        QObject::connect(pp, &QProcess::finished, [&](int codigo, QProcess::ExitStatus estado) {
            if (codigo != 0 || estado != QProcess::NormalExit)
                ++falhas;
            ++terminados;
            loop.quit();
        });
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--filho"), QString::number(h), QStringLiteral("--rounds"), QString::number(rodadas)});
        filhos.push_back(std::move(p));
    }
    while (prontos + terminados < hosts)
        loop.exec();

    QTimer amostrador;
    QObject::connect(&amostrador, &QTimer::timeout, [&] {
        noPrimario.toma();
        naReserva.toma();
    });
    amostrador.start(50);
    noPrimario.toma(); // every host connected and ready
    naReserva.toma();
    QElapsedTimer relogio;
    relogio.start();
    for (auto &p : filhos)
        p->write("vai\n");
    while (terminados < hosts)
        loop.exec();
    const double segundos = relogio.elapsed() / 1000.0;
    amostrador.stop();

    if (listas != hosts * rodadas || gravacoes != hosts * rodadas)
        ++falhas;
    std::printf("K = %d, %d rounds: %.1f s, %d lists (%.1f/s, mean %.0f ms), %d recordings (%.1f/s, mean %.0f ms)\n",
                hosts, rodadas, segundos, listas, listas / segundos, listas ? double(msListas) / listas : 0.0,
                gravacoes, gravacoes / segundos, gravacoes ? double(msGravacoes) / gravacoes : 0.0);
    std::printf("  peak client connections: primary %d, standby %d; peak idle in transaction mid-action: primary %d, "
                "standby %d; for over 1 s: primary %d, standby %d; failed checks %d\n",
                noPrimario.pico, naReserva.pico, noPrimario.picoOciosas, naReserva.picoOciosas, noPrimario.picoParadas,
                naReserva.picoParadas, falhas);
    std::fflush(stdout);
    PQclear(PQexec(noPrimario.conexao, "delete from veran_fro.equipamento_ctl_temperatura "
                                       "where marca_equipamento_frio like 'SITE %'"));
    PQfinish(noPrimario.conexao);
    if (naReserva.conexao)
        PQfinish(naReserva.conexao);
    return falhas ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    const QCommandLineOption hostsOpt(QStringLiteral("hosts"), QStringLiteral("hosts at once"), QStringLiteral("K"),
                                      QStringLiteral("1"));
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("lists and recordings per host"),
                                       QStringLiteral("R"), QStringLiteral("5"));
    const QCommandLineOption primaryOpt(QStringLiteral("primary"), QStringLiteral("the primary's socket folder"),
                                        QStringLiteral("DIR"), qEnvironmentVariable("ERP_DB_DIR"));
    const QCommandLineOption standbyOpt(QStringLiteral("standby"), QStringLiteral("the standby's socket folder"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption childOpt(QStringLiteral("filho"), QStringLiteral("run as host N"), QStringLiteral("N"));
    cli.addOptions({hostsOpt, roundsOpt, primaryOpt, standbyOpt, childOpt});
    cli.addHelpOption();
    cli.process(app);
    try {
        if (cli.isSet(childOpt))
            return host(cli.value(childOpt).toInt(), cli.value(roundsOpt).toInt());
        return roda(cli.value(hostsOpt).toInt(), cli.value(roundsOpt).toInt(), cli.value(primaryOpt),
                    cli.value(standbyOpt));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "site_load: %s\n", e.what());
        return 1;
    }
}
