// A day at the dock with many workstations: K host processes at once on one
// database, each opening the gauging screen and recording M gaugings through
// the entry form (PlanoDeCarga), some of them changing or deleting the same
// gaugings. Afterwards the database is checked against what every host was
// told: each save that reported success is there exactly as typed, keys never
// collide, a save that lost its race says so and nothing of it was committed,
// and no host saw a message its user did not cause. Then a bare libpq twin
// sends the same statements and commits from K processes.
//
//   screen_load [--hosts K] [--gaugings M] [--shared S] [--fault stop|terminate [--pgdata DIR]] [--log FILE] [--wire]
//   screen_load --recheck FILE [--gaugings M] [--shared S] [--fault MODE]
//
// Runs K = 1 and K = hosts (default 8), screen and twin, each on a fresh copy
// of the demo database ("afericao_carga"); the connection comes from the PG*
// environment (eval "$(scripts/erp-db env)"), the superuser that makes the
// database from ERP_DB_ADMIN (default postgres). What it reports beside the
// twin's: saves per second, and with --wire the round trips and server time
// per save. Exit code 1 when a check failed.
//
// --fault: the screen alone at K = hosts, the server cut once a third of the
// saves are reported (FalhaNoServidor), the same checks after it.
//
// --wire: each run's round trips and server time per save (ViagensNaCarga).
#include "BaseDeCarga.h"
#include "FalhaNoServidor.h"
#include "GemeoNaCarga.h"
#include "HostNaCarga.h"
#include "PlanoDeCarga.h"
#include "ViagensNaCarga.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Rodada {
    QStringList relatos;
    double segundos = 0;
    int desfechos[4] = {}, puladas = 0, reconexoes = 0, falhasDeProcesso = 0;
    QString falha; // what was done to the server, if anything
    QStringList problemas;
    ViagensNaCarga::Medida viagens;
};

struct Falha {
    QString modo, pgdata;
    int parado = 2000;
};

// With a fault, each save's answer is what it showed up to this many ms after
// its handler returned: a message posted by the cut comes a little later.
constexpr int kAssentaNaFalha = 50;
constexpr int kSemNoticia = 180000; // ms without a line from any host: they are stuck

// K children of this program at once, released together once all are ready.
// With a fault, the server is cut once a third of the saves are reported.
Rodada roda(const QString &lado, int hosts, int gravacoes, int comuns, const Falha &falha, ViagensNaCarga *viagens)
{
    std::vector<std::unique_ptr<QProcess>> filhos;
    QEventLoop loop;
    Rodada r;
    int prontos = 0, terminados = 0, salvasVistas = 0;
    const int alvoDaFalha = falha.modo.isEmpty() ? -1 : qMax(1, hosts * gravacoes / 3);
    QTimer semNoticia;
    semNoticia.setSingleShot(true);
    semNoticia.setInterval(kSemNoticia);
    QObject::connect(&semNoticia, &QTimer::timeout, [&] {
        r.problemas << QStringLiteral("no host said anything for %1 s: the %2 left are stopped")
                           .arg(kSemNoticia / 1000)
                           .arg(hosts - terminados);
        for (auto &p : filhos)
            p->kill();
    });
    QHash<QProcess *, QByteArray> resto;
    for (int h = 0; h < hosts; ++h) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess *pp = p.get();
        QObject::connect(pp, &QProcess::readyReadStandardOutput, [&, pp] {
            resto[pp] += pp->readAllStandardOutput();
            int fim;
            while ((fim = resto[pp].indexOf('\n')) >= 0) {
                const QString linha = QString::fromUtf8(resto[pp].left(fim));
                resto[pp].remove(0, fim + 1);
                if (linha == QLatin1String("pronto")) {
                    ++prontos;
                    loop.quit();
                } else {
                    r.relatos << linha;
                    if (linha.startsWith(QLatin1String("SALVA ")) && ++salvasVistas == alvoDaFalha)
                        loop.quit();
                }
                semNoticia.start();
            }
        });
        QObject::connect(pp, &QProcess::finished, [&, pp](int codigo, QProcess::ExitStatus estado) {
            if (codigo != 0 || estado != QProcess::NormalExit)
                ++r.falhasDeProcesso;
            ++terminados;
            loop.quit();
        });
        if (viagens)
            p->setProcessEnvironment(viagens->Ambiente(BaseDeCarga::kNome));
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--filho"), lado, QStringLiteral("--host"), QString::number(h),
                  QStringLiteral("--gaugings"), QString::number(gravacoes), QStringLiteral("--shared"),
                  QString::number(comuns), QStringLiteral("--settle"),
                  QString::number(falha.modo.isEmpty() ? 0 : kAssentaNaFalha)});
        filhos.push_back(std::move(p));
    }
    while (prontos + terminados < hosts)
        loop.exec(); // every host ready (or gone)
    if (viagens)
        viagens->Comeca();
    QElapsedTimer relogio;
    relogio.start();
    for (auto &p : filhos) {
        p->write("vai\n");
        p->closeWriteChannel();
    }
    semNoticia.start();
    while (terminados < hosts) {
        loop.exec();
        if (salvasVistas >= alvoDaFalha && alvoDaFalha > 0 && r.falha.isEmpty()) {
            try {
                r.falha = FalhaNoServidor::Provoca(falha.modo, falha.pgdata, falha.parado);
            } catch (const std::exception &e) {
                r.falha = QStringLiteral("(not done)");
                r.problemas << QString::fromUtf8(e.what());
            }
            semNoticia.start();
        }
    }
    r.segundos = relogio.nsecsElapsed() / 1e9;
    for (const QString &l : r.relatos) {
        const QStringList p = l.split(QLatin1Char(' '));
        if (p.value(0) == QLatin1String("SALVA"))
            ++r.desfechos[int(PlanoDeCarga::DesfechoDe(p.value(5)))];
        if (p.value(0) == QLatin1String("PULA"))
            ++r.puladas;
        if (p.value(0) == QLatin1String("RECONECTA"))
            ++r.reconexoes;
    }
    if (viagens)
        r.viagens = viagens->PorSalva(r.desfechos[int(PlanoDeCarga::Desfecho::Salva)]);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    // A child: one host, screen or twin.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--filho") == 0) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            QApplication::setQuitOnLastWindowClosed(false);
            QCommandLineParser cli;
            cli.addOptions({{QStringLiteral("filho"), QString(), QStringLiteral("L")},
                            {QStringLiteral("host"), QString(), QStringLiteral("H")},
                            {QStringLiteral("gaugings"), QString(), QStringLiteral("M")},
                            {QStringLiteral("shared"), QString(), QStringLiteral("S")},
                            {QStringLiteral("settle"), QString(), QStringLiteral("MS")}});
            cli.process(app);
            const int host = cli.value(QStringLiteral("host")).toInt();
            const int m = cli.value(QStringLiteral("gaugings")).toInt();
            const int s = cli.value(QStringLiteral("shared")).toInt();
            const QByteArray conninfo = BaseDeCarga::Conninfo(host);
            if (cli.value(QStringLiteral("filho")) == QLatin1String("tela"))
                return HostNaCarga(host, m, s, cli.value(QStringLiteral("settle")).toInt(), conninfo.constData());
            return GemeoNaCarga(host, m, s, conninfo.constData());
        }

    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    const QCommandLineOption hosts(QStringLiteral("hosts"), QStringLiteral("Hosts at once."), QStringLiteral("K"),
                                   QStringLiteral("8"));
    const QCommandLineOption gravacoes(QStringLiteral("gaugings"), QStringLiteral("Gaugings each host records."),
                                       QStringLiteral("M"), QStringLiteral("40"));
    const QCommandLineOption comuns(QStringLiteral("shared"), QStringLiteral("Shared pieces of equipment."),
                                    QStringLiteral("S"), QStringLiteral("3"));
    const QCommandLineOption modoDaFalha(QStringLiteral("fault"),
                                         QStringLiteral("Cut the server mid-run: stop or terminate."),
                                         QStringLiteral("MODE"));
    const QCommandLineOption pgdata(QStringLiteral("pgdata"),
                                    QStringLiteral("The cluster's data folder (--fault stop)."), QStringLiteral("DIR"),
                                    qEnvironmentVariable("PGHOST") + QStringLiteral("/data"));
    const QCommandLineOption registro(QStringLiteral("log"),
                                      QStringLiteral("Write every host's lines of each run to FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption reconfere(
        QStringLiteral("recheck"),
        QStringLiteral("Check the screen's last run in FILE (--log) against the database as it is now."),
        QStringLiteral("FILE"));
    const QCommandLineOption fio(QStringLiteral("wire"),
                                 QStringLiteral("Count each run's round trips and server time per save."));
    cli.addOptions({hosts, gravacoes, comuns, modoDaFalha, pgdata, registro, reconfere, fio});
    cli.process(app);
    const int k = qMax(1, cli.value(hosts).toInt()), m = qMax(1, cli.value(gravacoes).toInt()),
              s = qMax(1, cli.value(comuns).toInt());
    Falha falha;
    if (cli.isSet(modoDaFalha)) {
        falha.modo = cli.value(modoDaFalha);
        falha.pgdata = QFileInfo(cli.value(pgdata)).absoluteFilePath();
        if (!FalhaNoServidor::Conhecida(falha.modo)) {
            std::fprintf(stderr, "screen_load: --fault stop ou --fault terminate\n");
            return 2;
        }
    }

    if (cli.isSet(reconfere)) {
        QFile f(cli.value(reconfere));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "screen_load: %s não pôde ser lido\n", qPrintable(cli.value(reconfere)));
            return 2;
        }
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int inicio = int(linhas.lastIndexOf(QRegularExpression(QStringLiteral("^# K=\\d+ tela$"))));
        const int kk = linhas.value(inicio).section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0).toInt();
        const BaseDeCarga::Conferencia c = BaseDeCarga::Confere(linhas.mid(inicio + 1), kk, m, s,
                                                                falha.modo.isEmpty() ? false : true);
        std::printf("%s\n", c.Resumo().toUtf8().constData());
        for (const QString &x : c.Falhas)
            std::printf("    FAIL %s\n", x.toUtf8().constData());
        return c.Falhas.isEmpty() ? 0 : 1;
    }

    bool falhou = false;
    QList<int> ks{1};
    if (k > 1)
        ks << k;
    if (!falha.modo.isEmpty())
        ks = {k};
    std::printf("%-3s %-6s %8s %7s %6s %6s %7s %7s %8s %9s\n", "K", "side", "records", "saves", "lost", "failed",
                "unknown", "skipped", "wall_s", "saves/s");
    QHash<int, double> tela, gemeo;
    try {
        std::unique_ptr<ViagensNaCarga> viagens;
        if (cli.isSet(fio))
            viagens = std::make_unique<ViagensNaCarga>();
        for (const int kk : ks) {
            QStringList lados{QStringLiteral("tela")};
            if (falha.modo.isEmpty())
                lados << QStringLiteral("gemeo");
            for (const QString &lado : lados) {
                BaseDeCarga::Prepara(s);
                const Rodada r = roda(lado, kk, m, s, falha, viagens.get());
                if (cli.isSet(registro)) {
                    QFile f(cli.value(registro));
                    if (f.open(QIODevice::Append | QIODevice::Text))
                        f.write(QStringLiteral("# K=%1 %2\n%3\n")
                                    .arg(kk)
                                    .arg(lado, r.relatos.join(QLatin1Char('\n')))
                                    .toUtf8());
                }
                const int salvas = r.desfechos[int(PlanoDeCarga::Desfecho::Salva)];
                const double porSegundo = salvas / r.segundos;
                (lado == QLatin1String("tela") ? tela : gemeo)[kk] = porSegundo;
                std::printf("%-3d %-6s %8d %7d %6d %6d %7d %7d %8.2f %9.1f\n", kk,
                            lado == QLatin1String("tela") ? "screen" : "twin", kk * m, salvas,
                            r.desfechos[int(PlanoDeCarga::Desfecho::Perdeu)],
                            r.desfechos[int(PlanoDeCarga::Desfecho::Falhou)],
                            r.desfechos[int(PlanoDeCarga::Desfecho::Incerto)], r.puladas, r.segundos, porSegundo);
                if (viagens)
                    std::printf("    wire: %.1f round trips and %.2f ms of server time per save\n", r.viagens.viagens,
                                r.viagens.servidorMs);
                if (!r.falha.isEmpty())
                    std::printf("    fault: %s; %d reconnections by the hosts\n", r.falha.toUtf8().constData(),
                                r.reconexoes);
                std::fflush(stdout);
                QStringList falhas = r.problemas;
                if (r.falhasDeProcesso)
                    falhas << QStringLiteral("%1 processos terminaram com erro").arg(r.falhasDeProcesso);
                if (lado == QLatin1String("tela")) {
                    const BaseDeCarga::Conferencia c = BaseDeCarga::Confere(r.relatos, kk, m, s, !falha.modo.isEmpty());
                    std::printf("    %s\n", c.Resumo().toUtf8().constData());
                    falhas += c.Falhas;
                } else {
                    for (const QString &l : r.relatos)
                        if (l.startsWith(QLatin1String("ERRO")))
                            falhas << l;
                }
                for (const QString &f : falhas)
                    std::printf("    FAIL %s\n", f.toUtf8().constData());
                if (falhas.isEmpty() && lado == QLatin1String("tela"))
                    std::printf("    checks passed: every save told saved is in the database as typed, every lost race "
                                "and failure left nothing, no save left untold, no key twice%s\n",
                                falha.modo.isEmpty() ? ", no unexpected message" : "");
                std::fflush(stdout);
                falhou = falhou || !falhas.isEmpty();
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "screen_load: %s\n", e.what());
        return 2;
    }
    for (const int kk : ks)
        if (gemeo.contains(kk))
            std::printf("K=%d: screen/twin = %.2f\n", kk, tela[kk] / gemeo[kk]);
    return falhou ? 1 : 0;
}
