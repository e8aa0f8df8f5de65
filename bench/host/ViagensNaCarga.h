#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

class WireProxy;

// What one side of a screen_load run asked of the server per save
// (--wire): the hosts' connections, and their reading sides where the
// environment names one, go through the wire proxy, counted from the moment
// the hosts are released (their start-up left out) to the end of the run.
class ViagensNaCarga {
public:
    ViagensNaCarga(); // the proxy in front of the PG* environment's server
    ~ViagensNaCarga();

    // The hosts' environment: PGHOST and PGPORT the proxy's, the reading side
    // (AFERICAO_LEITURA_CONNINFO) on the load database through it.
    QProcessEnvironment Ambiente(const QByteArray &base) const;
    void Comeca(); // forgets what the hosts' start-up counted

    struct Medida {
        double viagens = 0;    // round trips per save
        double servidorMs = 0; // the server's time per save
    };
    Medida PorSalva(int salvas) const;

private:
    QTemporaryDir pasta_;
    std::unique_ptr<WireProxy> proxy_;
};
