// The wire proxy as a program, for benchmarks and by-hand runs:
//   wire-proxy --listen DIR --port N [--upstream SOCKET] [--delay MS]
//              [--settle MS] [--cut-before TEXT | --cut-after TEXT]
// It passes connections on to SOCKET (default: $PGHOST/.s.PGSQL.$PGPORT)
// until SIGINT or SIGTERM, then prints its report. SIGUSR1 prints the report
// and starts counting afresh.
#include "WireProxy.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    std::string listen, upstream;
    int port = 0, delay = 0, settle = 2;
    std::string cutText;
    WireProxy::Cut cut = WireProxy::Cut::Before;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--listen")
            listen = value;
        else if (option == "--port")
            port = std::atoi(value.c_str());
        else if (option == "--upstream")
            upstream = value;
        else if (option == "--delay")
            delay = std::atoi(value.c_str());
        else if (option == "--settle")
            settle = std::atoi(value.c_str());
        else if (option == "--cut-before" || option == "--cut-after") {
            cutText = value;
            cut = option == "--cut-before" ? WireProxy::Cut::Before : WireProxy::Cut::After;
        } else {
            std::cerr << "wire-proxy: unknown option " << option << "\n";
            return 2;
        }
    }
    if (listen.empty() || port <= 0) {
        std::cerr << "usage: wire-proxy --listen DIR --port N [--upstream SOCKET] [--delay MS]"
                     " [--settle MS] [--cut-before TEXT | --cut-after TEXT]\n";
        return 2;
    }

    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before the proxy's thread starts

    auto proxy = upstream.empty() ? WireProxy::InFrontOfEnvironment(listen, port)
                                  : std::make_unique<WireProxy>(upstream, listen, port);
    proxy->SetDelay(std::chrono::milliseconds(delay));
    proxy->SetSettle(std::chrono::milliseconds(settle));
    if (!cutText.empty())
        proxy->CutAt(cutText, cut);
    try {
        proxy->Start();
    } catch (const std::exception &e) {
        std::cerr << "wire-proxy: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "wire-proxy: " << proxy->ConnInfo() << "\n";
    for (;;) {
        int received = 0;
        sigwait(&signals, &received);
        std::cout << proxy->Report() << std::flush;
        if (received != SIGUSR1)
            break;
        proxy->Reset();
    }
    proxy->Stop();
    return 0;
}
