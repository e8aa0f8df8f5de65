// afericao-cli: support tool for the gauging module.
//
//   afericao-cli soap-registry
//       Prints every SOAP registration the module makes at load, one per line in
//       registration order: the registry operation's name, then its arguments,
//       separated by tabs (type names as bound, flags as numbers). The namespace
//       settings come from the environment, as at load (module/soap/README.md).
//
//   afericao-cli routine-sql
//       Prints the SQL that installs, into the database, the routine the screen
//       reads one gauging through (its deviation texts after a save, its sheet):
//       the gauging list narrowed to one gauging, kept on the server so that its
//       plan is kept. Without it the screen sends the text itself.
//
//   afericao-cli list --company N [--todas] [--plate P] [--output FILE] [--conninfo STR]
//       The gauging list of a company as CSV (RFC 4180), through the screen's own
//       search: by default the latest gauging per equipment, as the screen opens.
//
//   afericao-cli sheet --id N --output FILE.pdf [--conninfo STR]
//       The gauging sheet of one gauging, through the screen's own print code.
//
//   afericao-cli history --plate P | --equipment N [--from D] [--to D] --output F.pdf|F.csv
//       An equipment's gaugings in the period (dates dd/mm/aaaa, both ends
//       included), whatever the company: a report with a chart, or CSV.
//
//   afericao-cli due --company N [--days K] --output F.pdf|F.csv
//       The company's equipment overdue or due within K days (default 3).
//
//   Drift: a reading whose two temperatures differ by more than
//   AFERICAO_TOLERANCIA_TERMOMETRO degrees (default 2.0) is flagged.
//
//   The screen commands connect like veran-host: the PG* environment, or --conninfo.
//   --output - is standard output (list's default). A regular file is replaced
//   only once the new one is whole, keeping its permissions; a device or a FIFO
//   is written in place. Any failure ends non-zero with a message.

#include "ComandosTela.h"
#include "InstalacaoUmaAfericao.h"
#include "SoapBindings.h"
#include "SoapRegistrationObserver.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int usage()
{
    std::fputs("usage: afericao-cli soap-registry\n"
               "       afericao-cli routine-sql\n"
               "       afericao-cli list --company N [--todas] [--plate P] [--output FILE] [--conninfo STR]\n"
               "       afericao-cli sheet --id N --output FILE.pdf [--conninfo STR]\n"
               "       afericao-cli history --plate P | --equipment N [--from D] [--to D] --output FILE.pdf|FILE.csv\n"
               "       afericao-cli due --company N [--days K] --output FILE.pdf|FILE.csv\n"
               "       (--output -: standard output)\n",
               stderr);
    return 2;
}

int soapRegistry()
{
    QByteArray out;
    SetSoapRegistrationObserver([&out](const TSoapRegistration &r) {
        out += (QStringList{r.Operation} + r.Arguments).join(QLatin1Char('\t')).toUtf8();
        out += '\n';
    });
    RegisterSoapBindings();
    UnregisterSoapBindings();
    SetSoapRegistrationObserver({});
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int routineSql()
{
    const QByteArray sql = SqlDaRotinaUmaAfericao().toUtf8();
    std::fwrite(sql.constData(), 1, std::size_t(sql.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The screen commands run the screen's widgets without showing them.
int comandoDeTela(int argc, char **argv, int (*comando)(const QStringList &))
{
    // Past a file-size limit a write then fails with a reason we report,
    // instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList argumentos = QApplication::arguments();
    argumentos.removeFirst(); // the program; the command name stays first
    return comando(argumentos);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0)
        return comandoDeTela(argc, argv, ComandoLista);
    if (argc >= 2 && std::strcmp(argv[1], "sheet") == 0)
        return comandoDeTela(argc, argv, ComandoFolha);
    if (argc >= 2 && std::strcmp(argv[1], "history") == 0)
        return comandoDeTela(argc, argv, ComandoHistorico);
    if (argc >= 2 && std::strcmp(argv[1], "due") == 0)
        return comandoDeTela(argc, argv, ComandoVencimentos);
    if (argc != 2)
        return usage();
    try {
        if (std::strcmp(argv[1], "soap-registry") == 0)
            return soapRegistry();
        if (std::strcmp(argv[1], "routine-sql") == 0)
            return routineSql();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "afericao-cli: %s\n", e.what());
        return 1;
    }
    return usage();
}
