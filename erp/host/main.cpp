// veran-host: stands in for the ERP's host application. It connects to the
// database, leaves the hand-over rows, loads the module and calls its three
// exports in the order the module requires.
#include "HandOverRows.h"
#include "SessionRole.h"
#include "ModuleLibrary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <exception>
#include <libpq-fe.h>

namespace {

// Prints the message to stderr with the program name in front and hands back the exit code, so a
// caller can return or store it in one expression.
int fail(int code, const QString &message)
{
    std::fprintf(stderr, "veran-host: %s\n", message.toLocal8Bit().constData());
    return code;
}

QString exceptionText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Waits until every window the module showed is hidden again.
void runUntilWindowsClose(QApplication &app)
{
    // Polls every 200 ms instead of waiting for a close signal; if the module showed no window at
    // all, the first tick already quits.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return;
        app.quit();
    });
    poll.start(200);
    app.exec();
}

// Once the module's screen is up and has settled, saves a picture of it and
// closes it, so that an unattended run (no display) ends by itself.
void fotografaEFecha(const QString &arquivo)
{
    // Parented to the application and freed with deleteLater after the picture, since this
    // function returns long before the timer fires.
    auto *poll = new QTimer(qApp);
    // The counter lives in a shared_ptr because the slot is a non-mutable copy of this lambda and
    // must change it from tick to tick.
    auto visto = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, visto, arquivo] {
        QWidget *tela = QApplication::activeModalWidget();
        // With no modal window, the last visible top-level window that has a title is the one
        // pictured.
        if (!tela)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->windowTitle().isEmpty())
                    tela = w;
        // The short-circuit counts only ticks that found a screen: at 300 ms per tick, a screen
        // present from the first tick is pictured on the third, about 900 ms in.
        if (!tela || ++*visto < 3) // a few rounds for the list to fill
            return;
        poll->stop();
        poll->deleteLater();
        if (tela->grab().save(arquivo))
            std::fprintf(stderr, "veran-host: tela salva em %s\n", arquivo.toLocal8Bit().constData());
        else
            std::fprintf(stderr, "veran-host: não foi possível salvar %s\n", arquivo.toLocal8Bit().constData());
        tela->close();
    });
    poll->start(300);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A window closing must not end the event loop by itself; in modeless mode
    // runUntilWindowsClose decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Carrega o módulo de aferição e abre a tela."));
    cli.addHelpOption();
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."), QStringLiteral("N"),
                                      QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Empresa padrão."), QStringLiteral("N"),
                                     QStringLiteral("1"));
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("Abre a tela sem modo exclusivo."));
    const QCommandLineOption conninfo(QStringLiteral("conninfo"),
                                      QStringLiteral("Conexão libpq (padrão: variáveis PG* do ambiente)."),
                                      QStringLiteral("STR"), QString());
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Caminho de libafericao.so."),
                                    QStringLiteral("PATH"), QStringLiteral(AFERICAO_MODULE_PATH));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Salva a tela aberta neste arquivo PNG e a fecha."),
                                        QStringLiteral("FILE"));
    cli.addOptions({language, company, modeless, conninfo, module, screenshot});
    cli.process(app);

    // An empty conninfo string makes libpq take its settings from the PG* environment variables.
    PGconn *conn = PQconnectdb(cli.value(conninfo).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return fail(3, QStringLiteral("sem conexão com o banco de dados: ") + message);
    }

    // Exit codes: 0 success, 1 an export threw, 2 any other failure after connecting, 3 no
    // connection.
    int code = 0;
    try {
        // The rows carry the database and user libpq actually connected with, not raw command-line
        // values.
        WriteHandOverRows(conn, {QStringLiteral("SERVER NAME=") + QString::fromUtf8(PQdb(conn)),
                                 QStringLiteral("USER NAME=") + QString::fromUtf8(PQuser(conn)),
                                 QStringLiteral("LANGUAGE=") + cli.value(language),
                                 QStringLiteral("DEFAULT COMPANY=") + cli.value(company)});
        OpenSessionRole(conn);
        SetSessionCompany(conn, cli.value(company));
        // Loading comes after the role and company are set; if it throws, no export runs and
        // LibExit is not called.
        ModuleLibrary library(cli.value(module));
        try {
            // The connection pointer travels in the export's second integer argument.
            library.DBSync(0, reinterpret_cast<std::intptr_t>(conn), 0);
            if (cli.isSet(screenshot))
                fotografaEFecha(cli.value(screenshot));
            // The second argument is 1 for a modal screen and 0 when --modeless is given.
            library.Ex_F_AfericaoTemperaturaVeicular(0, cli.isSet(modeless) ? 0 : 1, 0);
            if (cli.isSet(modeless))
                runUntilWindowsClose(app);
        } catch (const std::exception &e) {
            code = fail(1, exceptionText(e));
        }
        // Reached whether or not the exports above threw, so a module that loaded is told to exit.
        library.LibExit(0, 0, 0);
    } catch (const std::exception &e) {
        // Keeps the code 1 already set by a failing export when LibExit then throws as well.
        code = fail(code ? code : 2, exceptionText(e));
    }
    PQfinish(conn);
    return code;
}
