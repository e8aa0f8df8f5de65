// A day at the dock in one process: a host that loads the module once and
// opens and closes the gauging screen N times, modal and then modeless, from
// timers of its running event loop, the way its user does. It reports the process's memory at the start, half-way
// and at the end of each mode; the growth over the second half (the caches
// filled by the first) is what each opening leaves behind.
//
//   screen_soak [--openings N] [--mode modal|modeless|both] [--pause MS] [--bare]
//               [--company C] [--conninfo STR]
//
// --bare: a host that writes no hand-over rows before DBSync (role and company
// set all the same).
// The connection comes from the PG* environment (eval "$(scripts/erp-db env)").
// Goal: at most 256 kB of growth per 100 openings over the second half, in
// both modes. The exit code is 1 when any message box came up (no opening may
// show one) or a screen failed to open.
#include "HostDeBancada.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <exception>

namespace {

struct Medida {
    long rss = 0, heap = 0;
    int janelas = 0;
    static Medida Agora() { return {RssKb(), HeapEmUsoKb(), int(QApplication::topLevelWidgets().size())}; }
};

// The user's day, driven by timers of the host's running event loop, as a
// host's menu or its own timer does: a timer opens the screen, the loop shows
// and paints it, another timer closes it `pausa` ms later (the window's close
// box) and, once the loop has delivered what the closing posted, the next
// timer opens it again. Modal, the closing timer fires inside the screen's
// own modal loop.
class Dia {
public:
    Dia(HostDeBancada &host, const QList<bool> &modos, int n, int pausa)
        : host_(host), modos_(modos), n_(n), pausa_(pausa)
    {
    }

    int Falhas = 0;

    void Comeca()
    {
        std::printf("%-9s %9s %12s %12s %12s %14s %14s %8s\n", "mode", "openings", "rss_start_kB", "rss_half_kB",
                    "rss_end_kB", "growth_kB/100", "heap_kB/100", "windows");
        proximoModo();
    }

private:
    void depois(int ms, void (Dia::*passo)())
    {
        QTimer::singleShot(ms, qApp, [this, passo] { (this->*passo)(); });
    }

    // The rows the list showed at the first opening of each mode.
    void contaLinhas(QWidget *tela)
    {
        if (i_ != 0)
            return;
        const auto *grade = tela->findChild<QTableView *>();
        std::printf("(%s: %d rows in the list's first batch)\n", modal_ ? "modal" : "modeless",
                    grade && grade->model() ? grade->model()->rowCount() : -1);
    }

    void proximoModo()
    {
        if (modos_.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        modal_ = modos_.takeFirst();
        i_ = 0;
        inicio_ = Medida::Agora();
        depois(pausa_, &Dia::abre);
    }

    void abre()
    {
        if (modal_) {
            // Returns once the timer below has closed the screen.
            host_.AbreTela(true, [this](QWidget *tela) {
                QTimer::singleShot(pausa_, tela, [this, tela] {
                    contaLinhas(tela);
                    tela->close();
                });
            });
            return depois(0, &Dia::conta);
        }
        tela_ = host_.AbreTela(false);
        if (!tela_) {
            ++Falhas;
            return depois(0, &Dia::conta);
        }
        depois(pausa_, &Dia::fecha);
    }

    void fecha()
    {
        if (tela_) {
            contaLinhas(tela_);
            tela_->close();
        }
        depois(0, &Dia::conta);
    }

    void conta()
    {
        ++i_;
        if (i_ == n_ / 2)
            meio_ = Medida::Agora();
        if (i_ < n_)
            return depois(pausa_, &Dia::abre);
        const Medida fim = Medida::Agora();
        const double porCem = 100.0 / double(n_ - n_ / 2);
        std::printf("%-9s %9d %12ld %12ld %12ld %14.1f %14.1f %4d>%-3d\n", modal_ ? "modal" : "modeless", n_,
                    inicio_.rss, meio_.rss, fim.rss, double(fim.rss - meio_.rss) * porCem,
                    double(fim.heap - meio_.heap) * porCem, inicio_.janelas, fim.janelas);
        std::fflush(stdout);
        depois(0, &Dia::proximoModo);
    }

    HostDeBancada &host_;
    QList<bool> modos_;
    const int n_, pausa_;
    bool modal_ = true;
    int i_ = 0;
    Medida inicio_, meio_;
    QPointer<QWidget> tela_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the host's, made before the module loads
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser cli;
    cli.addHelpOption();
    const QCommandLineOption aberturas(QStringLiteral("openings"), QStringLiteral("Openings per mode."),
                                       QStringLiteral("N"), QStringLiteral("400"));
    const QCommandLineOption modo(QStringLiteral("mode"), QStringLiteral("modal, modeless or both."),
                                  QStringLiteral("MODE"), QStringLiteral("both"));
    const QCommandLineOption empresa(QStringLiteral("company"), QStringLiteral("The session's company."),
                                     QStringLiteral("C"), QStringLiteral("1"));
    const QCommandLineOption conninfo(QStringLiteral("conninfo"), QStringLiteral("libpq connection string."),
                                      QStringLiteral("STR"), QString());
    const QCommandLineOption pausa(QStringLiteral("pause"),
                                   QStringLiteral("Milliseconds the screen stays open, and closed, per opening."),
                                   QStringLiteral("MS"), QStringLiteral("30"));
    const QCommandLineOption nua(QStringLiteral("bare"), QStringLiteral("No hand-over rows before DBSync."));
    cli.addOptions({aberturas, modo, pausa, nua, empresa, conninfo});
    cli.process(app);
    const int n = qMax(2, cli.value(aberturas).toInt());
    QList<bool> modos;
    if (cli.value(modo) != QLatin1String("modeless"))
        modos << true;
    if (cli.value(modo) != QLatin1String("modal"))
        modos << false;

    int falhas = 0;
    try {
        HostDeBancada host(cli.value(conninfo).toUtf8(), cli.value(empresa), !cli.isSet(nua));
        Dia dia(host, modos, n, qMax(0, cli.value(pausa).toInt()));
        QTimer::singleShot(0, &app, [&dia] { dia.Comeca(); });
        app.exec();
        falhas = dia.Falhas;
        for (const QString &m : host.Mensagens)
            std::fprintf(stderr, "screen_soak: message box: %s\n", m.toLocal8Bit().constData());
        falhas += int(host.Mensagens.size());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "screen_soak: %s\n", e.what());
        return 2;
    }
    if (falhas)
        std::fprintf(stderr, "screen_soak: %d openings failed or showed a message\n", falhas);
    return falhas ? 1 : 0;
}
