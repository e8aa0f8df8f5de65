// What the screen asks of the server per user action, counted on the wire: the
// module library loaded as the host loads it, its host connection and its
// reading side both through a counting proxy. Each action has a budget of
// round trips (each one a wait the user feels at a site across a WAN); the
// counts are exact on any machine, so they are checked, never timed.
#include "TestDatabase.h"
#include "WireProxy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <functional>

namespace {

using Export = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

const QString kTitulo = QStringLiteral("Aferição Temperatura Veicular");

class WireBudget : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("wire_budget")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    void SetUp() override
    {
        proxy = WireProxy::InFrontOfEnvironment(dir.path().toStdString(), 7031);
        // Answers wait until the client has sent its whole pipeline, even on a
        // machine busy with other tests: counts, not times.
        proxy->SetSettle(std::chrono::milliseconds(10));
        proxy->Start();
        // The reading side as a site names it: the read login, straight to the
        // server (through the proxy, so that its round trips count as well).
        const QString reading = QString::fromStdString(proxy->ConnInfo()) + QStringLiteral(" dbname=") + db->Name()
                                + QStringLiteral(" user=afericao_leitor passfile=") + TestDatabase::ClusterDir()
                                + QStringLiteral("/reader.pgpass");
        savedReading = qgetenv("AFERICAO_LEITURA_CONNINFO");
        qputenv("AFERICAO_LEITURA_CONNINFO", reading.toUtf8());
        handle = dlopen(AFERICAO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dbSync = reinterpret_cast<Export>(dlsym(handle, "DBSync"));
        screen = reinterpret_cast<Export>(dlsym(handle, "Ex_F_AfericaoTemperaturaVeicular"));
        libExit = reinterpret_cast<Export>(dlsym(handle, "LibExit"));
        ASSERT_TRUE(dbSync && screen && libExit);
        host = PQconnectdb((proxy->ConnInfo() + " dbname=" + db->Name().toStdString()).c_str());
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        TestDatabase::OpenRole(host);
    }
    void TearDown() override
    {
        if (host)
            PQfinish(host);
        if (handle)
            dlclose(handle);
        qputenv("AFERICAO_LEITURA_CONNINFO", savedReading);
    }

    // Runs `action` and gives back the round trips it made on every connection.
    int roundTrips(const std::function<void()> &action)
    {
        proxy->Reset();
        action();
        const WireProxy::Connection total = proxy->Total();
        lastReport = qEnvironmentVariableIsSet("WIRE_BUDGET_FULL_LOG") ? proxy->Report() : compactReport();
        return total.roundTrips;
    }

    // What each connection sent, a line per message, its text on one line.
    std::string compactReport() const
    {
        std::string out;
        for (const WireProxy::Connection &c : proxy->Connections()) {
            if (c.log.empty())
                continue;
            out += "connection " + std::to_string(c.id) + ": " + std::to_string(c.roundTrips) + " round trips\n";
            for (const WireProxy::Message &m : c.log) {
                if (m.type == 'E')
                    continue;
                const QString text = QString::fromStdString(m.text).simplified();
                out += "  " + std::string(1, m.type) + " " + text.left(150).toStdString() + "\n";
            }
        }
        return out;
    }

    // Runs the steps once a modal window is up (the entry form, the preview).
    static void whenModal(std::function<void(QWidget *)> steps)
    {
        auto *poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, steps] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                poll->stop();
                poll->deleteLater();
                QApplication::setActiveWindow(w); // the keyboard's window, as for the user
                QCoreApplication::processEvents();
                steps(w);
            }
        });
        poll->start();
    }
    static void digitaEm(QWidget *form, const char *campo, const QString &texto)
    {
        auto *edit = form->findChild<QLineEdit *>(QLatin1String(campo));
        ASSERT_NE(edit, nullptr) << campo;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static QAbstractButton *botao(QWidget *form, const char *nome)
    {
        auto *b = form->findChild<QAbstractButton *>(QLatin1String(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }

    static TestDatabase *db;
    QTemporaryDir dir;
    std::unique_ptr<WireProxy> proxy;
    QByteArray savedReading;
    void *handle = nullptr;
    Export dbSync = nullptr, screen = nullptr, libExit = nullptr;
    PGconn *host = nullptr;
    std::string lastReport;
};

TestDatabase *WireBudget::db = nullptr;

TEST_F(WireBudget, EveryUserActionStaysWithinItsRoundTrips)
{
    // Each action and its budget of round trips.
    struct Medida {
        const char *acao;
        int limite;
        int contadas;
        std::string report;
    };
    std::vector<Medida> medidas;
    auto mede = [&](const char *acao, int limite, const std::function<void()> &action) {
        const int n = roundTrips(action);
        medidas.push_back({acao, limite, n, lastReport});
    };

    // Any message box is an error here: noted and closed, so that nothing hangs.
    QStringList ditas;
    QTimer caixas;
    QObject::connect(&caixas, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (m && (qobject_cast<QMessageBox *>(m) || m->inherits("TF_Erro"))) {
            QStringList textos{m->windowTitle()};
            for (QLabel *l : m->findChildren<QLabel *>())
                textos << l->text();
            for (QPlainTextEdit *t : m->findChildren<QPlainTextEdit *>())
                textos << t->toPlainText();
            ditas << textos.join(QLatin1Char(' '));
            std::fprintf(stderr, "caixa: %s\n", qPrintable(ditas.last()));
            for (QAbstractButton *b : m->findChildren<QAbstractButton *>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Não"))
                    return b->click();
            m->close();
        }
    });
    caixas.start(20);

    // The host's hand-over rows, written before it calls the module.
    PQclear(PQexec(host, "insert into veran.veran_session(name, c_value, n_value) "
                         "values ('*BDE*DEFAULT COMPANY', '1', 1), ('*BDE*LANGUAGE', '1', 1)"));
    QWidget *form = nullptr;
    QTableView *grid = nullptr;
    mede("abertura (DBSync, exportação, primeiras linhas)", 3, [&] {
        dbSync(0, reinterpret_cast<std::intptr_t>(host), 0);
        screen(0, 0x0100, 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == kTitulo)
                form = w;
        ASSERT_NE(form, nullptr);
        grid = form->findChild<QTableView *>();
        ASSERT_NE(grid, nullptr);
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
    });
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 0);

    auto modo = [&](const char *texto) {
        for (QRadioButton *r : form->findChildren<QRadioButton *>())
            if (r->text() == QString::fromUtf8(texto)) {
                r->setFocus();
                QTest::keyClick(r, Qt::Key_Space);
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no mode " << texto;
    };
    QAbstractItemModel *rows = grid->model();
    mede("primeira lista longa (\"Todas\" e o lote seguinte)", 2, [&] {
        modo("Todas");
        ASSERT_TRUE(rows->canFetchMore(QModelIndex()));
        const int primeiro = rows->rowCount();
        rows->fetchMore(QModelIndex()); // as the grid does when scrolled to its end
        EXPECT_GT(rows->rowCount(), primeiro);
    });
    mede("busca \"Última\"", 2, [&] { modo("Última por Placa (Equipamento)"); });
    mede("busca \"Todas\"", 2, [&] { modo("Todas"); });

    const int antes = db->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura")).toInt();
    struct Afericao {
        const char *equipamento, *motorista, *transportadora, *temperatura;
    } afericoes[] = {{"2", "2", "1", "3"}, {"3", "4", "2", "-16"}};
    for (const Afericao &a : afericoes) {
        mede("gravação (chave, três códigos, gravação automática, \"&Grava\")", 8, [&] {
            whenModal([&](QWidget *entrada) {
                digitaEm(entrada, "edtData", QStringLiteral("15/01/2026"));
                digitaEm(entrada, "edtEquipamento", QString::fromLatin1(a.equipamento));
                digitaEm(entrada, "edtMotorista", QString::fromLatin1(a.motorista));
                digitaEm(entrada, "edtTransp", QString::fromLatin1(a.transportadora));
                digitaEm(entrada, "edtTempVeiculo", QString::fromLatin1(a.temperatura)); // saves at once
                botao(entrada, "B_Grava")->click();
                if (entrada->isVisible()) {
                    ADD_FAILURE() << "\"&Grava\" left the entry form open";
                    entrada->close();
                }
            });
            form->activateWindow();
            botao(form, "B_Novo")->click();
        });
    }
    EXPECT_TRUE(ditas.isEmpty()) << ditas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura")).toInt(),
              antes + 2);

    mede("folha de aferição", 2, [&] {
        whenModal([](QWidget *previa) { previa->close(); });
        botao(form, "B_Print")->click();
    });

    for (const Medida &m : medidas) {
        std::printf("%-70s %2d round trips (budget %d%s)\n", m.acao, m.contadas, m.limite,
                    m.contadas > m.limite ? ", NOT KEPT" : "");
        if (qEnvironmentVariableIsSet("WIRE_BUDGET_LOG"))
            std::printf("%s\n", m.report.c_str());
        EXPECT_LE(m.contadas, m.limite) << m.acao << "\n" << m.report;
    }
    form->close();
    QCoreApplication::processEvents();
    libExit(0, 0, 0);
}

} // namespace
