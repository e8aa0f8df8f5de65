#pragma once

#include "ModuleLibrary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <functional>
#include <memory>

class QWidget;

// A host as the ERP is one, for the programs that measure the module inside a
// host's process: its own connection (the PG* environment, or `conninfo`),
// the hand-over rows written, role VERAN_USER and the session's company set,
// the module loaded and attached with DBSync. A bare host (`comLinhas` false)
// writes no hand-over rows: the module gets no parameter lines. LibExit and
// the unload run when it goes. Raises std::runtime_error when any step fails.
class HostDeBancada {
public:
    explicit HostDeBancada(const QByteArray &conninfo = QByteArray(), const QString &empresa = QStringLiteral("1"),
                           bool comLinhas = true);
    ~HostDeBancada();
    HostDeBancada(const HostDeBancada &) = delete;
    HostDeBancada &operator=(const HostDeBancada &) = delete;

    PGconn *Conexao() const { return conexao_; }

    // After a server restart or a cut session: the same connection opened
    // again (PQreset), with the role and company the ERP sets at login. Tries
    // for up to `segundos`; false when the server did not come back.
    bool Reconecta(int segundos);

    // Opens the gauging screen; message boxes that come up meanwhile are
    // closed and kept in `Mensagens`. Modal: `naTela` runs inside the modal display,
    // once the screen is up, and must close it; the call returns when it is
    // closed. Modeless: returns the screen that opened, still shown.
    QWidget *AbreTela(bool modal, const std::function<void(QWidget *tela)> &naTela = {});

    // The texts of every message box the module showed and this host closed:
    // a user who did nothing wrong sees none.
    QStringList Mensagens;

private:
    PGconn *conexao_ = nullptr;
    QString empresa_;
    std::unique_ptr<ModuleLibrary> modulo_;
};

// The gauging screen among the host's windows: the shown one that `antes`
// does not hold, or null.
QWidget *TelaNova(const QList<QWidget *> &antes);

// The text a message box or the module's error dialog shows.
QString TextoDaMensagem(QWidget *caixa);

// The process's resident set and the heap's bytes in use, in kB.
long RssKb();
long HeapEmUsoKb();
