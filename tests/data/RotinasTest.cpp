// The shared database routines, on a fresh copy of the demo database.
#include "ExpectThrows.h"
#include "EDatabaseError.h"
#include "Rotinas.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "ErpRows.h"
#include "HandOverRows.h"
#include "ModuleFixture.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a module fixture on the suite's one database, created once for all tests.
class RotinasTest : public ModuleFixture {
protected:
    // db is already set here because gtest runs SetUpTestSuite before building the first fixture
    // object.
    RotinasTest() : ModuleFixture(db) {}
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("rotinas")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    // Returns an unopened query on the "Data_Base" alias; the caller opens it.
    static std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Data_Base");
        q->SQL().SetText(sql);
        return q;
    }

    static TestDatabase *db;
};

TestDatabase *RotinasTest::db = nullptr;

TEST_F(RotinasTest, ServerClockUserAndCurrentCompany)
{
    // Both clocks are in days, so 60.0 / 86400.0 is one minute.
    const double diff = DataHoraServidor() - DateTimeUtil::Now();
    EXPECT_LT(std::abs(diff), 60.0 / 86400.0); // same machine: well within a minute
    EXPECT_EQ(UsuarioBanco(), db->Scalar(QStringLiteral("select session_user")));
    // The company is set through the server's own function, so EmpresaAtual must read it back from
    // the session.
    db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(2)"));
    const QVariant empresa = EmpresaAtual();
    // The company comes back as an int-typed QVariant, not as text or a double.
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 2);
}

TEST_F(RotinasTest, NomeEmpresaCapitalisesOnlyAToZ)
{
    ErpRows(*db).Insere(ErpRows::Empresa{.codigo = 91,
                                         .razaoSocial = QStringLiteral("frigorífico são joão ltda"),
                                         .comParametros = false});
    // Only a to z are upper-cased: í and ã stay small.
    EXPECT_EQ(NomeEmpresa(91), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(NomeEmpresa(12345), QString()); // no such company: no row, empty name
}

TEST_F(RotinasTest, NomeEmpresaOfNoCompanyNeedsNoDatabase)
{
    database.reset(); // "Data_Base" no longer exists: any query would fail
    // Codes of zero and below answer without a query; the throw for 1 below shows the database
    // really is gone.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    EXPECT_THROW(NomeEmpresa(1), EDatabaseError);
}

TEST_F(RotinasTest, LogotipoEmpresaOfTheCurrentCompany)
{
    const QString withLogo = db->Scalar(
        QStringLiteral("select min(codigo_empresa) from veran_fis.empresa where logotipo is not null"));
    // min is over the companies with a logo, so the rest of the test relies on the demo data
    // having one.
    ASSERT_FALSE(withLogo.isEmpty()) << "the demo data has a company with a logo";
    db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(%1)").arg(withLogo));
    const QImage logo = LogotipoEmpresa();
    EXPECT_FALSE(logo.isNull());
    EXPECT_GT(logo.width(), 0);

    const ErpRows erp(*db);
    erp.Insere(ErpRows::Empresa{.codigo = 92, .razaoSocial = QStringLiteral("Sem Logo"), .comParametros = false});
    erp.Insere(ErpRows::Empresa{.codigo = 93,
                                .razaoSocial = QStringLiteral("Logo Quebrado"),
                                .logotipo = QByteArray::fromHex("424d0000"),
                                .comParametros = false});
    // 92 has no logo, 93 has stored bytes, 999 has no company row; each gives a null image.
    for (const char *empresa : {"92", "93", "999"}) {
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(%1)").arg(QLatin1String(empresa)));
        EXPECT_TRUE(LogotipoEmpresa().isNull()) << empresa;
    }
    database.reset(); // even a failing query gives no bitmap and no error
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(RotinasTest, ProximoSequencialTrimsAndRewritesEveryFailure)
{
    const double a = ProximoSequencial(QStringLiteral("VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA"));
    // Spaces are trimmed and the unquoted name folds to lower case on the server, so both
    // spellings reach one sequence.
    const double b = ProximoSequencial(QStringLiteral("  veran_fro.sq_equipamento_ctl_temperatura  "));
    EXPECT_GT(b, a);

    // After trimming, each name is quoted back in the message. A table and a name carrying a
    // statement fail the same way as a missing sequence.
    const struct {
        const char *name;
        const char *message;
    } failures[] = {
        {"  VERAN_FRO.SQ_NAO_EXISTE  ", "Sequence VERAN_FRO.SQ_NAO_EXISTE não existe!"},
        {"veran_fis.empresa", "Sequence veran_fis.empresa não existe!"},
        {"x; drop table veran_fis.empresa", "Sequence x; drop table veran_fis.empresa não existe!"},
    };
    // Asked together with the server's time, the same values and the same failures.
    using Rotina = std::function<void(const QString &)>;
    // Both routines must give the same messages for every failure.
    const Rotina rotinas[] = {[](const QString &n) { ProximoSequencial(n); },
                              [](const QString &n) { ProximoSequencialEHora(n); }};
    for (const Rotina &rotina : rotinas)
        for (const auto &f : failures)
            expectThrowsWith<Exception>([&] { rotina(QString::fromUtf8(f.name)); }, QString::fromUtf8(f.message),
                                        f.name);
    // The table still has rows, so the text after the semicolon was never run.
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) > 0 from veran_fis.empresa")), QStringLiteral("t"));

    const SequencialEHora novo = ProximoSequencialEHora(QStringLiteral(" VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA "));
    // The next value after b: all three spellings draw from the same sequence.
    EXPECT_EQ(novo.sequencial, b + 1);
    EXPECT_LT(std::abs(novo.hora - DataHoraServidor()), 60.0 / 86400.0);
}

TEST_F(RotinasTest, BuscaValorBindsTheKeyAsText)
{
    ErpRows(*db).Insere(ErpRows::Funcionario{.codigo = 9001, .nome = QStringLiteral("Zé do Caminhão")});
    const QString funcionarios = QStringLiteral("VERAN_RH.FUNCIONARIO");
    // A number compared with a numeric column travels as text and is converted.
    EXPECT_EQ(BuscaValor(funcionarios, QStringLiteral("NOME"), QStringLiteral("CODIGO_FUNCIONARIO"), {}, 9001.0),
              QVariant(QStringLiteral("Zé do Caminhão")));
    // The key here is text, and an extra condition is added. UPPER runs on the server, so é
    // becomes É, unlike NomeEmpresa.
    EXPECT_EQ(BuscaValor(funcionarios, QStringLiteral("UPPER(NOME)"), QStringLiteral("CODIGO_FUNCIONARIO"),
                         QStringLiteral("NOME LIKE 'Zé%'"), QStringLiteral("9001")),
              QVariant(QStringLiteral("ZÉ DO CAMINHÃO")));
    // No row, a null value, an extra condition that excludes: all Null.
    EXPECT_FALSE(
        BuscaValor(funcionarios, QStringLiteral("NOME"), QStringLiteral("CODIGO_FUNCIONARIO"), {}, 1e9).isValid());
    // A null column value is returned as an invalid QVariant, the same as a missing row.
    EXPECT_FALSE(
        BuscaValor(funcionarios, QStringLiteral("DATA_DEMISSAO"), QStringLiteral("CODIGO_FUNCIONARIO"), {}, 9001.0)
            .isValid());
    // An extra condition that no row meets gives Null too.
    EXPECT_FALSE(BuscaValor(funcionarios, QStringLiteral("NOME"), QStringLiteral("CODIGO_FUNCIONARIO"),
                            QStringLiteral("1 = 0"), 9001.0)
                     .isValid());
    // A plate typed with quotes is only data.
    EXPECT_FALSE(BuscaValor(QStringLiteral("VERAN_FRO.EQUIPAMENTO"), QStringLiteral("CODIGO_EQUIPAMENTO"),
                            QStringLiteral("NUMERO_PLACA"), {}, QStringLiteral("' or '1'='1"))
                     .isValid());
}

TEST_F(RotinasTest, LeParametrosSessaoConsumesOnlyHandOverRows)
{
    // Leaves only the rows inserted next in the table.
    db->Exec(QStringLiteral("delete from veran.veran_session"));
    db->Exec(QStringLiteral("insert into veran.veran_session(name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '2', 3), ('*BDE*SERVER NAME', 'ERP', 1), ('*BDE*PASSWORD', null, 2),"
                            "('*BDE*X*BDE*Y', 'z', 4), ('OUTRO', 'fica', 0), ('x*BDE*', 'fica', 5)"));
    // Lines follow n_value, 1 to 4, each as name=value ending in CRLF. A null c_value gives an
    // empty value, and each *BDE* is cut from the name, so *BDE*X*BDE*Y becomes XY.
    EXPECT_EQ(LeParametrosSessao(), QStringLiteral("SERVER NAME=ERP\r\nPASSWORD=\r\nLANGUAGE=2\r\nXY=z\r\n"));
    // Names that do not start with *BDE* stay, even one that ends with it.
    EXPECT_EQ(db->Scalar(QStringLiteral("select string_agg(name, ',' order by name) from veran.veran_session")),
              QStringLiteral("OUTRO,x*BDE*"));
    EXPECT_EQ(LeParametrosSessao(), QString()); // consumed: a second hand-over finds nothing
}

// Two hosts starting at once: each session reads and consumes only the rows
// it wrote, whatever the other wrote meanwhile.
TEST_F(RotinasTest, LeParametrosSessaoReadsOnlyTheRowsOfItsOwnSession)
{
    // A second connection stands for another host's session.
    PGconn *outro = db->Connect();
    // Runs SQL on that connection and returns the first column of the first row as text, or an
    // empty string when there is no row or the statement returns none.
    auto doOutro = [outro](const char *sql) {
        PGresult *r = PQexec(outro, sql);
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                               : QString();
        PQclear(r);
        return v;
    };
    // The other session writes first, with a LANGUAGE row of the same n_value.
    doOutro("insert into veran.veran_session(name, c_value, n_value) values "
            "('*BDE*LANGUAGE', '3', 1), ('*BDE*USER NAME', 'outro_usuario', 2)");
    db->Exec(
        QStringLiteral("insert into veran.veran_session(name, c_value, n_value) values ('*BDE*LANGUAGE', '1', 1)"));
    // Only this session's own row is read and consumed.
    EXPECT_EQ(LeParametrosSessao(), QStringLiteral("LANGUAGE=1\r\n"));
    EXPECT_EQ(doOutro("select string_agg(name || '=' || c_value, ',' order by name) from veran.veran_session"),
              QStringLiteral("*BDE*LANGUAGE=3,*BDE*USER NAME=outro_usuario")); // still there for its host
    PQfinish(outro);
}

// What a host hands over is what DBSync reads: every line in order, values
// with quotes, braces, commas and backslashes as they are, and an earlier
// hand-over that never reached DBSync replaced.
TEST_F(RotinasTest, HandOverRowsWrittenByTheHostReadBackLineForLine)
{
    // A hand-over nobody reads; the next one replaces it.
    WriteHandOverRows(db->Connection(), {QStringLiteral("LANGUAGE=9")});
    // Covers a value containing "=", an empty value, quotes, braces and a backslash, and a line
    // with no "=".
    WriteHandOverRows(db->Connection(), {QStringLiteral("SERVER NAME=erp=1"), QStringLiteral("PASSWORD="),
                                         QStringLiteral(R"(USER NAME="a",{b}\c 'd')"), QStringLiteral("SEM IGUAL"),
                                         QStringLiteral("LANGUAGE=2")});
    // The value keeps everything after the first "=", and a line without one comes back with "="
    // added.
    EXPECT_EQ(LeParametrosSessao(), QStringLiteral("SERVER NAME=erp=1\r\nPASSWORD=\r\nUSER NAME=\"a\",{b}\\c 'd'\r\n"
                                                   "SEM IGUAL=\r\nLANGUAGE=2\r\n"));
    // An empty list leaves nothing for the next read.
    WriteHandOverRows(db->Connection(), {});
    EXPECT_EQ(LeParametrosSessao(), QString());
}

TEST_F(RotinasTest, RegistroAlteradoByDatasetState)
{
    EXPECT_FALSE(RegistroAlterado(nullptr));
    auto q = query(QStringLiteral("select codigo_empresa, razao_social, logotipo from veran_fis.empresa "
                                  "order by codigo_empresa"));
    EXPECT_FALSE(RegistroAlterado(q.get())); // closed
    q->Open();
    EXPECT_FALSE(RegistroAlterado(q.get())); // browse, nothing changed

    q->Edit();
    EXPECT_FALSE(RegistroAlterado(q.get()));
    // Writing back the text the field already holds does not count as a change.
    q->FieldByName(QStringLiteral("razao_social"))
        ->SetAsString(q->FieldByName(QStringLiteral("razao_social"))->AsString());
    EXPECT_FALSE(RegistroAlterado(q.get())); // same text again
    // A new value in a field the row holds makes the row count as changed.
    q->FieldByName(QStringLiteral("codigo_empresa"))->SetAsString(QStringLiteral("77"));
    EXPECT_TRUE(RegistroAlterado(q.get()));
    // Cancel drops the edit, so the next Edit starts from the stored row.
    q->Cancel();

    q->Edit();
    q->FieldByName(QStringLiteral("logotipo"))->SetAsBytes(q->FieldByName(QStringLiteral("logotipo"))->AsBytes());
    EXPECT_TRUE(RegistroAlterado(q.get())); // a blob written counts even with equal bytes
    q->Cancel();

    // A fresh inserted row is not changed until a field is set.
    q->Insert();
    EXPECT_FALSE(RegistroAlterado(q.get()));
    q->FieldByName(QStringLiteral("razao_social"))->SetAsString(QStringLiteral("Nova"));
    EXPECT_TRUE(RegistroAlterado(q.get()));
    q->Cancel();

    // An open dataset with no rows has no current row to compare.
    auto empty = query(QStringLiteral("select codigo_empresa from veran_fis.empresa where 1 = 0"));
    empty->Open();
    EXPECT_FALSE(RegistroAlterado(empty.get())); // no current row
}

// "a:b::c" gives "a::b::::c": inserted text is not searched again. "aaa" gives "ba" because only
// one a is left after the first match. Matching is case-sensitive, and an empty pattern changes
// nothing.
TEST(SubstituiTexto, ReplacesLeftToRightWithoutRescanning)
{
    const struct {
        const char *texto, *antigo, *novo, *esperado;
    } cases[] = {
        {"a:b::c", ":", "::", "a::b::::c"},  {"aaa", "aa", "b", "ba"}, {"Placa placa", "placa", "X", "Placa X"},
        {"sem troca", "", "X", "sem troca"}, {"", "a", "b", ""},       {"abab", "ab", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.texto), QString::fromUtf8(c.antigo), QString::fromUtf8(c.novo)),
                  QString::fromUtf8(c.esperado))
            << c.texto << " / " << c.antigo;
}

class AlternaFiltrosSQLTest : public ::testing::Test {
protected:
    const QStringList original{
        QStringLiteral("select * from t where a = :empresa"),
        QStringLiteral("/*F_PLACA(I)*/ AND placa = :PLACA /*F_PLACA(F)*/"),
        QStringLiteral("/*F_ID(I)*/ AND id = :id /*F_ID(F)*/"),
        QStringLiteral("union all select * from t where a = :empresa"),
        QStringLiteral("/*F_PLACA(I)*/ AND placa = DECODE(:PLACA, NULL, placa, :PLACA) /*F_PLACA(F)*/"),
    };
    TQuery q;
    // Each test starts from the original text and its parameters.
    void SetUp() override { q.SQL().Assign(original); }
    // Lists the parameter names in order, each name once. The const_casts exist only because
    // Params() is not const.
    QStringList params() const
    {
        QStringList names;
        for (int i = 0; i < const_cast<TQuery &>(q).Params().Count(); ++i)
            names << const_cast<TQuery &>(q).Params()[i].Name();
        return names;
    }
};

TEST_F(AlternaFiltrosSQLTest, SwitchesEverySegmentOfANameAndBack)
{
    // Off turns the marker pair into one comment with (R) tags and doubles each colon in it, so
    // PLACA is no longer a parameter.
    AlternaFiltrosSQL(&q, {QStringLiteral("F_PLACA")}, false);
    EXPECT_EQ(q.SQL()[1], QStringLiteral("/*F_PLACA(R) AND placa = ::PLACA F_PLACA(R)*/"));
    EXPECT_EQ(q.SQL()[4],
              QStringLiteral("/*F_PLACA(R) AND placa = DECODE(::PLACA, NULL, placa, ::PLACA) F_PLACA(R)*/"));
    EXPECT_EQ(params(), (QStringList{QStringLiteral("empresa"), QStringLiteral("id")}));

    // Switching a segment off twice changes nothing.
    const QStringList off = q.SQL().Lines();
    AlternaFiltrosSQL(&q, {QStringLiteral("F_PLACA")}, false);
    EXPECT_EQ(q.SQL().Lines(), off);

    // Switching it on restores the exact original text and brings PLACA back between empresa and
    // id.
    AlternaFiltrosSQL(&q, {QStringLiteral("F_PLACA")}, true);
    EXPECT_EQ(q.SQL().Lines(), original);
    EXPECT_EQ(params(), (QStringList{QStringLiteral("empresa"), QStringLiteral("PLACA"), QStringLiteral("id")}));
}

TEST_F(AlternaFiltrosSQLTest, SeveralNamesAndUnknownNames)
{
    // Several names switch in one call, and unknown names are ignored.
    AlternaFiltrosSQL(&q, {QStringLiteral("F_ID"), QStringLiteral("NAO_EXISTE"), QStringLiteral("F_PLACA")}, false);
    EXPECT_EQ(params(), QStringList{QStringLiteral("empresa")});
    AlternaFiltrosSQL(&q, {QStringLiteral("NAO_EXISTE")}, true);
    EXPECT_EQ(params(), QStringList{QStringLiteral("empresa")});
    AlternaFiltrosSQL(&q, {QStringLiteral("F_ID"), QStringLiteral("F_PLACA")}, true);
    EXPECT_EQ(q.SQL().Lines(), original);
}

TEST_F(AlternaFiltrosSQLTest, DoubledColonOfItsOwnDoesNotSurviveTheRoundTrip)
{
    q.SQL().Assign({QStringLiteral("select 1 /*S(I)*/ where x = 'a::b' /*S(F)*/")});
    // Off doubles "a::b" to "a::::b"; on halves the colons again and gives back the original text.
    AlternaFiltrosSQL(&q, {QStringLiteral("S")}, false);
    EXPECT_EQ(q.SQL()[0], QStringLiteral("select 1 /*S(R) where x = 'a::::b' S(R)*/"));
    AlternaFiltrosSQL(&q, {QStringLiteral("S")}, true);
    EXPECT_EQ(q.SQL()[0], QStringLiteral("select 1 /*S(I)*/ where x = 'a::b' /*S(F)*/"));
}

TEST_F(AlternaFiltrosSQLTest, EndMarkerBeforeStartLeavesTheTextAlone)
{
    // With the end marker before the start marker, the text is left as it was.
    const QStringList odd{QStringLiteral("select 1 /*S(F)*/ from t /*S(I)*/ where a = :a")};
    q.SQL().Assign(odd);
    AlternaFiltrosSQL(&q, {QStringLiteral("S")}, false);
    EXPECT_EQ(q.SQL().Lines(), odd);
}

// The condition is read as a boolean. A nonzero number is true, and "True", "false" and "0"
// convert by their text. A null value or a word such as "talvez" throws Exception.
TEST(Iif, ChoosesByTheConditionsBooleanValue)
{
    const struct {
        QVariant condicao;
        bool verdadeiro;
    } cases[] = {
        {true, true},
        {false, false},
        {1, true},
        {0, false},
        {-2.5, true},
        {QStringLiteral("True"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("0"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Iif(c.condicao, QStringLiteral("sim"), QStringLiteral("não")).toString(),
                  c.verdadeiro ? QStringLiteral("sim") : QStringLiteral("não"))
            << c.condicao.toString().toStdString();
    EXPECT_THROW(Iif(QVariant(), 1, 2), Exception);
    EXPECT_THROW(Iif(QStringLiteral("talvez"), 1, 2), Exception);
}

} // namespace
