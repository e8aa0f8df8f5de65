// afericao-cli: support tool for the gauging module.
//
//   afericao-cli soap-registry
//       Prints every SOAP registration the module makes at load, one per line in
//       registration order: the registry operation's name, then its arguments,
//       separated by tabs (type names as bound, flags as numbers). The namespace
//       settings come from the environment, as at load (module/soap/README.md).

#include "SoapBindings.h"
#include "SoapRegistrationObserver.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int usage()
{
    std::fputs("usage: afericao-cli soap-registry\n", stderr);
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return usage();
    try {
        if (std::strcmp(argv[1], "soap-registry") == 0)
            return soapRegistry();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "afericao-cli: %s\n", e.what());
        return 1;
    }
    return usage();
}
