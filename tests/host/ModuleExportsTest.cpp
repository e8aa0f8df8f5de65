// The built module library as the host uses it: loaded with dlopen, driven
// through its three exports only.
#include "TestDatabase.h"

#include <QProcess>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <dlfcn.h>

namespace {

using Export = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

TEST(ModuleExports, TheDynamicSymbolTableHoldsExactlyTheThreeExports)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(AFERICAO_MODULE_PATH)});
    ASSERT_TRUE(nm.waitForFinished());
    QStringList names;
    for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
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
    EXPECT_EQ(db->Scalar(QStringLiteral("select string_agg(name, ',') from veran.veran_session")), QStringLiteral("HOST"));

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

TEST_F(LoadedModule, LoadsAgainAfterUnloading)
{
    dbSync(0, reinterpret_cast<std::intptr_t>(db->Connection()), 0);
    libExit(0, 0, 0);
}

} // namespace
