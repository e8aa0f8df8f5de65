// The built module library as the host uses it: loaded with dlopen, driven
// through its three exports only.
#include "TestDatabase.h"

#include <QPointer>
#include <QProcess>
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <dlfcn.h>

namespace {

using Export = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

TEST(ModuleExports, TheDynamicSymbolTableHoldsExactlyTheThreeExports)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(AFERICAO_MODULE_PATH)});
    ASSERT_TRUE(nm.waitForFinished());
    QStringList names;
    for (const QString &line :
         QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_AfericaoTemperaturaVeicular"),
                                  QStringLiteral("LibExit")}));
}

class LoadedModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("exports")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        handle = dlopen(AFERICAO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dbSync = reinterpret_cast<Export>(dlsym(handle, "DBSync"));
        screen = reinterpret_cast<Export>(dlsym(handle, "Ex_F_AfericaoTemperaturaVeicular"));
        libExit = reinterpret_cast<Export>(dlsym(handle, "LibExit"));
        ASSERT_TRUE(dbSync && screen && libExit);
    }
    void TearDown() override { dlclose(handle); }

    static TestDatabase *db;
    void *handle = nullptr;
    Export dbSync = nullptr, screen = nullptr, libExit = nullptr;
};

TestDatabase *LoadedModule::db = nullptr;

TEST_F(LoadedModule, HostCallingOrderOnARealDatabase)
{
    db->Exec(QStringLiteral("delete from veran.veran_session; insert into veran.veran_session(name, c_value, n_value) "
                            "values ('*BDE*LANGUAGE', '2', 2), ('*BDE*DEFAULT COMPANY', '1', 1), ('HOST', 'x', 9)"));
    dbSync(0x1234, reinterpret_cast<std::intptr_t>(db->Connection()), -1); // the ignored arguments are ignored
    EXPECT_EQ(db->Scalar(QStringLiteral("select string_agg(name, ',') from veran.veran_session")),
              QStringLiteral("HOST"));

    // Only the low byte of the mode counts: 0x0101 is modal, the call returns when the screen closes.
    QString modal, novoCaption, placaCaption;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal()) {
                modal = w->windowTitle();
                // LANGUAGE=2: the inherited tool bar speaks Spanish, the screen's own texts Portuguese.
                if (auto *novo = w->findChild<QAbstractButton *>(QStringLiteral("B_Novo")))
                    novoCaption = novo->text();
                if (auto *placa = w->findChild<QLabel *>(QStringLiteral("Label5")))
                    placaCaption = placa->text();
                w->close();
            }
    });
    fecha.start(20);
    screen(0, 0x0101, 0);
    fecha.stop();
    EXPECT_EQ(modal, QStringLiteral("Aferição Temperatura Veicular"));
    EXPECT_EQ(novoCaption, QStringLiteral("&Nuevo"));
    EXPECT_EQ(placaCaption, QStringLiteral("Placa"));

    // 0x0100 is modeless: the screen is left open for the host's own loop.
    screen(0, 0x0100, 0);
    QStringList abertas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            abertas << w->windowTitle();
    EXPECT_EQ(abertas, QStringList{QStringLiteral("Aferição Temperatura Veicular")});
    libExit(0, 0, 0);
    EXPECT_EQ(PQstatus(db->Connection()), CONNECTION_OK); // the host's connection is never closed
    EXPECT_THROW(dbSync(0, reinterpret_cast<std::intptr_t>(db->Connection()), 0), std::exception);
}

// The opening reads the list ahead for the host's default company; a session
// whose company is another lists its own company's gaugings all the same.
TEST_F(LoadedModule, AListReadAheadForAnotherCompanyIsNotTheOneShown)
{
    db->Scalar(QStringLiteral("select veran.pkg_veran__set_empresa(1)")); // the session's company, as the ERP sets it
    db->Exec(QStringLiteral("delete from veran.veran_session; insert into veran.veran_session(name, c_value, n_value) "
                            "values ('*BDE*DEFAULT COMPANY', '2', 1)"));
    dbSync(0, reinterpret_cast<std::intptr_t>(db->Connection()), 0);
    screen(0, 0x0100, 0);
    QTableView *grid = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Aferição Temperatura Veicular"))
            grid = w->findChild<QTableView *>();
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel *rows = grid->model();
    while (rows->canFetchMore(QModelIndex()))
        rows->fetchMore(QModelIndex());
    ASSERT_GT(rows->rowCount(), 0);
    QStringList chaves; // the first column: the gauging's key
    for (int r = 0; r < rows->rowCount(); ++r)
        chaves << rows->data(rows->index(r, 0)).toString();
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura "
                                        "where codigo_empresa = 1 and id_equipamento_ctl_temperatura in (%1)")
                             .arg(chaves.join(QLatin1Char(','))))
                  .toInt(),
              rows->rowCount())
        << chaves.join(QLatin1Char(',')).toStdString();
    libExit(0, 0, 0);
}

TEST_F(LoadedModule, LoadsAgainAfterUnloading)
{
    dbSync(0, reinterpret_cast<std::intptr_t>(db->Connection()), 0);
    libExit(0, 0, 0);
}

// A host that stays up all day: each modeless screen its user closes goes once
// the host's loop runs again, its entry form with it; what stays are the
// module-wide forms made at load.
TEST_F(LoadedModule, ModelessScreensTheUserClosedLeaveNoWindowBehind)
{
    dbSync(0, reinterpret_cast<std::intptr_t>(db->Connection()), 0);
    const QWidgetList atLoad = QApplication::topLevelWidgets();
    for (int opening = 0; opening < 3; ++opening) {
        screen(0, 0x0100, 0);
        QPointer<QWidget> form;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Aferição Temperatura Veicular"))
                form = w;
        ASSERT_FALSE(form.isNull()) << opening;
        // The user's click on the close box, delivered by the host's loop.
        QEventLoop hostLoop;
        QTimer::singleShot(0, form, [form] { form->close(); });
        QTimer::singleShot(50, &hostLoop, &QEventLoop::quit);
        hostLoop.exec();
        EXPECT_TRUE(form.isNull()) << opening;
    }
    QStringList left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!atLoad.contains(w))
            left << QLatin1String(w->metaObject()->className());
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
    libExit(0, 0, 0);
}

// A modeless screen whose list holds several batches, and a host that works on
// its own connection between the screen's events: the host finds its
// connection as it left it, its writes and transactions work, and the list
// reads on to its last row without an error.
class HostBetweenEvents : public LoadedModule {
protected:
    void screenLeavesTheHostItsConnection(PGconn *host, int firstId)
    {
        auto hostRuns = [host](const QString &sql) {
            PGresult *r = PQexec(host, sql.toUtf8().constData());
            EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
                << sql.toStdString() << ": " << PQerrorMessage(host);
            const QString first = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
            PQclear(r);
            return first;
        };
        const QString copy = QStringLiteral(
            "insert into veran_fro.equipamento_ctl_temperatura "
            "select %1 + g, codigo_empresa, codigo_equipamento, tipo_equipamento, data_conferencia, "
            "sequencial_transportadora, codigo_motorista, nome_motorista, odometro_horimetro, "
            "marca_equipamento_frio, data_hora_finalizacao, temperatura_veiculo, temperatura_termometro, "
            "observacao from veran_fro.equipamento_ctl_temperatura t, generate_series(1, %2) g "
            "where t.id_equipamento_ctl_temperatura = (select min(id_equipamento_ctl_temperatura) "
            "from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1)");
        const QString count = QStringLiteral(
            "select count(*) from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1");
        db->Exec(copy.arg(firstId).arg(250));
        const int atOpen = db->Scalar(count).toInt();
        ASSERT_GT(atOpen, 300);
        hostRuns(QStringLiteral("insert into veran.veran_session(name, c_value, n_value) "
                                "values ('*BDE*DEFAULT COMPANY', '1', 1)"));
        dbSync(0, reinterpret_cast<std::intptr_t>(host), 0);

        QStringList dialogs; // any modal box the screen raises is an error here
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                QStringList texts{w->windowTitle()};
                for (QLabel *l : w->findChildren<QLabel *>())
                    texts << l->text();
                dialogs << texts.join(QLatin1Char(' '));
                w->close();
            }
        });
        closer.start(20);

        screen(0, 0x0100, 0);
        QWidget *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Aferição Temperatura Veicular"))
                form = w;
        ASSERT_NE(form, nullptr) << dialogs.join(QLatin1Char('|')).toStdString();
        QRadioButton *todas = nullptr;
        for (QRadioButton *r : form->findChildren<QRadioButton *>())
            if (r->text() == QLatin1String("Todas"))
                todas = r;
        ASSERT_NE(todas, nullptr);
        todas->setFocus();
        QTest::keyClick(todas, Qt::Key_Space);
        QTableView *grid = form->findChild<QTableView *>();
        ASSERT_NE(grid, nullptr);
        QAbstractItemModel *rows = grid->model();
        EXPECT_GE(rows->rowCount(), 100);
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);

        // The host between two events: a write, a transaction undone, a setting,
        // and a transaction of its own left open while the user scrolls.
        for (const char *sql :
             {"update veran_fro.equipamento set modelo = modelo where codigo_equipamento = -1", "begin",
              "delete from veran_fro.equipamento_ctl_temperatura", "rollback", "set datestyle to 'SQL, MDY'", "begin"})
            hostRuns(QString::fromLatin1(sql));
        hostRuns(copy.arg(firstId + 1000).arg(1));

        while (rows->canFetchMore(QModelIndex())) {
            rows->fetchMore(QModelIndex()); // as the grid does when scrolled to its end
            QCoreApplication::processEvents();
        }
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Every gauging there at open, once; the host's own row, in its
        // transaction, may show, as the batches read in the host's session.
        EXPECT_GE(rows->rowCount(), atOpen);
        EXPECT_LE(rows->rowCount(), atOpen + 1);
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_INTRANS);
        EXPECT_EQ(hostRuns(count).toInt(), atOpen + 1); // the host's own row, still its own
        hostRuns(QStringLiteral("rollback"));
        hostRuns(QStringLiteral("reset datestyle"));
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QLatin1Char('|')).toStdString();
        closer.stop();
        form->close(); // the user closes the screen before the host lets the module go
        QCoreApplication::processEvents();
        libExit(0, 0, 0);
        EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    }
};

TEST_F(HostBetweenEvents, ListsReadOnBetweenTheHostsWork)
{
    screenLeavesTheHostItsConnection(db->Connection(), 500000);
}

// A login allowed one connection: the module needs none of its own, the
// host's connection serves every batch.
TEST_F(HostBetweenEvents, ListsReadOnTheHostsConnectionWhenNoOtherCanBeOpened)
{
    const QString login = db->Name() + QStringLiteral("_um");
    db->Admin(QStringLiteral("create role %1 login connection limit 1 in role veran_user").arg(login));
    const QByteArray info = "dbname=" + db->Name().toUtf8() + " user=" + login.toUtf8();
    PGconn *host = PQconnectdb(info.constData());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    screenLeavesTheHostItsConnection(host, 700000);
    PQfinish(host);
    db->Admin(QStringLiteral("drop role %1").arg(login));
}

// Several screens in one host: each list opens its own entry form, bound to
// its own gauging, whatever was opened or closed since.
class TwoScreens : public LoadedModule {
protected:
    // The visible gauging screens.
    static QList<QWidget *> screens()
    {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Aferição Temperatura Veicular"))
                found << w;
        return found;
    }

    // The screen the export opens now (the host's widget list has no order).
    QWidget *openScreen(std::intptr_t mode)
    {
        const QList<QWidget *> before = screens();
        screen(0, mode, 0);
        for (QWidget *w : screens())
            if (!before.contains(w))
                return w;
        return nullptr;
    }

    // Presses Ins on a list and gives back the entry form that opened; it is
    // closed again without saving.
    static QWidget *newGaugingOn(QWidget *list)
    {
        QPointer<QWidget> opened;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Não"))
                    return b->click(); // the save question
            if (!opened) {
                opened = w;
                // Queued: closing asks the save question, which this timer answers.
                QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
            }
        });
        answer.start(20);
        list->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list)); // shortcuts follow the active window
        QTest::keyClick(list, Qt::Key_Insert);
        return opened;
    }
};

TEST_F(TwoScreens, EachListOpensItsOwnEntryForm)
{
    dbSync(0, reinterpret_cast<std::intptr_t>(db->Connection()), 0);
    const struct {
        const char *label;
        bool secondModal;
    } cases[] = {{"two modeless screens", false}, {"a modeless screen, then a modal one closed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QWidget *first = openScreen(0x0100);
        ASSERT_NE(first, nullptr);
        QWidget *second = nullptr;
        if (c.secondModal) {
            // Polled, not a single shot: on a busy machine the screen may take
            // longer than any fixed delay to come up, and then nothing closes it.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (QWidget *w = QApplication::activeModalWidget())
                    w->close();
            });
            closer.start(20);
            screen(0, 0x0101, 0); // returns when closed
        } else {
            second = openScreen(0x0100);
            ASSERT_NE(second, nullptr);
        }

        QWidget *entry = newGaugingOn(first);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->parentWidget(), first);
        EXPECT_EQ(entry->windowTitle(), QStringLiteral("Aferição Temperatura Veicular - Detalhe"));
        if (second) {
            QWidget *other = newGaugingOn(second);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->parentWidget(), second);
            EXPECT_NE(other, entry);
        }
    }
    libExit(0, 0, 0);
    EXPECT_TRUE(screens().isEmpty()); // LibExit lets none outlive the library
}

// However the host ends, the module's unloading does not crash its process.
TEST_F(LoadedModule, UnloadingIsSafeInEveryOrder)
{
    const QStringList endings[] = {{QStringLiteral("libexit"), QStringLiteral("dlclose")},
                                   {QStringLiteral("libexit")},
                                   {},
                                   {QStringLiteral("dlclose")}};
    for (const QStringList &ending : endings) {
        SCOPED_TRACE(ending.join(QLatin1Char(' ')).toStdString());
        QProcess host;
        host.start(QStringLiteral(HOST_THAT_EXITS), QStringList{db->Name()} + ending);
        ASSERT_TRUE(host.waitForFinished(60000));
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
        EXPECT_EQ(host.exitCode(), 0);
    }
}

} // namespace
