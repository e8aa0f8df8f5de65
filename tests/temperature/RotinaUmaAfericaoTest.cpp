// The narrowed gauging list installed as a routine on the server: it answers
// what the text answers, the screen reads one gauging through it when it is
// installed, and the text serves again when it is not (or no longer).
#include "ConsultasAfericao.h"
#include "InstalacaoUmaAfericao.h"
#include "ModuleFixture.h"
#include "TField.h"
#include "TQuery.h"
#include "U_AfericaoTemperaturaVeicular.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Compares the narrowed list as text and as an installed server routine, and checks which of the
// two the screen's print query used.
class RotinaUmaAfericaoTest : public ModuleFixture {
protected:
    RotinaUmaAfericaoTest() : ModuleFixture(db) {}
    // No fixture rows of its own: the cases read the demo data's gaugings.
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("rotina_uma_afericao")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(1)"));
        instala(); // a test may have dropped it
    }
    // The form is destroyed before the next test's SetUp reinstalls the routine.
    void TearDown() override { form.reset(); }

    // Run while the routine may already exist: SetUp installs it, then the loop in
    // WithoutTheRoutineTheTextServes installs it again.
    static void instala() { db->Admin(SqlDaRotinaUmaAfericao()); }
    static void remove()
    {
        // Dropped by the signature AssinaturaUmaAfericao gives.
        db->Admin(QStringLiteral("DROP FUNCTION %1").arg(AssinaturaUmaAfericao()));
    }

    // The same binding is applied to either SQL, so any difference in the answers comes from the
    // SQL alone.
    static std::unique_ptr<TQuery> abre(const QStringList &texto, double empresa, ModoAfericoes modo, double chave)
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Data_Base");
        q->SQL().Assign(texto);
        AplicaUmaAfericao(*q, empresa, modo, chave);
        q->Open();
        return q;
    }

    void showForm()
    {
        form = std::make_unique<TF_AfericaoTemperaturaVeicular>();
        // The global is pointed at the fixture-owned form before it is shown.
        F_AfericaoTemperaturaVeicular = form.get();
        form->Show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // An open, non-empty table guarantees a current row to print.
        ASSERT_TRUE(form->MainTable->Active());
        ASSERT_FALSE(form->MainTable->IsEmpty());
    }
    // The sheet's query of the current row, as Ctrl+P opens it.
    QString folhaDaLinhaAtual()
    {
        form->PreparaRelatorio();
        // Exactly one row, with the current row's key.
        EXPECT_EQ(form->Q_Relatorio->RecordCount(), 1);
        EXPECT_EQ(form->Q_Relatorio->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat(),
                  form->MainTable->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat());
        // The SQL text shows whether the routine or the text was used.
        return form->Q_Relatorio->SQL().Text();
    }
    static bool pelaRotina(const QString &texto) { return texto.contains(RotinaUmaAfericao()); }

    static TestDatabase *db;
    std::unique_ptr<TF_AfericaoTemperaturaVeicular> form;
};

TestDatabase *RotinaUmaAfericaoTest::db = nullptr;

TEST_F(RotinaUmaAfericaoTest, AnswersWhatTheNarrowedTextAnswers)
{
    // The demo data's gaugings of company 1: the newest, the oldest (not the
    // latest of its equipment), and one of company 2.
    const double maisNova = db->Scalar(QStringLiteral("select max(id_equipamento_ctl_temperatura) from "
                                                      "veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1"))
                                .toDouble();
    const double maisAntiga = db->Scalar(QStringLiteral("select min(id_equipamento_ctl_temperatura) from "
                                                        "veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1"))
                                  .toDouble();
    const double daEmpresa2 = db->Scalar(QStringLiteral("select max(id_equipamento_ctl_temperatura) from "
                                                        "veran_fro.equipamento_ctl_temperatura where codigo_empresa = 2"))
                                  .toDouble();
    const struct {
        const char *caso;
        double empresa;
        ModoAfericoes modo;
        double chave;
        int linhas;
    } casos[] = {
        {"newest, latest per plate", 1, ModoAfericoes::UltimaPorPlaca, maisNova, 1},
        {"newest, every gauging", 1, ModoAfericoes::Todas, maisNova, 1},
        {"oldest, every gauging", 1, ModoAfericoes::Todas, maisAntiga, 1},
        {"oldest, latest per plate: not listed", 1, ModoAfericoes::UltimaPorPlaca, maisAntiga, 0},
        {"another company's", 1, ModoAfericoes::Todas, daEmpresa2, 0},
        {"its own company's", 2, ModoAfericoes::Todas, daEmpresa2, 1},
        {"no such gauging", 1, ModoAfericoes::Todas, 987654321, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const auto texto = abre(ConsultaUmaAfericao(), c.empresa, c.modo, c.chave);
        const auto rotina = abre(ChamadaUmaAfericao(), c.empresa, c.modo, c.chave);
        ASSERT_EQ(texto->RecordCount(), c.linhas);
        ASSERT_EQ(rotina->RecordCount(), c.linhas);
        // Names and types are compared column by column. Values are compared only when a row
        // exists.
        ASSERT_EQ(rotina->FieldCount(), texto->FieldCount());
        for (int i = 0; i < texto->FieldCount(); ++i) {
            const TField *t = texto->Fields(i);
            const TField *r = rotina->Fields(i);
            EXPECT_EQ(r->FieldName(), t->FieldName());
            EXPECT_EQ(r->DataType(), t->DataType()) << t->FieldName().toStdString();
            if (c.linhas)
                EXPECT_EQ(r->AsString(), t->AsString()) << t->FieldName().toStdString();
        }
    }
}

TEST_F(RotinaUmaAfericaoTest, TheScreenReadsOneGaugingThroughTheRoutineWhenInstalled)
{
    showForm();
    EXPECT_TRUE(pelaRotina(folhaDaLinhaAtual()));
    // The screen's print path must report no error through the fixture.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RotinaUmaAfericaoTest, WithoutTheRoutineTheTextServes)
{
    // Not installed when the screen opens, or dropped while it is open: the
    // sheet reads the same gauging, without an error, through the text.
    for (const bool antesDeAbrir : {true, false}) {
        SCOPED_TRACE(antesDeAbrir ? "dropped before the screen opened" : "dropped while it was open");
        // Reinstalled so each pass starts from an installed routine.
        instala();
        if (antesDeAbrir)
            remove();
        showForm();
        if (!antesDeAbrir) {
            // First proves the open screen uses the routine, then drops it under the screen.
            ASSERT_TRUE(pelaRotina(folhaDaLinhaAtual()));
            remove();
        }
        EXPECT_FALSE(pelaRotina(folhaDaLinhaAtual()));
        // A second read still uses the text, without retrying the routine.
        EXPECT_FALSE(pelaRotina(folhaDaLinhaAtual())); // and stays with it
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // Closes the screen before the next pass opens a new one.
        form.reset();
    }
}

} // namespace
