/*
 * Stands up a module host on a libpq connection and opens the gauging screen while watching for
 * modal boxes. The constructor connects, optionally writes the hand-over rows, sets the role and
 * company, then loads and attaches the module. Any failure there undoes what was built. AbreTela
 * polls the active modal widget every millisecond to hand the screen to its callback or close and
 * record messages.
 */
#include "HostDeBancada.h"

#include "HandOverRows.h"
#include "SessionRole.h"
#include "StatusDoProcesso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <malloc.h>
#include <stdexcept>

namespace {
const QString kTitulo = QStringLiteral("Aferição Temperatura Veicular");
}

HostDeBancada::HostDeBancada(const QByteArray &conninfo, const QString &empresa, bool comLinhas) : empresa_(empresa)
{
    conexao_ = PQconnectdb(conninfo.constData()); // empty: the PG* environment
    if (PQstatus(conexao_) != CONNECTION_OK) {
        const std::string mensagem = PQerrorMessage(conexao_);
        PQfinish(conexao_);
        throw std::runtime_error("sem conexão com o banco de dados: " + mensagem);
    }
    try {
        // The hand-over rows name the database, the user, language 1 and the company, and are
        // written before the role is opened.
        if (comLinhas)
            WriteHandOverRows(conexao_, {QStringLiteral("SERVER NAME=") + QString::fromUtf8(PQdb(conexao_)),
                                         QStringLiteral("USER NAME=") + QString::fromUtf8(PQuser(conexao_)),
                                         QStringLiteral("LANGUAGE=1"), QStringLiteral("DEFAULT COMPANY=") + empresa});
        OpenSessionRole(conexao_);
        SetSessionCompany(conexao_, empresa);
        modulo_ = std::make_unique<ModuleLibrary>(QStringLiteral(AFERICAO_MODULE_PATH));
        // The module receives the connection pointer itself as an integer, so the connection must
        // outlive modulo_.
        modulo_->DBSync(0, reinterpret_cast<std::intptr_t>(conexao_), 0);
    } catch (...) {
        modulo_.reset();
        PQfinish(conexao_);
        throw;
    }
}

HostDeBancada::~HostDeBancada()
{
    // The module exits and unloads before the connection it was given is finished.
    modulo_->LibExit(0, 0, 0);
    modulo_.reset();
    PQfinish(conexao_);
}

bool HostDeBancada::Reconecta(int segundos)
{
    QElapsedTimer relogio;
    relogio.start();
    // Each try resets and, once connected, sets role and company again. With segundos 0 there is
    // exactly one try; with 5, about 20 tries 250 ms apart.
    do {
        PQreset(conexao_);
        if (PQstatus(conexao_) == CONNECTION_OK) {
            try {
                OpenSessionRole(conexao_);
                SetSessionCompany(conexao_, empresa_);
                return true;
            } catch (const std::exception &) {
                // the server went again between the two: try once more
            }
        }
        QThread::msleep(250);
    } while (relogio.elapsed() < segundos * 1000);
    return false;
}

QWidget *HostDeBancada::AbreTela(bool modal, const std::function<void(QWidget *)> &naTela)
{
    QList<QWidget *> antes;
    // The windows already shown are recorded, so TelaNova can tell the new screen apart.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            antes << w;
    // Anything that comes up modally other than the modal screen itself is a
    // message the user would have had to read. The modal screen gets `naTela`
    // once, only from inside its own modal loop: its show handlers, which run
    // before it and process events themselves, are still at work before.
    const int nivel = QThread::currentThread()->loopLevel();
    QTimer vigia;
    bool entregue = false;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (modal && w->windowTitle() == kTitulo) {
            // The screen is handed over only one loop level deeper than the caller's, that is,
            // from its own modal loop, and only once.
            if (!entregue && QThread::currentThread()->loopLevel() == nivel + 1) {
                entregue = true;
                naTela(w);
            }
            return;
        }
        // Any other modal widget is recorded with its title and text, then closed, so the run
        // never blocks on a box.
        Mensagens << w->windowTitle() + QStringLiteral(": ") + TextoDaMensagem(w);
        w->close();
    });
    vigia.start(1);
    // The modal call returns only after the screen closes. The timer keeps firing inside the
    // nested loops meanwhile.
    modulo_->Ex_F_AfericaoTemperaturaVeicular(0, modal ? 1 : 0, 0);
    if (!modal)
        return TelaNova(antes);
    if (!entregue)
        Mensagens << QStringLiteral("a tela modal não abriu");
    return nullptr;
}

QString TextoDaMensagem(QWidget *caixa)
{
    if (auto *m = qobject_cast<QMessageBox *>(caixa))
        return m->text();
    if (auto *memo = caixa->findChild<QPlainTextEdit *>())
        return memo->toPlainText(); // the error dialog
    return QString();
}

QWidget *TelaNova(const QList<QWidget *> &antes)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == kTitulo && !antes.contains(w))
            return w;
    return nullptr;
}

long RssKb() { return KbDoStatus("VmRSS:"); }

long HeapEmUsoKb()
{
    const struct mallinfo2 m = mallinfo2();
    // Bytes in ordinary allocated chunks plus those in mmap'd blocks, in kB: 3 MiB in use gives
    // 3072.
    return long((m.uordblks + m.hblkhd) / 1024);
}
