#include "HostNaCarga.h"

#include "HostDeBancada.h"
#include "PlanoDeCarga.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <iostream>
#include <string>
#include <utility>

using namespace PlanoDeCarga;

namespace {

const QString kPerdeu = QStringLiteral("O registro foi alterado ou excluído por outro usuário.");
const QString kPerguntaGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");
const QString kPerguntaExcluir = QStringLiteral("Deseja excluir registro?");

// What the module's texts tell the user of the save at hand. A text that is
// not here leaves the user without an answer: "incerto", reported with it.
// The first text a message starts with decides; what a lost connection let
// the module find out comes first, so that a doubt told and resolved within
// one save counts as resolved.
const QString kEmDuvidaGravacao = QStringLiteral(
    "A conexão com o banco de dados caiu durante a gravação e ainda não é possível saber");
const QString kEmDuvidaExclusao = QStringLiteral(
    "A conexão com o banco de dados caiu durante a exclusão e ainda não é possível saber");
const struct {
    QString inicio;
    Desfecho desfecho;
    bool resolve; // tells what became of a save whose answer was lost
} kTextos[] = {
    {QStringLiteral("A conexão com o banco de dados caiu durante a gravação, mas o registro foi gravado"),
     Desfecho::Salva, true},
    {QStringLiteral("A conexão com o banco de dados caiu durante a gravação e o registro não foi gravado"),
     Desfecho::Falhou, true},
    {QStringLiteral("A conexão com o banco de dados caiu durante a exclusão, mas o registro foi excluído"),
     Desfecho::Salva, true},
    {QStringLiteral("A conexão com o banco de dados caiu durante a exclusão e o registro não foi excluído"),
     Desfecho::Falhou, true},
    {kPerdeu, Desfecho::Perdeu, false},
    {QStringLiteral("A conexão com o banco de dados foi perdida"), Desfecho::Falhou, false},
    {QStringLiteral("Banco de dados não conectado"), Desfecho::Falhou, false},
    {QStringLiteral("Registro já cadastrado"), Desfecho::Falhou, false},
    {kEmDuvidaGravacao, Desfecho::Incerto, false},
    {kEmDuvidaExclusao, Desfecho::Incerto, false},
};

bool emDuvida(const QString &m) { return m.startsWith(kEmDuvidaGravacao) || m.startsWith(kEmDuvidaExclusao); }

// The outcome a message tells of a save in doubt, if it tells one.
std::optional<Desfecho> resolucao(const QString &m)
{
    for (const auto &t : kTextos)
        if (t.resolve && m.startsWith(t.inicio))
            return t.desfecho;
    return std::nullopt;
}

QString umaLinha(QString texto) { return texto.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// What a save told its user: the messages it showed, or its own sign of
// success (`feito`) when it showed none.
std::pair<Desfecho, QString> desfecho(const QStringList &mensagens, bool feito)
{
    if (mensagens.isEmpty())
        return {feito ? Desfecho::Salva : Desfecho::Incerto,
                feito ? QString() : QStringLiteral("(sem mensagem e sem sinal de gravação)")};
    for (const auto &t : kTextos)
        for (const QString &m : mensagens)
            if (m.startsWith(t.inicio))
                return {t.desfecho, umaLinha(m)};
    return {Desfecho::Incerto, umaLinha(mensagens.join(QLatin1Char(' ')))};
}

// A control of this window by name: the list's entry form is a window inside
// the list, with names of its own that the list's tool bar also uses.
template <class W = QWidget>
W *componente(QWidget *form, const char *nome)
{
    for (W *w : form->findChildren<W *>(QLatin1String(nome)))
        if (w->window() == form)
            return w;
    throw std::runtime_error(std::string("componente não encontrado: ") + nome);
}

// Types into one control and leaves it with Enter, as a dock operator does.
// The form is made the active window first, as a window manager makes it
// again once a box shown over it (the module's late answer to a save in
// doubt) is closed: in a window that is not active, a control neither gets
// nor loses the focus, and its exit checks never run.
void digitaEm(QWidget *w, const QString &texto)
{
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    if (auto *linha = qobject_cast<QLineEdit *>(w))
        linha->selectAll();
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

class Operador {
public:
    Operador(int host, int comuns, int assenta) : host_(host), comuns_(comuns), assenta_(assenta)
    {
        // The user's eyes: whatever comes up modally is read and answered. Two
        // timers, as a timer's slot that is still at work (typing into the
        // entry form) does not run again for the boxes that the typing raises.
        for (QTimer *t : {&vigiaCaixas_, &vigiaFicha_})
            t->setInterval(1);
        QObject::connect(&vigiaCaixas_, &QTimer::timeout, [this] { respondeCaixas(); });
        QObject::connect(&vigiaFicha_, &QTimer::timeout, [this] { preencheFicha(); });
        vigiaCaixas_.start();
        vigiaFicha_.start();
    }

    void Grava(QWidget *lista, int ordem)
    {
        ordem_ = ordem;
        g_ = De(host_, ordem, comuns_);
        switch (g_.tipo) {
        case Tipo::Nova:
            nova(lista);
            break;
        case Tipo::Altera:
            if (seleciona(lista)) {
                naFicha_ = [this](QWidget *ficha) { preenche(ficha); };
                inicioAoAbrir_ = inicioDaEtapa();
                componente<QAbstractButton>(lista, "B_Altera")->click();
            }
            break;
        case Tipo::ExcluiERecria:
            if (seleciona(lista)) {
                const int antes = inicioDaEtapa();
                const QString chave = chaveSelecionada_;
                componente<QAbstractButton>(lista, "B_Exclui")->click();
                relata(QStringLiteral("exclui"), chave, fimDaEtapa(antes), true);
            }
            nova(lista);
            break;
        }
        SoltaAvisos();
    }

    // Messages the user read outside any save: one line each, but the one
    // that tells what became of a save in doubt, which is that save's answer.
    void SoltaAvisos()
    {
        for (; relatadas_ < lidas_.size(); ++relatadas_)
            if (!resolveDuvida(lidas_[relatadas_]))
                Diz(QStringLiteral("AVISO %1 %2 %3").arg(host_).arg(ordem_).arg(umaLinha(lidas_[relatadas_])));
    }

private:
    void nova(QWidget *lista)
    {
        naFicha_ = [this](QWidget *ficha) { preenche(ficha); };
        componente<QAbstractButton>(lista, "B_Novo")->click();
    }

    // The row of the shared piece in the list, made current; false when the
    // list does not show it.
    bool seleciona(QWidget *lista)
    {
        QTableView *grade = nullptr;
        for (QTableView *t : lista->findChildren<QTableView *>())
            if (t->window() == lista)
                grade = t;
        QAbstractItemModel *m = grade ? grade->model() : nullptr;
        int colPlaca = -1, colCodigo = -1; // the grid's model names its columns after their fields
        for (int c = 0; m && c < m->columnCount(); ++c) {
            const QString titulo = m->headerData(c, Qt::Horizontal).toString();
            if (titulo == QLatin1String("PLACA"))
                colPlaca = c;
            if (titulo == QLatin1String("ID_EQUIPAMENTO_CTL_TEMPERATURA"))
                colCodigo = c;
        }
        for (int r = 0; m && colPlaca >= 0 && r < m->rowCount(); ++r)
            if (m->index(r, colPlaca).data().toString() == Placa(g_.equipamento)) {
                grade->setCurrentIndex(m->index(r, colPlaca));
                chaveSelecionada_ = m->index(r, colCodigo).data().toString();
                return true;
            }
        Diz(QStringLiteral("PULA %1 %2").arg(host_).arg(ordem_));
        return false;
    }

    // The entry form, shown modally: the recording typed in, the automatic
    // save on leaving the vehicle temperature, then "&Grava".
    void preenche(QWidget *ficha)
    {
        QApplication::setActiveWindow(ficha);
        QCoreApplication::processEvents();
        if (g_.tipo == Tipo::Altera) {
            // Opened on a gauging with its temperature, the form has saved it as read.
            if (relata(QStringLiteral("abre"), componente<QLabel>(ficha, "txtCodigo")->text(),
                       fimDaEtapa(inicioAoAbrir_), true)
                != Desfecho::Salva)
                return desiste(ficha);
        }
        digitaEm(componente(ficha, "edtData"), g_.data);
        digitaEm(componente(ficha, "edtEquipamento"), QString::number(g_.equipamento));
        digitaEm(componente(ficha, "edtMotorista"), QString::number(g_.motorista));
        digitaEm(componente(ficha, "edtTransp"), QString::number(g_.transportadora));
        digitaEm(componente(ficha, "edtTemp"), g_.marca);
        digitaEm(componente(ficha, "edtHorimetro"), QString::number(g_.horimetro));
        int antes = inicioDaEtapa();
        digitaEm(componente(ficha, "edtTempVeiculo"), Digitado(g_.temperaturaVeiculo));
        const QString chave = componente<QLabel>(ficha, "txtCodigo")->text();
        if (relata(QStringLiteral("auto"), chave, fimDaEtapa(antes), !chave.isEmpty() && chave != QLatin1String("0"))
            != Desfecho::Salva)
            return desiste(ficha);
        digitaEm(componente(ficha, "edtTempTermometro"), Digitado(g_.temperaturaTermometro));
        auto *memo = componente<QPlainTextEdit>(ficha, "DBMemo1");
        QApplication::setActiveWindow(ficha);
        memo->setFocus();
        memo->selectAll();
        QTest::keyClicks(memo, g_.observacao);
        antes = inicioDaEtapa();
        componente<QAbstractButton>(ficha, "B_Grava")->click();
        if (relata(QStringLiteral("grava"), chave, fimDaEtapa(antes), !ficha->isVisible()) != Desfecho::Salva)
            desiste(ficha);
    }

    // The messages the user read from here on belong to the save about to run;
    // those read before, outside any save, are reported on their own.
    int inicioDaEtapa()
    {
        SoltaAvisos();
        return int(lidas_.size());
    }
    QStringList fimDaEtapa(int inicio)
    {
        // What the save posted (a message shown once the handler returns) is
        // still its answer to the user.
        QElapsedTimer espera;
        espera.start();
        do
            QCoreApplication::processEvents();
        while (espera.elapsed() < assenta_);
        // A save in doubt is settled before the next one begins: the first
        // answer read while one is open is that save's, not this one's.
        QStringList daEtapa;
        for (const QString &m : lidas_.mid(inicio))
            if (!resolveDuvida(m))
                daEtapa << m;
        relatadas_ = int(lidas_.size());
        return daEtapa;
    }

    Desfecho relata(const QString &etapa, const QString &chave, const QStringList &mensagens, bool feito)
    {
        const auto [d, texto] = desfecho(mensagens, feito);
        const QString quem = QStringLiteral("%1 %2 %3 %4")
                                 .arg(host_)
                                 .arg(ordem_)
                                 .arg(etapa, chave.isEmpty() ? QStringLiteral("-") : chave);
        Diz(QStringLiteral("SALVA %1 %2 %3").arg(quem, Nome(d), texto).trimmed());
        if (d == Desfecho::Incerto && std::any_of(mensagens.begin(), mensagens.end(), emDuvida))
            duvida_ = quem; // told that it is not known yet: the answer is to come
        return d;
    }

    // `m` tells what became of the save in doubt: reported as that save's answer.
    bool resolveDuvida(const QString &m)
    {
        const std::optional<Desfecho> d = resolucao(m);
        if (duvida_.isEmpty() || !d)
            return false;
        Diz(QStringLiteral("RESOLVE %1 %2 %3").arg(std::exchange(duvida_, QString()), Nome(*d), umaLinha(m)));
        return true;
    }

    // Another user got there first: the form is left without saving.
    void desiste(QWidget *ficha)
    {
        descartar_ = true;
        componente<QAbstractButton>(ficha, "B_Sair")->click();
        descartar_ = false;
        if (ficha->isVisible())
            erro(QStringLiteral("a ficha não fechou"));
    }

    void erro(const QString &texto)
    {
        Diz(QStringLiteral("ERRO %1 %2").arg(host_).arg(QString(texto).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }

    static void clica(QMessageBox *caixa, const QString &legenda)
    {
        for (QAbstractButton *b : caixa->buttons())
            if (b->text() == legenda)
                return b->click();
        caixa->buttons().value(0)->click();
    }

    void respondeCaixas()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        try {
            responde(w);
        } catch (const std::exception &e) {
            erro(QString::fromUtf8(e.what()));
        }
    }

    void responde(QWidget *w)
    {
        if (auto *caixa = qobject_cast<QMessageBox *>(w)) {
            if (caixa->text() == kPerguntaExcluir)
                return clica(caixa, QStringLiteral("&Sim"));
            if (caixa->text() == kPerguntaGravar && descartar_)
                return clica(caixa, QStringLiteral("&Não"));
            if (caixa->buttons().size() > 1) {
                erro(caixa->text()); // a question this user is not asked
                return clica(caixa, QStringLiteral("OK"));
            }
            lidas_ << caixa->text();
            return clica(caixa, QStringLiteral("OK"));
        }
        if (w->objectName() == QLatin1String("F_Erro")) {
            const QString texto = componente<QPlainTextEdit>(w, "Memo1")->toPlainText();
            lidas_ << texto;
            return componente<QAbstractButton>(w, "SpeedButton1")->click();
        }
    }

    void preencheFicha()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        // The entry form is typed into from its own modal loop, once its show
        // handlers (which may save, and show an error) are done.
        if (w->objectName() == QLatin1String("F_AfericaoTemperaturaVeicularDetalhe") && naFicha_
            && QThread::currentThread()->loopLevel() == nivel_ + 1) {
            const auto passo = std::exchange(naFicha_, nullptr);
            try {
                passo(w);
            } catch (const std::exception &e) {
                erro(QString::fromUtf8(e.what()));
            }
            if (w->isVisible()) {
                erro(QStringLiteral("a ficha ficou aberta"));
                try {
                    desiste(w);
                } catch (const std::exception &e) {
                    erro(QString::fromUtf8(e.what()));
                    w->close();
                }
            }
        }
    }

    int host_, comuns_, assenta_, ordem_ = 0, inicioAoAbrir_ = 0;
    const int nivel_ = QThread::currentThread()->loopLevel(); // the host's, between two clicks
    Gravacao g_;
    QString chaveSelecionada_;
    QString duvida_;    // "<host> <ordem> <etapa> <chave>" of the save in doubt, if one is
    QStringList lidas_; // every message the user read, in order
    int relatadas_ = 0; // of them, those reported already
    bool descartar_ = false;
    std::function<void(QWidget *)> naFicha_;
    QTimer vigiaCaixas_, vigiaFicha_;
};

} // namespace

int HostNaCarga(int host, int gravacoes, int comuns, int assenta, const char *conninfo)
{
    try {
        HostDeBancada hostDoErp(QByteArray(conninfo), QString::number(kEmpresa));
        QWidget *lista = hostDoErp.AbreTela(false);
        if (!lista) {
            Diz(QStringLiteral("ERRO %1 a tela não abriu").arg(host));
            return 1;
        }
        {
            Operador operador(host, comuns, assenta);
            Diz(QStringLiteral("pronto"));
            std::string linha;
            std::getline(std::cin, linha);
            QElapsedTimer relogio;
            relogio.start();
            for (int ordem = 0; ordem < gravacoes; ++ordem) {
                // The host's own part after a cut: its connection opened again.
                if (PQstatus(hostDoErp.Conexao()) == CONNECTION_BAD) {
                    QElapsedTimer espera;
                    espera.start();
                    const bool voltou = hostDoErp.Reconecta(60);
                    Diz(QStringLiteral("RECONECTA %1 %2 %3 %4")
                            .arg(host)
                            .arg(ordem)
                            .arg(voltou ? QStringLiteral("ok") : QStringLiteral("falhou"))
                            .arg(espera.elapsed()));
                }
                QApplication::setActiveWindow(lista);
                operador.Grava(lista, ordem);
                QCoreApplication::processEvents();
            }
            Diz(QStringLiteral("FIM %1 %2").arg(host).arg(relogio.elapsed()));
        }
        for (const QString &m : hostDoErp.Mensagens)
            Diz(QStringLiteral("ERRO %1 %2").arg(host).arg(m));
        lista->close();
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        Diz(QStringLiteral("ERRO %1 %2").arg(host).arg(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}
