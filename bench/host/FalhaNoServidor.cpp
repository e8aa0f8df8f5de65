/*
 * Carries out a server cut in one of two modes. "terminate" ends the load database's sessions
 * through BaseDeCarga. "stop" calls pgCtl twice, an immediate stop and then a start after a pause.
 * pgCtl raises whenever pg_ctl does not finish cleanly within its wait.
 */
#include "FalhaNoServidor.h"

#include "BaseDeCarga.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <stdexcept>
#include <unistd.h>

namespace FalhaNoServidor {

namespace {

const QString kPgCtl = QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl");

// pg_ctl with `argumentos`, as the data folder's owner.
void pgCtl(const QString &pgdata, QStringList argumentos)
{
    // With -w and -t 60, pg_ctl waits up to 60 seconds for the stop or start to complete, so a
    // normal return means the server is down or accepting again. The 90-second wait below leaves
    // room beyond that.
    argumentos << QStringLiteral("-D") << pgdata << QStringLiteral("-w") << QStringLiteral("-t") << QStringLiteral("60")
               << QStringLiteral("-s");
    QString programa = kPgCtl;
    if (geteuid() == 0) { // the server refuses to run as root
        // As root the call becomes runuser -u <owner of pgdata> -- pg_ctl ..., with the owner read
        // from the folder itself.
        argumentos = QStringList{QStringLiteral("-u"), QFileInfo(pgdata).owner(), QStringLiteral("--"), kPgCtl}
                     + argumentos;
        programa = QStringLiteral("runuser");
    }
    QProcess p;
    p.setWorkingDirectory(QStringLiteral("/")); // one the owner may enter
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    // A timeout, a crash or a nonzero exit raises with the whole command line and pg_ctl's merged
    // output.
    if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("pg_ctl " + argumentos.join(QLatin1Char(' ')).toStdString()
                                 + " falhou: " + p.readAll().toStdString());
}

} // namespace

bool Conhecida(const QString &modo) { return modo == QLatin1String("stop") || modo == QLatin1String("terminate"); }

QString Provoca(const QString &modo, const QString &pgdata, int parado)
{
    if (modo == QLatin1String("terminate"))
        return QStringLiteral("%1 sessions terminated").arg(BaseDeCarga::TerminaSessoes());
    // PG_VERSION is checked first, so a wrong folder fails here before anything is stopped.
    if (!QFileInfo(pgdata + QStringLiteral("/PG_VERSION")).exists())
        throw std::runtime_error("--pgdata não é a pasta de dados de um cluster: " + pgdata.toStdString());
    pgCtl(pgdata, {QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
    // The server stays down for `parado` ms: 2000 keeps it stopped two seconds before the start.
    QThread::msleep(ulong(parado));
    // The start's log goes to server.log in the data folder's parent directory.
    const QString log = QFileInfo(pgdata).absoluteDir().filePath(QStringLiteral("server.log"));
    pgCtl(pgdata, {QStringLiteral("start"), QStringLiteral("-l"), log});
    return QStringLiteral("server stopped (immediate), started again %1 ms later").arg(parado);
}

} // namespace FalhaNoServidor
