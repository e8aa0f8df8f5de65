// The gauging list query and the company / range queries, run on a fresh copy of
// the demo database with fixture rows of their own (companies 81 to 89,
// equipment, carrier and employee codes from 90001, gauging keys from 900001).
#include "ExpectThrows.h"
#include "ConsultasAfericao.h"
#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "ErpRows.h"
#include "ModuleFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Six range bounds kept as SQL literal text, because they are pasted straight into SQL; that is
// why a fraction is written as "-2.5". The order is chilled start and end, then MI start and end,
// then ME start and end, and faixasDe depends on that order.
struct Faixas {
    const char *resfriadoIni, *resfriadoFim, *miIni, *miFim, *meIni, *meFim; // SQL literals
};
// The bounds given to any company made by empresa() without explicit ranges: chilled 0..5, MI
// -18..-12 and ME -25..-15.
const Faixas kPadrao = {"0", "5", "-18", "-12", "-25", "-15"};

// Every test shares one TestDatabase through the static db. The fixture rows for owner, carrier,
// employee and equipment are inserted once per suite, and each test then adds its own company and
// gauging rows under its own codes.
class ClassificacaoTest : public ModuleFixture {
protected:
    // gtest runs SetUpTestSuite before it constructs the first fixture, so db already points at
    // the suite's database when it is handed to ModuleFixture here.
    ClassificacaoTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("classificacao"));
        const ErpRows erp(*db);
        erp.Insere(ErpRows::Proprietario{.codigo = 90001});
        erp.Insere(ErpRows::Transportadora{.sequencial = 90001, .razaoSocial = QStringLiteral("Transportes Frio Sul")});
        erp.Insere(ErpRows::Funcionario{.codigo = 90001, .nome = QStringLiteral("João Motorista")});
        // Twenty equipment rows, codes 90001 to 90020. arg(n, 4, 10, '0') zero-pads the number to
        // four digits, so n = 6 gives plate "ZZA-0006", which DescriptiveColumns expects for
        // equipment 6.
        for (int n = 1; n <= 20; ++n)
            erp.Insere(ErpRows::Equipamento{.codigo = 90000 + n,
                                            .placa = QStringLiteral("ZZA-%1").arg(n, 4, 10, QLatin1Char('0')),
                                            .proprietario = 90001,
                                            .descricao = QStringLiteral("Carreta frigorífica de três eixos"),
                                            .modelo = QStringLiteral("Modelo %1").arg(n)});
    }
    static void TearDownTestSuite()
    {
        // Runs after the last test of the suite; nulling the pointer leaves nothing pointing at
        // the deleted database.
        delete db;
        db = nullptr;
    }
    // Copies the six literals field by field into the row helper's range type, so both types must
    // list the bounds in the same order.
    static ErpRows::Faixas faixasDe(const Faixas &f)
    {
        return {f.resfriadoIni, f.resfriadoFim, f.miIni, f.miFim, f.meIni, f.meFim};
    }
    // A company with its parameter row (a null interval allowed).
    static void empresa(int codigo, const Faixas &f = kPadrao, const QVariant &dias = 10)
    {
        // The interval defaults to 10 days. IntervalNullGivesNoDateAndRedIconZeroIsRejected passes
        // QVariant() for a null interval and 0 for a zero interval.
        ErpRows(*db).Insere(ErpRows::Empresa{.codigo = codigo, .faixas = faixasDe(f), .diasInspecao = dias});
    }
    // Rewrites the ranges of a company that already exists, so StatusVerdictsAndDeviationTexts can
    // re-judge one gauging against many range sets.
    static void faixas(int codigo, const Faixas &f) { ErpRows(*db).AlteraFaixas(codigo, faixasDe(f)); }

    // Test-side description of a gauging. id is the gauging key. The temperature is a QVariant so
    // callers can pass a literal such as "-16". A null motorista means the gauging has no
    // employee.
    struct Afericao {
        int id;
        int empresa;
        int equipamento; // 1..20 -> plate ZZA-00nn
        QVariant temperatura = 0;
        // diasAtras counts days before the server's today. By DescriptiveColumns, tipo 1 shows as
        // "Carreta", 2 as "Truk" and 3 as "Outros".
        int diasAtras = 0;
        int tipo = 1;
        QVariant motorista;
        QVariant nome;
    };
    // Carrier 90001, at 15:30, finished 2026-01-02 07:08:09; both temperatures alike.
    static void afericao(const Afericao &a)
    {
        // The equipment number is offset by 90000 to reach the suite's equipment rows, and every
        // gauging uses carrier 90001.
        ErpRows(*db).Insere(ErpRows::Afericao{.id = a.id,
                                              .empresa = a.empresa,
                                              .equipamento = 90000 + a.equipamento,
                                              .transportadora = 90001,
                                              .tipo = a.tipo,
                                              .diasAtras = a.diasAtras,
                                              .hora = QStringLiteral("15:30"),
                                              .temperaturaVeiculo = a.temperatura,
                                              .temperaturaTermometro = a.temperatura,
                                              .motorista = a.motorista,
                                              .nomeMotorista = a.nome,
                                              .finalizacao = QDateTime(QDate(2026, 1, 2), QTime(7, 8, 9))});
    }

    // The list query as the list form runs it: a search (mode 0 "Todas", 1 the
    // latest per plate), or with a key the list narrowed to that gauging.
    static std::unique_ptr<TQuery> lista(int empresa, int modo, const QString &placa = QString(),
                                         std::optional<int> id = std::nullopt)
    {
        // Both branches open the query on the "Data_Base" connection, so a database error (for
        // example, the zero interval) surfaces as a throw from Open below.
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Data_Base");
        if (id) {
            q->SQL().Assign(ConsultaUmaAfericao());
            // The int mode is cast to ModoAfericoes, so 0 and 1 stand for the two modes named in
            // the comment above.
            AplicaUmaAfericao(*q, empresa, ModoAfericoes(modo), *id);
        } else {
            q->SQL().Assign(ConsultaAfericoes());
            // The search takes the company as a double. An empty placa leaves the plate segment
            // switched off, as PlateAndKeySegments checks.
            AplicaPesquisa(*q, {.empresa = double(empresa), .modo = ModoAfericoes(modo), .placa = placa});
        }
        q->Open();
        return q;
    }
    static std::unique_ptr<TQuery> umRegistro(int empresa, int id)
    {
        // Uses mode 0, so the key is looked up among all gaugings of the company and not only the
        // latest per plate.
        auto q = lista(empresa, 0, QString(), id);
        // EXPECT rather than ASSERT, so a wrong count is reported but the caller still gets the
        // query and goes on checking fields.
        EXPECT_EQ(q->RecordCount(), 1) << "gauging " << id;
        q->First();
        return q;
    }
    static std::vector<int> chaves(TQuery &q)
    {
        std::vector<int> ids;
        // Collects keys in the order the query returns them, which is how the ordering tests check
        // sorting. The key field is read as a float and then cast to int.
        for (q.First(); !q.Eof(); q.Next())
            ids.push_back(int(q.FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat()));
        return ids;
    }
    static QString texto(TQuery &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo))->AsString(); }
    static bool nulo(TQuery &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo))->IsNull(); }
    // Server's today + offset, as a day count.
    static double hojeMais(int dias)
    {
        // In PostgreSQL, subtracting dates gives a whole number of days, so this is today plus
        // dias counted from 1899-12-30. That is the scale of the AsDateTime value it is compared
        // with; hojeMais(3) is three days after the server's today.
        return db->Scalar(QStringLiteral("select current_date + %1 - date '1899-12-30'").arg(dias)).toDouble();
    }

    static TestDatabase *db;
};

TestDatabase *ClassificacaoTest::db = nullptr;

const QString kSemVariacao; // null deviation

// One status case. t is a SQL literal, so "null" clears the temperature. icone is the expected
// ICONE_RESULTADO: 2 when some range approves, 0 when none does.
struct CasoStatus {
    const char *nome;
    Faixas faixas;
    const char *t;
    const char *status;
    int icone;
    const char *resfriado, *mi, *me;          // per-range verdicts
    const char *varResfriado, *varMi, *varMe; // deviation texts, nullptr = null
};

TEST_F(ClassificacaoTest, StatusVerdictsAndDeviationTexts)
{
    // Range sets with a start above its end, to pin what the query does when bounds are stored
    // upside down: chilled, ME, and both frozen ranges.
    const Faixas resfInvertido = {"5", "0", "-18", "-12", "-25", "-15"};
    const Faixas meInvertido = {"0", "5", "-18", "-12", "-15", "-25"};
    const Faixas congeladosInvertidos = {"0", "5", "-12", "-18", "-15", "-25"};
    // A fractional start bound, which also exercises the comma formatting of the range text.
    const Faixas fracionado = {"-2.5", "5", "-18", "-12", "-25", "-15"};
    // The expected deviations are fixed values, for example 8 against chilled 0..5 gives 3. At the
    // chilled upper bound (5) the chilled deviation is null, yet at the lower bound (0) it is "0",
    // so the two bounds are not treated alike. The per-range verdicts and the STATUS text are
    // checked separately: with ME stored as -15..-25 the ME verdict stays Aprovado while STATUS
    // names only MI.
    const CasoStatus casos[] = {
        {"upper bound of chilled", kPadrao, "5", "Aprovado Resfriado - MI", 2, "Aprovado", "Reprovado", "Reprovado",
         nullptr, "Variação: -17 Cº", "Variação: -20 Cº"},
        {"chilled stored upside down", resfInvertido, "5", "Aprovado Resfriado - MI", 2, "Aprovado", "Reprovado",
         "Reprovado", "Variação: 0 Cº", "Variação: -17 Cº", "Variação: -20 Cº"},
        {"lower bound of chilled", kPadrao, "0", "Aprovado Resfriado - MI", 2, "Aprovado", "Reprovado", "Reprovado",
         "Variação: 0 Cº", "Variação: -12 Cº", "Variação: -15 Cº"},
        {"above every range", kPadrao, "8", "Reprovado", 0, "Reprovado", "Reprovado", "Reprovado", "Variação: 3 Cº",
         "Variação: -20 Cº", "Variação: -23 Cº"},
        {"inside both frozen ranges", kPadrao, "-16", "Aprovado Congelado - MI/ME", 2, "Reprovado", "Aprovado",
         "Aprovado", "Variação: -16 Cº", nullptr, nullptr},
        {"export range upside down", meInvertido, "-16", "Aprovado Congelado - MI", 2, "Reprovado", "Aprovado",
         "Aprovado", "Variação: -16 Cº", nullptr, "Variação: 1 Cº"},
        {"both frozen ranges upside down", congeladosInvertidos, "-16", "Aprovado Congelado - MI/ME", 2, "Reprovado",
         "Aprovado", "Aprovado", "Variação: -16 Cº", "Variação: 4 Cº", "Variação: 1 Cº"},
        {"frozen internal market only", kPadrao, "-13", "Aprovado Congelado - MI", 2, "Reprovado", "Aprovado",
         "Reprovado", "Variação: -13 Cº", nullptr, "Variação: -2 Cº"},
        {"frozen export only", kPadrao, "-20", "Aprovado Congelado - ME", 2, "Reprovado", "Reprovado", "Aprovado",
         "Variação: -20 Cº", "Variação: 2 Cº", nullptr},
        {"no temperature", kPadrao, "null", "Reprovado", 0, "Reprovado", "Reprovado", "Reprovado", nullptr, nullptr,
         nullptr},
        // The stand-in writes a fraction below one with its leading zero, and
        // (as a Brazilian install's numeric characters) a decimal comma.
        {"fractions", fracionado, "-3", "Reprovado", 0, "Reprovado", "Reprovado", "Reprovado", "Variação: 0,5 Cº",
         "Variação: -9 Cº", "Variação: -12 Cº"},
    };
    // One company and one gauging serve every case; the loop rewrites their ranges and temperature
    // instead of inserting new rows.
    empresa(81);
    afericao({900001, 81, 1});
    for (const CasoStatus &c : casos) {
        // Prefixes every failure with the case name, since all cases run in one test.
        SCOPED_TRACE(c.nome);
        faixas(81, c.faixas);
        // Only the vehicle temperature is changed. The thermometer column keeps the 0 written by
        // afericao, so the varying verdicts follow the vehicle column.
        db->Exec(QStringLiteral("update veran_fro.equipamento_ctl_temperatura set temperatura_veiculo = %1"
                                " where id_equipamento_ctl_temperatura = 900001")
                     .arg(QString::fromLatin1(c.t)));
        auto q = umRegistro(81, 900001);
        EXPECT_EQ(texto(*q, "STATUS"), QString::fromUtf8(c.status));
        EXPECT_EQ(q->FieldByName(QStringLiteral("ICONE_RESULTADO"))->AsFloat(), c.icone);
        EXPECT_EQ(texto(*q, "STATUS_RESFRIADO"), QString::fromUtf8(c.resfriado));
        EXPECT_EQ(texto(*q, "STATUS_CONGELADO_MI"), QString::fromUtf8(c.mi));
        EXPECT_EQ(texto(*q, "STATUS_CONGELADO_ME"), QString::fromUtf8(c.me));
        const std::pair<const char *, const char *> variacoes[] = {{"VARIACAO_TEMP_RESFRIADO", c.varResfriado},
                                                                   {"VARIACAO_TEMP_CONGELADO_MI", c.varMi},
                                                                   {"VARIACAO_TEMP_CONGELADO_ME", c.varMe}};
        // A nullptr expectation demands SQL null and not empty text; the failure message prints
        // whatever text came back.
        for (const auto &[campo, esperado] : variacoes) {
            if (esperado)
                EXPECT_EQ(texto(*q, campo), QString::fromUtf8(esperado)) << campo;
            else
                EXPECT_TRUE(nulo(*q, campo)) << campo << ": " << texto(*q, campo).toStdString();
        }
        // Expected-range text, then two blanks, then the deviation (nothing when there is none).
        const QString esperado =
            QStringLiteral("Temperatura esperada de %1 à %2 Cº")
                .arg(QString::fromLatin1(c.faixas.resfriadoIni).replace(QLatin1Char('.'), QLatin1Char(',')),
                     QString::fromLatin1(c.faixas.resfriadoFim).replace(QLatin1Char('.'), QLatin1Char(',')));
        // The _TEMP column holds only the range text, with a dot in a bound shown as a comma, so
        // "-2.5" appears as "-2,5".
        EXPECT_EQ(texto(*q, "DESCRICAO_TEMP_RESFRIADO_TEMP"), esperado);
        // With no deviation the text ends in the two blanks, so the upper-bound case expects
        // "Temperatura esperada de 0 à 5 Cº  " with trailing spaces.
        EXPECT_EQ(texto(*q, "DESCRICAO_TEMP_RESFRIADO"),
                  esperado + QStringLiteral("  ") + (c.varResfriado ? QString::fromUtf8(c.varResfriado) : QString()));
    }
}

TEST_F(ClassificacaoTest, RangeTextsOfFrozenRangesAndBoundsColumns)
{
    // ME is stored as -15..-25. The bounds columns below come back as stored, not reordered, and
    // the range text keeps the same order.
    empresa(82, {"0", "5", "-18", "-12", "-15", "-25"});
    afericao({900011, 82, 2, "-16"});
    auto q = umRegistro(82, 900011);
    EXPECT_EQ(texto(*q, "DESCRICAO_TEMP_CONGELADO_MI_T"), QStringLiteral("Temperatura esperada de -18 à -12 Cº"));
    EXPECT_EQ(texto(*q, "DESCRICAO_TEMP_CONGELADO_ME_T"), QStringLiteral("Temperatura esperada de -15 à -25 Cº"));
    // The -16 gauging sits inside MI, so only the two blanks follow the range text; for ME a
    // deviation of 1 is appended.
    EXPECT_EQ(texto(*q, "DESCRICAO_TEMP_CONGELADO_MI"), QStringLiteral("Temperatura esperada de -18 à -12 Cº  "));
    EXPECT_EQ(texto(*q, "DESCRICAO_TEMP_CONGELADO_ME"),
              QStringLiteral("Temperatura esperada de -15 à -25 Cº  Variação: 1 Cº"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("TEMPERATURA_CONGELADO_ME_INI"))->AsFloat(), -15.0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("TEMPERATURA_CONGELADO_ME_FIM"))->AsFloat(), -25.0);
    // The default 10-day interval from empresa() comes through unchanged in the list row.
    EXPECT_EQ(q->FieldByName(QStringLiteral("QUANTIDADE_DIAS_INSPECAO"))->AsFloat(), 10.0);
}

TEST_F(ClassificacaoTest, NextActionDateAndIcon)
{
    struct Caso {
        int intervalo;
        int diasAtras;
        int icone;
    };
    // The action icon follows the share of the interval that has passed, diasAtras / intervalo ×
    // 100: 8 of 10 is 80 and gives icon 2, and 7 of 10 is 70 and gives icon 1.
    const Caso casos[] = {
        {10, 0, 1},    // share 0
        {10, 7, 1},    // 70
        {10, 8, 2},    // 80
        {100, 99, 2},  // 99
        {200, 199, 3}, // 99.5: neither below 80 nor within 80..99
        {10, 10, 3},   // 100
        {10, 15, 3},   // overdue
    };
    empresa(83);
    afericao({900021, 83, 3});
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.diasAtras << " of " << c.intervalo << " days");
        // Each case rewrites company 83's interval and then the gauging's date, and the same
        // gauging is re-read.
        db->Exec(QStringLiteral("update veran_ven.parametros set quantidade_dias_inspecao = %1"
                                " where codigo_empresa = 83")
                     .arg(c.intervalo));
        // Putting the gauging at 23:59 means the expected date only holds if the time of day is
        // dropped. For 7 days back with an interval of 10, the next action is today + 3.
        db->Exec(QStringLiteral("update veran_fro.equipamento_ctl_temperatura"
                                " set data_conferencia = current_date - %1 + interval '23:59'"
                                " where id_equipamento_ctl_temperatura = 900021")
                     .arg(c.diasAtras));
        auto q = umRegistro(83, 900021);
        EXPECT_EQ(q->FieldByName(QStringLiteral("STATUS_ICONE_ACAO"))->AsFloat(), c.icone);
        // The gauging's time of day is cut off before the interval is added.
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("DATA_PROXIMA_ACAO"))->AsDateTime(),
                         hojeMais(c.intervalo - c.diasAtras));
    }
}

TEST_F(ClassificacaoTest, IntervalNullGivesNoDateAndRedIconZeroIsRejected)
{
    // A null interval. The gauging is 3 degrees on equipment 4, type 2, inside the default chilled
    // range.
    empresa(84, kPadrao, QVariant());
    afericao({900031, 84, 4, "3", 2});
    auto q = umRegistro(84, 900031);
    EXPECT_TRUE(nulo(*q, "DATA_PROXIMA_ACAO"));
    // Without an interval there is no date to compare, and the icon is 3 rather than null.
    EXPECT_EQ(q->FieldByName(QStringLiteral("STATUS_ICONE_ACAO"))->AsFloat(), 3.0);
    // The temperature verdict is still computed when the interval is null.
    EXPECT_EQ(texto(*q, "STATUS"), QStringLiteral("Aprovado Resfriado - MI"));

    // Interval 0, the divisor in the elapsed share, so the whole list fails to open rather than
    // returning a null row.
    empresa(85, kPadrao, 0);
    afericao({900032, 85, 5, "3", 2});
    // Mode 1 lists every gauging of company 85, so the error comes from opening the list and not
    // from the key lookup.
    expectThrowsWith<EDatabaseError>([] { lista(85, 1); },
                                     [](const EDatabaseError &e) {
                                         EXPECT_EQ(e.SqlState(), QStringLiteral("22012"))
                                             << e.Message().toStdString(); // division_by_zero
                                     },
                                     "an interval of 0 days must make the database reject the list");
}

TEST_F(ClassificacaoTest, DescriptiveColumns)
{
    empresa(86);
    // 900041 has an employee and no typed name, 900042 has an employee and a typed name, and
    // 900043 has a typed name and no employee.
    afericao({900041, 86, 6, "1", 0, 1, 90001, {}});                              // employee, name from the register
    afericao({900042, 86, 7, "1", 0, 2, 90001, QStringLiteral("Nome Digitado")}); // employee, name typed
    afericao({900043, 86, 8, "1", 0, 3, {}, QStringLiteral("Zé Avulso")});        // no employee
    // Today at midnight, no temperature, no driver, not finished.
    ErpRows(*db).Insere(
        ErpRows::Afericao{.id = 900044, .empresa = 86, .equipamento = 90009, .transportadora = 90001, .tipo = 3});
    struct Caso {
        int id;
        const char *tipo, *motorista, *codigoFuncionario;
    };
    // P_NOME_MOTORISTA is "code - name". A typed name wins over the register's name (900042); with
    // no employee the code side is empty, and with neither side the text is " - ".
    // CODIGO_FUNCIONARIO is empty text when there is no employee.
    const Caso casos[] = {
        {900041, "Carreta", "90001 - João Motorista", "90001"},
        {900042, "Truk", "90001 - Nome Digitado", "90001"},
        {900043, "Outros", " - Zé Avulso", ""},
        {900044, "Outros", " - ", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id);
        // Each case is looked up by its own key, so one row of company 86 is checked at a time.
        auto q = umRegistro(86, c.id);
        EXPECT_EQ(texto(*q, "DESCRICAO_TIPO_EQUIPAMENTO"), QString::fromUtf8(c.tipo));
        EXPECT_EQ(texto(*q, "P_NOME_MOTORISTA"), QString::fromUtf8(c.motorista));
        EXPECT_EQ(texto(*q, "CODIGO_FUNCIONARIO"), QString::fromUtf8(c.codigoFuncionario));
        EXPECT_EQ(texto(*q, "P_RAZAO_TRANSPORTADORA"), QStringLiteral("90001 - Transportes Frio Sul"));
        EXPECT_EQ(texto(*q, "RAZAO_TRANSPORTADORA"), QStringLiteral("Transportes Frio Sul"));
        EXPECT_EQ(texto(*q, "RAZAO_SOCIAL"), QStringLiteral("Empresa 86"));
    }
    auto q = umRegistro(86, 900041);
    // Equipment 6's plate, zero-padded by the suite setup.
    EXPECT_EQ(texto(*q, "PLACA"), QStringLiteral("ZZA-0006"));
    // Only the time part of the finalisation timestamp set by afericao.
    EXPECT_EQ(texto(*q, "HORA_FINALIZACAO"), QStringLiteral("07:08:09"));
    // The description is cut at 30 characters.
    EXPECT_EQ(texto(*q, "DESCRICAO_EQUIPAMENTO"), QStringLiteral("ZZA-0006 - Carreta frigorífica"));
    EXPECT_EQ(texto(*q, "NOME_MOTORISTA"), QString()); // the table's own column comes through as stored
    // 900044 was inserted without a finalisation, so its time column is null.
    EXPECT_TRUE(nulo(*umRegistro(86, 900044), "HORA_FINALIZACAO"));
}

TEST_F(ClassificacaoTest, AllOrLatestPerEquipmentNewestFirst)
{
    // Two companies, so the latest-per-equipment mode can be shown to look across companies.
    empresa(87);
    empresa(88);
    afericao({900051, 87, 10});
    afericao({900052, 87, 10}); // latest of equipment 10
    afericao({900053, 87, 11});
    afericao({900054, 88, 11}); // equipment 11's latest is another company's
    afericao({900050, 87, 12}); // a smaller key inserted last still sorts last
    {
        auto todas = lista(87, 0);
        // Newest first by key, not by insertion: 900050 was inserted last but has the smallest
        // key.
        EXPECT_EQ(chaves(*todas), (std::vector<int>{900053, 900052, 900051, 900050}));
    }
    {
        auto ultimas = lista(87, 1);
        // Equipment 10 keeps 900052. 900053 is left out because equipment 11's latest gauging is
        // 900054 of company 88, so the latest per equipment is chosen before the company filter.
        EXPECT_EQ(chaves(*ultimas), (std::vector<int>{900052, 900050}));
    }
    auto outra = lista(88, 1);
    // Company 88's only gauging is also equipment 11's latest.
    EXPECT_EQ(chaves(*outra), (std::vector<int>{900054}));
}

TEST_F(ClassificacaoTest, PlateAndKeySegments)
{
    empresa(89);
    afericao({900061, 89, 13});
    afericao({900062, 89, 14});
    afericao({900063, 89, 14});

    // Switched off, a segment's parameters are gone from the query: the list
    // asks for a plate only when a search names one, and for a key only narrowed.
    TQuery q;
    q.SQL().Assign(ConsultaAfericoes());
    EXPECT_EQ(q.Params().FindParam(QStringLiteral("PLACA")), nullptr);
    EXPECT_EQ(q.Params().FindParam(QStringLiteral("id_equipamento_ctl_temperatura")), nullptr);
    // The latest-per-plate parameter is present even before any search is applied.
    EXPECT_NE(q.Params().FindParam(QStringLiteral("ultima_placa")), nullptr);
    AplicaPesquisa(q, {.empresa = 89, .modo = ModoAfericoes::Todas, .placa = QStringLiteral("ZZA-0014")});
    ASSERT_NE(q.Params().FindParam(QStringLiteral("PLACA")), nullptr);
    EXPECT_EQ(q.ParamByName(QStringLiteral("PLACA")).AsString(), QStringLiteral("ZZA-0014"));
    // An empty plate switches the segment off again and removes the PLACA parameter.
    AplicaPesquisa(q, {.empresa = 89, .modo = ModoAfericoes::Todas, .placa = QString()});
    EXPECT_EQ(q.Params().FindParam(QStringLiteral("PLACA")), nullptr);
    // Toggling the plate segment on and off leaves the SQL text as it was loaded.
    EXPECT_EQ(q.SQL().Lines(), ConsultaAfericoes()); // switched on and off again, the same text
    TQuery uma;
    uma.SQL().Assign(ConsultaUmaAfericao());
    EXPECT_EQ(uma.Params().FindParam(QStringLiteral("PLACA")), nullptr);
    // The single-gauging query always carries the key parameter and never the plate one.
    EXPECT_NE(uma.Params().FindParam(QStringLiteral("id_equipamento_ctl_temperatura")), nullptr);

    EXPECT_EQ(chaves(*lista(89, 0)), (std::vector<int>{900063, 900062, 900061}));
    EXPECT_EQ(chaves(*lista(89, 0, QStringLiteral("ZZA-0014"))), (std::vector<int>{900063, 900062}));
    // In mode 1 only equipment 14's latest gauging, 900063, passes the plate filter.
    EXPECT_EQ(chaves(*lista(89, 1, QStringLiteral("ZZA-0014"))), (std::vector<int>{900063}));
    // The plate is compared exactly, so a leading space matches nothing.
    EXPECT_TRUE(chaves(*lista(89, 0, QStringLiteral(" ZZA-0014"))).empty()); // compared exactly
    // An empty plate narrows nothing.
    EXPECT_EQ(chaves(*lista(89, 0, QString())), (std::vector<int>{900063, 900062, 900061}));
    EXPECT_EQ(chaves(*lista(89, 0, QString(), 900062)), (std::vector<int>{900062}));
    // The key segment narrows to that key only within the company and the mode.
    EXPECT_TRUE(chaves(*lista(89, 1, QString(), 900062)).empty());
    // The key belongs to company 89, so looking it up under company 87 returns nothing.
    EXPECT_TRUE(chaves(*lista(87, 0, QString(), 900062)).empty());
}

TEST_F(ClassificacaoTest, RangesOfOneCompany)
{
    // The fractional bound 1.5 is passed as a SQL literal and read back as a number.
    empresa(71, {"1.5", "4", "-19", "-11", "-26", "-14"});
    TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL().Assign(ConsultaParametros());
    // AplicaParametros selects the company; a company with a parameter row gives exactly one row.
    AplicaParametros(q, 71);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEMPERATURA_RESFRIADO_INI"))->AsFloat(), 1.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEMPERATURA_RESFRIADO_FIM"))->AsFloat(), 4.0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEMPERATURA_CONGELADO_MI_INI"))->AsFloat(), -19.0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEMPERATURA_CONGELADO_MI_FIM"))->AsFloat(), -11.0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEMPERATURA_CONGELADO_ME_INI"))->AsFloat(), -26.0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEMPERATURA_CONGELADO_ME_FIM"))->AsFloat(), -14.0);
}

TEST_F(ClassificacaoTest, CompanyListDisplayNamesAndPermission)
{
    const ErpRows erp(*db);
    // A company without a parameter row, which must be left out of the list.
    erp.Insere(ErpRows::Empresa{.codigo = 72, .razaoSocial = QStringLiteral("Sem Parâmetros"), .comParametros = false});
    erp.Insere(ErpRows::Empresa{.codigo = 9, .razaoSocial = QStringLiteral("Alfa Nove")});
    // Also checks that the row for the code-9 company carries CODIGO_EMPRESA 9 next to its display
    // name.
    auto empresas = [] {
        TQuery q;
        q.DatabaseName = QStringLiteral("Data_Base");
        q.SQL().Assign(ConsultaEmpresas());
        q.Open();
        QStringList nomes;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString nome = q.FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
            if (nome.endsWith(QStringLiteral("Alfa Nove"))) {
                EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat(), 9.0);
            }
            nomes << nome;
        }
        return nomes;
    };
    const QStringList todas = empresas();
    // The display name is the code zero-padded to two digits after "( ", then ") " and the company
    // name, so code 9 shows as "( 09)".
    EXPECT_TRUE(todas.contains(QStringLiteral("( 09) Alfa Nove")));
    EXPECT_TRUE(todas.contains(QStringLiteral("( 01) Frigorífico São João Ltda")));
    EXPECT_TRUE(todas.filter(QStringLiteral("Sem Parâmetros")).isEmpty()); // no parameter row
    QStringList ordenadas = todas;
    std::sort(ordenadas.begin(), ordenadas.end());
    // The rows must already be in the order std::sort gives the display strings; with the padded
    // code first, that is code order for two-digit codes.
    EXPECT_EQ(todas, ordenadas);

    // The permission rows are keyed by the lower-cased session user.
    const QString usuario = db->Scalar(QStringLiteral("select lower(session_user)"));
    db->Admin(QStringLiteral("insert into veran.permissao_usuario_empresa(usuario, codigo_empresa)"
                             " values ('%1', 9), ('%1', 2)")
                  .arg(usuario));
    // Once the user has permission rows, only the permitted companies 2 and 9 are listed, in the
    // same order.
    EXPECT_EQ(empresas(),
              (QStringList{QStringLiteral("( 02) Laticínios Serra Azul S.A."), QStringLiteral("( 09) Alfa Nove")}));
    // The EXPECT above does not abort, so these rows are always removed and later company lists
    // see every company again.
    db->Admin(QStringLiteral("delete from veran.permissao_usuario_empresa where usuario = '%1'").arg(usuario));
}

} // namespace
