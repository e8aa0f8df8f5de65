// The questions across gaugings: an equipment's history, the company's due
// list and thermometer drift, on a fresh copy of the demo database with
// fixture rows of their own (companies 91 to 94, equipment 95001 on, gauging
// keys from 950001).
#include "ExpectThrows.h"
#include "DerivaTermometro.h"
#include "ErpRows.h"
#include "Exception.h"
#include "HistoricoEquipamento.h"
#include "ModuleFixture.h"
#include "Rotinas.h"
#include "TQuery.h"
#include "VencimentosAfericao.h"

#include <gtest/gtest.h>

namespace {

class HistoricoVencimentosTest : public ModuleFixture {
protected:
    HistoricoVencimentosTest() : ModuleFixture(db) {}

    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("historico_vencimentos"));
        const ErpRows erp(*db);
        erp.Insere(ErpRows::Proprietario{95001});
        erp.Insere(ErpRows::Transportadora{95001, QStringLiteral("Frio Sul")});
        for (int n = 1; n <= 12; ++n)
            erp.Insere(ErpRows::Equipamento{95000 + n, QStringLiteral("ZZB-%1").arg(n, 4, 10, QLatin1Char('0')), 95001,
                                            QStringLiteral("Carreta frigorífica"), QStringLiteral("M%1").arg(n)});
        // 91 and 92 judge by different ranges; 93 gauges every 10 days; 94 has
        // no interval; 95's interval is 0 days.
        erp.Insere(ErpRows::Empresa{91, QStringLiteral("Empresa Noventa e Um")});
        erp.Insere(ErpRows::Empresa{92, QStringLiteral("Empresa Noventa e Dois"), {}, true, kFaixas92});
        erp.Insere(ErpRows::Empresa{93, QStringLiteral("Empresa Noventa e Três")});
        erp.Insere(ErpRows::Empresa{94, QStringLiteral("Empresa Noventa e Quatro"), {}, true, {}, QVariant()});
        erp.Insere(ErpRows::Empresa{95, QStringLiteral("Empresa Noventa e Cinco"), {}, true, {}, 0});
        // 96 has no parameters row at all; 97 is another with a 10-day interval.
        erp.Insere(ErpRows::Empresa{96, QStringLiteral("Empresa Noventa e Seis"), {}, false});
        erp.Insere(ErpRows::Empresa{97, QStringLiteral("Empresa Noventa e Sete")});
        // Out of service: 13 written off 20 days ago, 14 inactive; 15 is to be written off next month.
        erp.Insere(ErpRows::Equipamento{95013, QStringLiteral("ZZB-0013"), 95001, QStringLiteral("Carreta frigorífica"),
                                        QStringLiteral("M13"),
                                        QDateTime(QDate::currentDate().addDays(-20), QTime(8, 0))});
        erp.Insere(ErpRows::Equipamento{95014, QStringLiteral("ZZB-0014"), 95001});
        db->Exec(
            QStringLiteral("update veran_fro.equipamento set ativo_inativo = 'I' where codigo_equipamento = 95014"));
        erp.Insere(ErpRows::Equipamento{95015, QStringLiteral("ZZB-0015"), 95001, QStringLiteral("Carreta frigorífica"),
                                        QStringLiteral("M15"),
                                        QDateTime(QDate::currentDate().addDays(30), QTime(8, 0))});
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    static inline const ErpRows::Faixas kFaixas92{6, 8, -20, -16, -30, -22};

    // A gauging `diasAtras` days ago at 15:30; no temperature is null.
    static void afericao(int id, int empresa, int equipamento, int diasAtras, QVariant veiculo, QVariant termometro)
    {
        ErpRows::Afericao a{id, empresa, 95000 + equipamento, 95001};
        a.diasAtras = diasAtras;
        a.hora = QStringLiteral("15:30");
        a.temperaturaVeiculo = veiculo;
        a.temperaturaTermometro = termometro;
        ErpRows(*db).Insere(a);
    }

    static QDate hoje() { return QDate::fromString(db->Scalar(QStringLiteral("select current_date")), Qt::ISODate); }

    static TestDatabase *db;
};

TestDatabase *HistoricoVencimentosTest::db = nullptr;

// Equipment 1 moves from company 91 to 92, whose ranges differ: each reading is
// judged by its own company's ranges, as the list shows it there.
TEST_F(HistoricoVencimentosTest, HistoryCrossesCompaniesWithTheirOwnRangesOldestFirst)
{
    afericao(950001, 91, 1, 40, 3, 3);     // before the period
    afericao(950002, 91, 1, 30, 3, 1.1);   // resfriado in 91; differs by 1.9
    afericao(950003, 91, 1, 20, -14, -16); // congelado MI in 91; differs by 2.0
    afericao(950004, 92, 1, 10, 3, 0.9);   // 92 chills at 6..8: failed; differs by 2.1
    afericao(950005, 92, 1, 5, 7, QVariant());
    afericao(950006, 92, 2, 5, 7, 7); // another equipment

    const HistoricoEquipamento h = LeHistoricoEquipamento(95001, hoje().addDays(-35), hoje().addDays(-5), 2.0);
    EXPECT_EQ(h.placa, QStringLiteral("ZZB-0001"));
    ASSERT_EQ(h.leituras.size(), 4u);
    const struct {
        double id, empresa;
        const char *status;
        bool reprovada, derivou;
    } esperado[] = {
        {950002, 91, "Aprovado Resfriado - MI", false, false},
        {950003, 91, "Aprovado Congelado - MI", false, false},
        {950004, 92, "Reprovado", true, true},
        {950005, 92, "Aprovado Resfriado - MI", false, false},
    };
    for (size_t i = 0; i < h.leituras.size(); ++i) {
        SCOPED_TRACE(i);
        const LeituraHistorico &l = h.leituras[i];
        EXPECT_EQ(l.id, esperado[i].id);
        EXPECT_EQ(l.empresa, esperado[i].empresa);
        EXPECT_EQ(l.status, QString::fromUtf8(esperado[i].status));
        EXPECT_EQ(l.reprovada, esperado[i].reprovada);
        EXPECT_EQ(l.derivou, esperado[i].derivou);
    }
    EXPECT_EQ(h.leituras[2].resfriadoIni.toDouble(), 6.0) << "the ranges the reading was judged by";
    EXPECT_FALSE(h.leituras[3].diferencaTermometro.isValid()) << "no thermometer reading: no difference";
    EXPECT_EQ(h.reprovadas, 1);
    EXPECT_EQ(h.derivadas, 1);

    EXPECT_EQ(LeHistoricoEquipamento(95001, {}, {}, 2.0).leituras.size(), 5u) << "an open period";
    EXPECT_EQ(LeHistoricoEquipamento(95001, hoje().addDays(-5), hoje().addDays(-5), 2.0).leituras.size(), 1u)
        << "the last day counts whole";

    // The ERP keeps one set of ranges per company: once 92's change, its past
    // readings are judged by the new ones, in the history as in the list.
    ErpRows(*db).AlteraFaixas(92, {}); // chilled now 0..5
    const HistoricoEquipamento depois = LeHistoricoEquipamento(95001, hoje().addDays(-35), hoje().addDays(-5), 2.0);
    ErpRows(*db).AlteraFaixas(92, kFaixas92);
    ASSERT_EQ(depois.leituras.size(), 4u);
    EXPECT_EQ(depois.leituras[2].status, QStringLiteral("Aprovado Resfriado - MI"));
    EXPECT_EQ(depois.leituras[2].resfriadoIni.toDouble(), 0.0);
    EXPECT_EQ(depois.leituras[3].status, QStringLiteral("Reprovado")) << "7 degrees is out of 0..5";
    EXPECT_EQ(depois.reprovadas, 1);
    db->Exec(QStringLiteral(
        "delete from veran_fro.equipamento_ctl_temperatura where id_equipamento_ctl_temperatura >= 950001"));
}

TEST_F(HistoricoVencimentosTest, PlatesAndEquipmentThatDoNotExistAreNamed)
{
    EXPECT_EQ(EquipamentoDaPlaca(QStringLiteral("ZZB-0003")), 95003);
    EXPECT_EQ(EquipamentoDaPlaca(QStringLiteral("zzb 0003")), 95003) << "as the lookup shows it";
    EXPECT_EQ(EquipamentoDaPlaca(QStringLiteral("ZZB0003")), 95003) << "typed without the hyphen";
    EXPECT_EQ(EquipamentoDaPlaca(QStringLiteral(" zzb0003 ")), 95003);
    expectThrowsWith<Exception>([] { EquipamentoDaPlaca(QStringLiteral("ZZZ-9999")); },
                                QStringLiteral("Placa informada não encontrada!"));
    expectThrowsWith<Exception>([] { LeHistoricoEquipamento(99999, {}, {}, 2.0); },
                                QStringLiteral("Equipamento 99999 não encontrado."));
}

TEST(DerivaTermometroTest, TheToleranceItselfIsStillAgreement)
{
    const struct {
        const char *veiculo, *termometro;
        bool derivou;
    } casos[] = {{"-18", "-16.1", false}, {"-18", "-16", false}, {"-18", "-15.9", true},
                 {"4", "6", false},       {"6.1", "4", true},    {"", "4", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.veiculo) + " / " + c.termometro);
        const QVariant veiculo = *c.veiculo ? QVariant(QString::fromLatin1(c.veiculo).toDouble()) : QVariant();
        EXPECT_EQ(Derivou(DiferencaTermometro(veiculo, QString::fromLatin1(c.termometro).toDouble()), 2.0), c.derivou);
    }
}

// A setting typed the Brazilian way is read; one the module cannot read is
// refused with its name and value, never turned into the default.
TEST(DerivaTermometroTest, ToleranceSettingIsReadOrRefusedNeverGuessed)
{
    const struct {
        const char *valor;
        double lido; // < 0: refused
    } casos[] = {{"1.5", 1.5}, {"2,5", 2.5}, {" 3 ", 3.0}, {"0", 0.0},    {",5", 0.5},   {"abc", -1},    {"-1", -1},
                 {"", -1},     {"nan", -1},  {"inf", -1},  {"1e999", -1}, {"2,5,1", -1}, {"1.000,5", -1}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        qputenv("AFERICAO_TOLERANCIA_TERMOMETRO", c.valor);
        if (c.lido >= 0) {
            EXPECT_EQ(ToleranciaTermometro(), c.lido);
            continue;
        }
        expectThrowsWith<Exception>([] { ToleranciaTermometro(); },
                                    QStringLiteral(
                                        "O ajuste AFERICAO_TOLERANCIA_TERMOMETRO tem o valor \"%1\", que não é "
                                        "um número a partir de 0 (use vírgula ou ponto para os decimais).")
                                        .arg(QString::fromLatin1(c.valor)),
                                    "read as a number");
    }
    qunsetenv("AFERICAO_TOLERANCIA_TERMOMETRO");
    EXPECT_EQ(ToleranciaTermometro(), 2.0) << "unset: the default";
}

// Company 93 gauges every 10 days; the list warns 3 days ahead.
TEST_F(HistoricoVencimentosTest, DueListBoundariesMostUrgentFirstAndNoIntervalApart)
{
    afericao(950101, 93, 3, 11, 2, 4.5); // overdue by one day
    afericao(950102, 93, 4, 10, 2, 2);   // due today
    afericao(950103, 93, 5, 7, 2, 2);    // due in 3 days: the last day warned
    afericao(950104, 93, 6, 6, 2, 2);    // due in 4 days: not yet
    afericao(950105, 93, 7, 30, 2, 2);   // its latest gauging is company 91's: not 93's
    afericao(950106, 91, 7, 2, 2, 2);
    afericao(950107, 94, 8, 50, 2, 2); // no interval
    // Older readings (lower keys): equipment 3 drifted in each of its last
    // three readings, 4 in two of three.
    afericao(950091, 93, 3, 40, 2, 4.5);
    afericao(950092, 93, 3, 30, 2, 4.5);
    afericao(950093, 93, 3, 20, 2, 4.5);
    afericao(950094, 93, 4, 40, 2, 4.5);
    afericao(950095, 93, 4, 30, 2, 4.5);

    const ListaVencimentos lista = LeVencimentos(93, 3, 2.0);
    EXPECT_EQ(lista.hoje, hoje());
    QStringList vistos;
    for (const Vencimento &v : lista.itens)
        vistos << QStringLiteral("%1 %2 %3").arg(v.placa, TextoSituacao(v.situacao)).arg(v.dias);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("ZZB-0003 Vencida -1"), QStringLiteral("ZZB-0004 Vence hoje 0"),
                                   QStringLiteral("ZZB-0005 A vencer 3")}));
    EXPECT_EQ(lista.itens[0].proximaAcao, hoje().addDays(-1));
    EXPECT_EQ(lista.contagem(SituacaoVencimento::Vencida), 1);
    EXPECT_EQ(lista.contagem(SituacaoVencimento::VenceHoje), 1);
    EXPECT_EQ(lista.contagem(SituacaoVencimento::AVencer), 1);
    EXPECT_TRUE(lista.itens[0].ultimasTresDerivaram);
    EXPECT_DOUBLE_EQ(lista.itens[0].diferencaTermometro.toDouble(), 2.5);
    EXPECT_FALSE(lista.itens[1].ultimasTresDerivaram) << "two of its last three";

    const ListaVencimentos semIntervalo = LeVencimentos(94, 3, 2.0);
    EXPECT_TRUE(semIntervalo.itens.empty());
    ASSERT_EQ(semIntervalo.semIntervalo.size(), 1u);
    EXPECT_EQ(semIntervalo.semIntervalo[0].placa, QStringLiteral("ZZB-0008"));
    EXPECT_EQ(semIntervalo.contagem(SituacaoVencimento::SemIntervalo), 1);
    EXPECT_EQ(LeVencimentos(93, 4, 2.0).itens.size(), 4u) << "four days ahead takes equipment 6 too";

    afericao(950108, 95, 9, 1, 2, 2);
    expectThrowsWith<Exception>([] { LeVencimentos(95, 3, 2.0); },
                                QStringLiteral("O intervalo entre aferições da empresa 95 é de 0 dias: corrija-o nos "
                                               "parâmetros da empresa para calcular os vencimentos."),
                                "an interval of 0 days has no due date");
}

// "Latest" is the latest by date: an older reading typed in late (a greater
// key) neither hides the newer one nor lends it its verdict.
TEST_F(HistoricoVencimentosTest, DueListTakesTheLatestByDateAndLeavesOutEquipmentOutOfService)
{
    afericao(950201, 97, 10, 1, 2, 2);    // yesterday, passing
    afericao(950202, 97, 10, 30, 20, 20); // a month ago, failing, typed in today
    afericao(950203, 97, 13, 30, 2, 2);   // written off: not listed, though overdue
    afericao(950204, 97, 14, 30, 2, 2);   // inactive: not listed
    afericao(950205, 97, 15, 30, 2, 2);   // written off only next month: overdue
    afericao(950206, 97, 11, 2, 2, 2);    // in 8 days: not yet
    afericao(950207, 97, 11, 40, 20, 20); // an old failure typed in late: does not count

    const ListaVencimentos lista = LeVencimentos(97, 3, 2.0);
    QStringList vistos;
    for (const Vencimento &v : lista.itens)
        vistos
            << QStringLiteral("%1 %2 %3 %4").arg(v.placa, TextoSituacao(v.situacao)).arg(v.dias).arg(v.ultimaAfericao);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("ZZB-0015 Vencida -20 950205")}));

    const ListaVencimentos amplo = LeVencimentos(97, 9, 2.0);
    ASSERT_EQ(amplo.itens.size(), 3u);
    EXPECT_EQ(amplo.itens[1].placa, QStringLiteral("ZZB-0011"));
    EXPECT_EQ(amplo.itens[1].ultimaAfericao, 950206);
    EXPECT_EQ(amplo.itens[2].placa, QStringLiteral("ZZB-0010"));
    EXPECT_EQ(amplo.itens[2].ultimaAfericao, 950201);
    EXPECT_EQ(amplo.itens[2].status, QStringLiteral("Aprovado Resfriado - MI"));
    EXPECT_EQ(amplo.itens[2].dias, 9);
    EXPECT_EQ(amplo.itens[2].dataUltima.time(), QTime(15, 30)) << "the time of the gauging is kept";
    db->Exec(QStringLiteral(
        "delete from veran_fro.equipamento_ctl_temperatura where id_equipamento_ctl_temperatura between 950201 and 950299"));
}

// A failed latest gauging is not cleared: listed first, whatever its date.
TEST_F(HistoricoVencimentosTest, DueListPutsAFailedLatestGaugingFirst)
{
    afericao(950301, 97, 10, 1, 2, 2);    // due in 9 days, passing: not listed
    afericao(950302, 97, 11, 2, 20, 20);  // due in 8 days, failed
    afericao(950303, 97, 12, 12, 2, 5.5); // overdue by 2, drifted by 3.5 in its latest reading only

    const ListaVencimentos lista = LeVencimentos(97, 3, 2.0);
    ASSERT_EQ(lista.itens.size(), 2u);
    EXPECT_EQ(lista.itens[0].placa, QStringLiteral("ZZB-0011"));
    EXPECT_EQ(lista.itens[0].situacao, SituacaoVencimento::Reprovada);
    EXPECT_EQ(lista.itens[0].dias, 8);
    EXPECT_EQ(lista.itens[1].situacao, SituacaoVencimento::Vencida);
    EXPECT_TRUE(lista.itens[1].ultimaDerivou) << "a latest difference of 3.5 is flagged";
    EXPECT_FALSE(lista.itens[1].ultimasTresDerivaram);
    EXPECT_EQ(lista.contagem(SituacaoVencimento::Reprovada), 1);
    db->Exec(QStringLiteral(
        "delete from veran_fro.equipamento_ctl_temperatura where id_equipamento_ctl_temperatura between 950301 and 950399"));
}

// A company with no parameters row still has gaugings: the history shows them
// (with no ranges to judge by) and the due list lists its equipment apart.
TEST_F(HistoricoVencimentosTest, CompanyWithoutParametersKeepsItsGaugings)
{
    afericao(950401, 96, 12, 20, 3, 3);
    afericao(950402, 91, 12, 10, 3, 3);

    const HistoricoEquipamento h = LeHistoricoEquipamento(95012, {}, {}, 2.0);
    ASSERT_EQ(h.leituras.size(), 2u);
    EXPECT_EQ(h.leituras[0].empresa, 96);
    EXPECT_FALSE(h.leituras[0].classificada);
    EXPECT_EQ(h.leituras[0].status, QStringLiteral("Sem faixas na empresa"));
    EXPECT_FALSE(h.leituras[0].reprovada);
    EXPECT_TRUE(h.leituras[1].classificada);
    EXPECT_EQ(h.reprovadas, 0);

    afericao(950403, 96, 11, 5, 3, 3);
    const ListaVencimentos lista = LeVencimentos(96, 3, 2.0);
    EXPECT_EQ(lista.razaoEmpresa, QStringLiteral("Empresa Noventa e Seis"));
    EXPECT_TRUE(lista.itens.empty());
    ASSERT_EQ(lista.semIntervalo.size(), 1u) << "equipment 12's latest is company 91's";
    EXPECT_EQ(lista.semIntervalo[0].placa, QStringLiteral("ZZB-0011"));

    expectThrowsWith<Exception>([] { LeVencimentos(9999, 3, 2.0); },
                                QStringLiteral("Empresa 9999 não encontrada ou não permitida a este usuário."));
    db->Exec(QStringLiteral(
        "delete from veran_fro.equipamento_ctl_temperatura where id_equipamento_ctl_temperatura between 950401 and 950499"));
}

// The range and deviation texts are the database's TO_CHAR of a number, which
// follows the session's numeric characters as an Oracle session's does: the
// decimal comma unless the session says otherwise.
TEST_F(HistoricoVencimentosTest, NumberTextFollowsTheSessionNumericCharacters)
{
    auto texto = [] {
        auto q = ConsultaTemporaria({QStringLiteral("SELECT TO_CHAR(-16.5), TO_CHAR(:n - 2), TO_CHAR(3) FROM DUAL")});
        q->ParamByName(QStringLiteral("n")).SetAsFloat(0.5);
        q->Open();
        return QStringList{q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString()};
    };
    EXPECT_EQ(texto(), (QStringList{QStringLiteral("-16,5"), QStringLiteral("-1,5"), QStringLiteral("3")}));
    auto set = ConsultaTemporaria(
        {QStringLiteral("SELECT set_config('veran.nls_numeric_characters', '.,', false) FROM DUAL")});
    set->Open();
    EXPECT_EQ(texto(), (QStringList{QStringLiteral("-16.5"), QStringLiteral("-1.5"), QStringLiteral("3")}));
    auto volta = ConsultaTemporaria(
        {QStringLiteral("SELECT set_config('veran.nls_numeric_characters', '', false) FROM DUAL")});
    volta->Open();
    EXPECT_EQ(texto()[0], QStringLiteral("-16,5"));
}

} // namespace
