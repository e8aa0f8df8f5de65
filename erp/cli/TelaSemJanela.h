#pragma once

#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>

class TF_AfericaoTemperaturaVeicular;

// The gauging screen run without a window: connects like the host (libpq
// connection string, or the PG* environment when empty), hands the connection
// to the module as the host does, and keeps one list form, not shown, whose
// search and print code the commands drive. Message boxes the screen raises are
// kept as text instead of being shown.
class TelaSemJanela {
public:
    explicit TelaSemJanela(const QString &conninfo);
    ~TelaSemJanela();
    TelaSemJanela(const TelaSemJanela &) = delete;
    TelaSemJanela &operator=(const TelaSemJanela &) = delete;

    TF_AfericaoTemperaturaVeicular *Lista() const { return lista_; }
    PGconn *Conexao() const { return conn_; }

    // Selects the company in the company box; raises when the user may not see it.
    void SelecionaEmpresa(double empresa);
    // Runs the screen's own search with the given mode and plate (leaving the plate
    // box first, so that an unknown plate stops it as on screen).
    void Pesquisa(bool todas, const QString &placa);

    // The last message box the screen raised, for the error report.
    QString UltimaMensagem() const { return mensagens_.isEmpty() ? QString() : mensagens_.last(); }

private:
    PGconn *conn_ = nullptr;
    bool moduloIniciado_ = false;
    TF_AfericaoTemperaturaVeicular *lista_ = nullptr;
    QStringList mensagens_;
};
