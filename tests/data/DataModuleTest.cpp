// The shared data module: the self-made connection's preparation, the session
// company, and the grid translation file beside the executable.
#include "ExpectThrows.h"
#include "EDatabaseError.h"
#include "PgDriver.h"
#include "Rotinas.h"
#include "TApplication.h"
#include "TQuery.h"
#include "ModuleFixture.h"
#include "U_Datamodule_Library.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DataModuleTest : public ModuleFixture {
protected:
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("datamodule")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        app->OnException = nullptr; // an error is a box too, as the user sees it
        qputenv("AFERICAO_ROLE_PASSWORD_FILE", qgetenv("PGHOST") + "/role-password");
        qunsetenv("AFERICAO_ROLE_PASSWORD");
    }
    void TearDown() override
    {
        dm.reset();
        QFile::remove(TDataModule_Library::TranslationFilePath());
        QDir().rmdir(TDataModule_Library::TranslationFilePath());
    }
    // A data module whose database opens its own connection to the suite's database.
    void createSelfConnecting(const QString &defaultCompany, bool withCompany = true)
    {
        dm = std::make_unique<TDataModule_Library>(app.get());
        TStrings &p = dm->Database1->Params;
        p.Set(p.IndexOfName(QStringLiteral("SERVER NAME")), QStringLiteral("SERVER NAME=") + db->Name());
        const int company = p.IndexOfName(QStringLiteral("DEFAULT COMPANY"));
        if (withCompany)
            p.Set(company, QStringLiteral("DEFAULT COMPANY=") + defaultCompany);
        else
            p.Assign(QStringList(p.Lines()).mid(0, company) + QStringList(p.Lines()).mid(company + 1));
    }

    static TestDatabase *db;
    std::unique_ptr<TDataModule_Library> dm;
};

TestDatabase *DataModuleTest::db = nullptr;

TEST_F(DataModuleTest, SelfMadeConnectionSetsRoleAndDefaultCompany)
{
    const struct {
        const char *value; // null: parameter absent
        int company;
    } cases[] = {{nullptr, 1}, {"", 1}, {"abc", 1}, {"2", 2}, {"3,0", 3}, {"2.0", 1}, {"1.5", 1}};
    for (const auto &c : cases) {
        createSelfConnecting(QString::fromUtf8(c.value ? c.value : ""), c.value != nullptr);
        EXPECT_EQ(EmpresaAtual().toInt(), c.company) << (c.value ? c.value : "absent"); // the first query connects
        EXPECT_EQ(UsuarioBanco(), db->Scalar(QStringLiteral("select session_user")));
        TQuery role;
        role.DatabaseName = QStringLiteral("Data_Base");
        role.SQL().Add(QStringLiteral("select current_user from dual"));
        role.Open();
        EXPECT_EQ(role.Fields(0)->AsString(), QStringLiteral("veran_user"));
        dm.reset();
    }
}

TEST_F(DataModuleTest, MissingRolePasswordSettingIsNamedInTheError)
{
    qunsetenv("AFERICAO_ROLE_PASSWORD_FILE");
    createSelfConnecting(QStringLiteral("2"));
    expectThrowsWith<Exception>([] { EmpresaAtual(); },
                                QStringLiteral("Senha do papel VERAN_USER não configurada: defina "
                                               "AFERICAO_ROLE_PASSWORD_FILE ou AFERICAO_ROLE_PASSWORD."));
    EXPECT_TRUE(dm->Database1->Connected()); // the connection stays open as far as it got
}

TEST_F(DataModuleTest, WrongRolePasswordIsRefusedWithoutShowingIt)
{
    qunsetenv("AFERICAO_ROLE_PASSWORD_FILE");
    qputenv("AFERICAO_ROLE_PASSWORD", "ERRADA0000000000000000000000X");
    createSelfConnecting(QStringLiteral("2"));
    expectThrowsWith<EDatabaseError>([] { EmpresaAtual(); },
                                     [](const EDatabaseError &e) {
                                         EXPECT_FALSE(e.Message().contains(QStringLiteral("ERRADA")))
                                             << e.Message().toStdString();
                                     });
}

TEST_F(DataModuleTest, SetEmpresaChangesTheSessionCompany)
{
    createSelfConnecting(QStringLiteral("1"));
    dm->SetEmpresa(3);
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
    // Company 3 of the demo data; accented small letters stay small.
    EXPECT_EQ(NomeEmpresa(EmpresaAtual().toDouble()), QStringLiteral("PESCADOS MARé ALTA COMéRCIO E INDúSTRIA LTDA"));
}

// The server ends the module's own connection (a restart, a failover): the
// action that finds it lost says so once; the next one runs on the connection
// opened again, with the role and the company the session had.
TEST_F(DataModuleTest, SelfMadeConnectionComesBackByItself)
{
    createSelfConnecting(QStringLiteral("1"));
    dm->SetEmpresa(3);
    ASSERT_EQ(EmpresaAtual().toInt(), 3);
    db->Admin(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(PQbackendPID(dm->Database1->Handle())));
    try {
        EmpresaAtual();
        FAIL() << "the lost connection went unnoticed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(PgDriver::kConnectionLost)) << e.Message().toStdString();
    }
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
    TQuery role;
    role.DatabaseName = QStringLiteral("Data_Base");
    role.SQL().Add(QStringLiteral("select current_user from dual"));
    role.Open();
    EXPECT_EQ(role.Fields(0)->AsString(), QStringLiteral("veran_user"));
}

TEST_F(DataModuleTest, TranslationFileBesideTheExecutable)
{
    dm = std::make_unique<TDataModule_Library>(app.get());
    EXPECT_FALSE(dm->cxLocalizer->Active); // absent: nothing happens, nothing is messages
    EXPECT_TRUE(messages.isEmpty());
    dm.reset();

    const struct {
        const char *content;
        QString selected;
    } cases[] = {
        {"[Portuguese]\nGridNoData=Sem dados\n[Spanish]\nGridNoData=Sin datos\n[English]\nGridNoData=No data\n",
         QStringLiteral("Spanish")},
        {"[Portuguese (Brazil)]\nGridNoData=Sem dados\n",
         QStringLiteral("Portuguese (Brazil)")}, // one language: its last
    };
    for (const auto &c : cases) {
        QFile f(TDataModule_Library::TranslationFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        dm = std::make_unique<TDataModule_Library>(app.get());
        EXPECT_TRUE(dm->cxLocalizer->Active);
        EXPECT_EQ(dm->cxLocalizer->Languages().value(dm->cxLocalizer->Language()), c.selected);
        dm.reset();
    }
}

TEST_F(DataModuleTest, UnreadableTranslationFileIsShownAndCreationGoesOn)
{
    ASSERT_TRUE(QDir().mkpath(TDataModule_Library::TranslationFilePath())); // a folder cannot be read as a file
    dm = std::make_unique<TDataModule_Library>(app.get());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("traducaodevexpress.ini")));
    EXPECT_FALSE(dm->cxLocalizer->Active);
    EXPECT_EQ(dm->Database1->DatabaseName, QStringLiteral("Data_Base"));
}

} // namespace
