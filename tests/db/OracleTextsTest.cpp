// The module's Oracle texts, executed on the stand-in database through the
// adapter: what each one returns there.
#include "ExpectThrows.h"
#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "ModuleFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture that runs the module's texts unchanged through TQuery. One TestDatabase serves the whole
// suite, and each test gets a fresh connection adopted as the module's database, so the settings a
// test makes on its session end with it.
class OracleTextsTest : public ModuleFixture {
protected:
    // gtest runs SetUpTestSuite before it builds the first fixture, so db is already set when it
    // is handed to ModuleFixture.
    OracleTextsTest() : ModuleFixture(db) {}
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("oracle_texts")); }
    static void TearDownTestSuite()
    {
        delete db;
        // Clearing the static leaves no dangling pointer behind the deleted database.
        db = nullptr;
    }
    void SetUp() override
    {
        session = db->Connect(); // a session of its own: SET ROLE and the company stay here
        // Adopt makes this connection the one behind the fixture's database object, so every query
        // naming Data_Base runs on it.
        db->Adopt(*database, session);
    }
    void TearDown() override
    {
        // The database object is released before the connection is finished. An adopted connection
        // belongs to the test, which finishes it itself, and only once nothing holds it any more.
        database.reset();
        PQfinish(session);
    }

    // Builds an unopened query bound to the module's database by name. The caller owns it and sets
    // its parameters.
    std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Data_Base");
        q->SQL().SetText(sql);
        return q;
    }
    // Opens the text and returns the first column of the first row as text. At most one parameter
    // is bound, and only when a name is given. A result with no rows gives the marker <vazio>,
    // which tells it apart from an empty value.
    QString first(const QString &sql, const QString &param = {}, const QVariant &value = {})
    {
        auto q = query(sql);
        if (!param.isEmpty())
            q->ParamByName(param).SetValue(value);
        q->Open();
        return q->IsEmpty() ? QStringLiteral("<vazio>") : q->Fields(0)->AsString();
    }
    // Binds like first but runs the text with ExecSQL, for blocks and statements that return no
    // rows.
    void exec(const QString &sql, const QString &param = {}, const QVariant &value = {})
    {
        auto q = query(sql);
        if (!param.isEmpty())
            q->ParamByName(param).SetValue(value);
        q->ExecSQL();
    }

    // Shared by every test of the suite, and created and deleted only by the suite hooks.
    static TestDatabase *db;
    PGconn *session = nullptr;
};

TestDatabase *OracleTextsTest::db = nullptr;

TEST_F(OracleTextsTest, QueriesReturnWhatTheyReturnOnOracle)
{
    // The company is set first, so the first case below reads it back as 3 and the other cases run
    // with it in place.
    exec(QStringLiteral("BEGIN VERAN.PKG_VERAN.SET_EMPRESA(:empresa); END;"), QStringLiteral("empresa"), 3.0);
    exec(QStringLiteral("BEGIN VERAN.SET_NLS_PARAMETERS; END;"));
    // Where the expected text depends on the data, it is read with the server's own SQL through
    // db->Scalar. In the last case, TO_CHAR(1, '09') is ' 01' (a blank for the sign, then two
    // digits), so company 1 reads '( 01) ' and its name, which lpad after '( ' rebuilds. An empty
    // QString for PLACA reaches DECODE as null, so DECODE answers 'todas'.
    const struct {
        const char *sql;
        const char *param;
        QVariant value;
        QString expected;
    } cases[] = {
        {"select VERAN.PKG_VERAN.Get_Empresa EMPRESA from dual", nullptr, {}, QStringLiteral("3")},
        {"select RAZAO_SOCIAL NOME from VERAN_FIS.EMPRESA WHERE Codigo_Empresa=:empresa", "empresa", 1.0,
         db->Scalar(QStringLiteral("select razao_social from veran_fis.empresa where codigo_empresa = 1"))},
        {"SELECT NVL(veran.pkg_veran.get_NO_INSERT,0) NO_INSERT, NVL(veran.pkg_veran.get_NO_UPDATE,0) NO_UPDATE, "
         "NVL(veran.pkg_veran.get_NO_DELETE,0) NO_DELETE from DUAL",
         nullptr,
         {},
         QStringLiteral("0")},
        {"select user \"USER\" from dual", nullptr, {}, QString::fromLatin1(TestDatabase::kLogin)},
        {"SELECT TO_CHAR(7, '09') || '|' FROM DUAL", nullptr, {}, QStringLiteral(" 07|")},
        {"SELECT DECODE(:PLACA, NULL, 'todas', :PLACA) FROM DUAL", "PLACA", QString(), QStringLiteral("todas")},
        {"SELECT DECODE(:PLACA, NULL, 'todas', :PLACA) FROM DUAL", "PLACA", QStringLiteral("ABC-1234"),
         QStringLiteral("ABC-1234")},
        {"SELECT COUNT(*) FROM VERAN_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :1", "1", QStringLiteral("5"),
         QStringLiteral("1")},
        // A switched-off segment is one comment: its doubled colons make no parameter.
        {"SELECT COUNT(*) FROM VERAN_FIS.EMPRESA WHERE CODIGO_EMPRESA > :zero "
         "/*F_PLACA(R) AND CODIGO_EMPRESA = ::PLACA F_PLACA(R)*/",
         "zero", 0.0, db->Scalar(QStringLiteral("select count(*) from veran_fis.empresa"))},
        {"select /*PRG# 4405*/ * from (select '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' "
         "|| e.razao_social razao_social, e.codigo_empresa from veran_fis.empresa e, veran_ven.parametros p "
         "where p.codigo_empresa = e.codigo_empresa and VERAN.PERMISSAO_EMPRESA(e.CODIGO_EMPRESA) = 1) "
         "order by razao_social",
         nullptr,
         {},
         db->Scalar(QStringLiteral("select '( ' || lpad(e.codigo_empresa::text, 2, '0') || ') ' || e.razao_social "
                                   "from veran_fis.empresa e join veran_ven.parametros p using (codigo_empresa) "
                                   "order by 1 limit 1"))},
    };
    // A null param becomes an empty name, so first binds nothing. The text is streamed with any
    // failure to tell the cases apart.
    for (const auto &c : cases)
        EXPECT_EQ(first(QString::fromUtf8(c.sql), c.param ? QString::fromLatin1(c.param) : QString(), c.value),
                  c.expected)
            << c.sql;
}

TEST_F(OracleTextsTest, SequenceAndOuterJoinLookup)
{
    // The two texts name one sequence in different case. b being a + 1 shows that both reach it
    // and that each NEXTVAL moves it on.
    const double a = first(
                         QStringLiteral("SELECT VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA.NEXTVAL SEQUENCIAL FROM DUAL"))
                         .toDouble();
    const double b =
        first(QStringLiteral("SELECT veran_fro.sq_equipamento_ctl_temperatura.nextval FROM DUAL")).toDouble();
    EXPECT_EQ(b, a + 1);

    // The plate lookup: active equipment with or without a driver, hyphens shown as blanks.
    auto q = query(QStringLiteral(
        "SELECT DISTINCT        REPLACE(E.NUMERO_PLACA, '-', ' ') \"Placa\",       "
        "SUBSTR(VERAN_FRO.DESCRICAO_EQUIPAMENTO(e.codigo_equipamento),1,30) \"Descrição\" "
        "FROM VERAN_FRO.equipamento e, veran_ven.parametro_equipamento p, veran_rh.funcionario f "
        "WHERE e.codigo_equipamento = p.codigo_equipamento (+)   AND p.codigo_motorista = f.codigo_funcionario (+)   "
        "AND e.ATIVO_INATIVO = 'A'"));
    q->Open();
    // The outer joins (+) keep active equipment that has no parameter row or driver, so the lookup
    // must return every active distinct plate.
    EXPECT_EQ(QString::number(q->RecordCount()),
              db->Scalar(QStringLiteral("select count(distinct numero_placa) from veran_fro.equipamento "
                                        "where ativo_inativo = 'A'")));
    // The quoted aliases come back as written, accent and case included.
    EXPECT_EQ(q->Fields(0)->FieldName(), QStringLiteral("Placa"));
    EXPECT_EQ(q->Fields(1)->FieldName(), QStringLiteral("Descrição"));
    // Only the first row is checked for a hyphen.
    EXPECT_FALSE(q->Fields(0)->AsString().contains(QLatin1Char('-')));
}

TEST_F(OracleTextsTest, BlocksAndDeletesWithoutFrom)
{
    // Hand-over rows belong to the session that wrote them: written and read in the module's.
    exec(QStringLiteral(
        "insert into veran.veran_session(name, c_value, n_value) values ('*BDE*A', '1', 1), ('B', '2', 2)"));
    // A DELETE with no FROM, as Oracle takes it. The pattern removes '*BDE*A' only, so 'B' must be
    // left.
    exec(QStringLiteral("delete veran.veran_session where name like '*BDE*%'"));
    // Read directly on the same connection, outside the adapter, where the rows this session wrote
    // are visible.
    PGresult *left = PQexec(session, "select string_agg(name, ',') from veran.veran_session");
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(left, 0, 0)), QStringLiteral("B"));
    PQclear(left);

    // Written through the suite's own connection, so the row is committed before the block runs on
    // the test's session.
    db->Exec(QStringLiteral("insert into veran_fis.inconsistencia_contabilizacao(codigo_empresa, data, chave, especie, "
                            "documento, descricao_erro) values (1, current_date, 1, 'NF', '1', 'x')"));
    // The block calls the package procedure and then runs a DELETE with no FROM. A count of 0
    // afterwards shows the whole block ran.
    exec(QStringLiteral("BEGIN  VERAN_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                        "DELETE VERAN_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from veran_fis.inconsistencia_contabilizacao")),
              QStringLiteral("0"));
}

// Oracle's LIKE has no escape character: a backslash typed into a lookup or a
// filter is a backslash like any other character; % and _ keep their meaning.
TEST_F(OracleTextsTest, LikeTakesTheBackslashAsWritten)
{
    // Traced through the cases: '%C:\TEMP%' matches 'C:\TEMP\A.TXT' and 'C:\TEMP\' (2), and
    // '%TEMP\' matches only 'C:\TEMP\' (1). '%\T_MP%' needs a backslash, T, any one character,
    // then MP, which 'D:\TMP' lacks, so the count stays at 2. NOT LIKE '%\' leaves the three rows
    // that do not end in a backslash.
    db->Exec(QStringLiteral("create table pasta(caminho varchar(40)); "
                            "insert into pasta values ('C:\\TEMP\\A.TXT'), ('C:\\TEMP\\'), ('C:TEMP'), ('D:\\TMP')"));
    // The WHERE lines as the lookup and the filter write them.
    const char *lookup = "SELECT COUNT(*) FROM PASTA WHERE Upper(CAMINHO) LIKE :WordSearch";
    // The filter keeps its line break and double space exactly as written.
    const char *filter = "SELECT COUNT(*) FROM PASTA WHERE 1 = 1\nAND  CAMINHO NOT LIKE :P1";
    const struct {
        const char *sql;
        const char *param;
        const char *pattern;
        const char *count;
    } cases[] = {
        {lookup, "WordSearch", "%C:\\TEMP%", "2"},  // contains
        {lookup, "WordSearch", "%TEMP\\", "1"},     // ends with a backslash
        {lookup, "WordSearch", "C:\\TEMP\\%", "2"}, // begins with
        {lookup, "WordSearch", "%\\T_MP%", "2"},    // _ is still any one character
        {filter, "P1", "%C:\\TEMP%", "2"},          {filter, "P1", "%\\", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.sql);
        // A database error becomes a failure of this case alone, so the loop goes on to the other
        // patterns.
        try {
            EXPECT_EQ(first(QString::fromUtf8(c.sql), QString::fromLatin1(c.param), QString::fromUtf8(c.pattern)),
                      QString::fromLatin1(c.count));
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
}

TEST_F(OracleTextsTest, ErrorTranslationOfARealError)
{
    QString raw;
    try {
        // The division by zero raises on Open, and its message is kept as the server wrote it.
        first(QStringLiteral("select 1/0 from dual"));
    } catch (const EDatabaseError &e) {
        raw = e.Message();
    }
    // Stops here if nothing was raised, because an empty message would make the translation check
    // meaningless.
    ASSERT_FALSE(raw.isEmpty());
    // The raw message goes back as a parameter and the package maps it to the user's words. Text
    // it does not recognise comes back unchanged, as the next check shows.
    const QString shown = first(QStringLiteral("select veran.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                                QStringLiteral("1"), raw);
    EXPECT_EQ(shown, QStringLiteral("Divisão por zero.")) << raw.toStdString();
    EXPECT_EQ(first(QStringLiteral("select veran.pkg_erro.mensagem_erro(:1) mensagem from dual"), QStringLiteral("1"),
                    QStringLiteral("texto qualquer")),
              QStringLiteral("texto qualquer"));
}

TEST_F(OracleTextsTest, SetRoleChecksThePasswordAndNeverShowsIt)
{
    const QString password = TestDatabase::RolePassword();
    exec(QStringLiteral("SET ROLE VERAN_USER IDENTIFIED BY ") + password);
    // current_user reading veran_user shows that the role took effect on this session.
    EXPECT_EQ(first(QStringLiteral("select current_user from dual")), QStringLiteral("veran_user"));

    const QString wrong = QStringLiteral("SENHAERRADA123");
    // A wrong password must raise, and the message may show neither the password typed nor the
    // right one.
    expectThrowsWith<EDatabaseError>([&] { exec(QStringLiteral("SET ROLE VERAN_USER IDENTIFIED BY ") + wrong); },
                                     [&](const EDatabaseError &e) {
                                         EXPECT_FALSE(e.Message().contains(wrong)) << e.Message().toStdString();
                                         EXPECT_FALSE(e.Message().contains(password));
                                     },
                                     "a wrong password must be refused");
}

// The login is no member of the role: the password opens it for this session
// alone, whether the host's connection is idle or inside a transaction, and
// only for the SET ROLE that follows it.
TEST_F(OracleTextsTest, SetRoleOpensTheRoleForThisSessionOnly)
{
    // Sends SET ROLE directly on the libpq connection, bypassing the adapter, and returns the
    // SQLSTATE. 42501 is PostgreSQL's insufficient_privilege, meaning the login is refused the
    // role.
    auto setRoleWithoutPassword = [](PGconn *c) {
        PGresult *r = PQexec(c, "SET ROLE veran_user");
        const QString state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
        return state;
    };
    const QString password = TestDatabase::RolePassword();
    // Runs once with the host idle and once with the host's own transaction open around the SET
    // ROLE.
    for (const bool hostInTransaction : {false, true}) {
        SCOPED_TRACE(hostInTransaction ? "host inside a transaction" : "host idle");
        PGconn *host = db->ConnectLogin();
        PGconn *other = db->ConnectLogin();
        // Only host is adopted. other is a second session of the same login, used to show that the
        // grant does not spread.
        db->Adopt(*database, host);
        EXPECT_THROW(exec(QStringLiteral("SET ROLE VERAN_USER")), EDatabaseError);
        if (hostInTransaction)
            PQclear(PQexec(host, "BEGIN"));
        exec(QStringLiteral("SET ROLE VERAN_USER IDENTIFIED BY ") + password);
        EXPECT_EQ(first(QStringLiteral("select current_user from dual")), QStringLiteral("veran_user"));
        EXPECT_EQ(setRoleWithoutPassword(other), QStringLiteral("42501")) << "another session of the login";
        if (hostInTransaction) {
            PQclear(PQexec(host, "COMMIT"));
            // After the host commits, the role is still in effect on its session.
            EXPECT_EQ(first(QStringLiteral("select current_user from dual")), QStringLiteral("veran_user"));
        }
        EXPECT_EQ(setRoleWithoutPassword(other), QStringLiteral("42501"));
        // After this reset, a plain SET ROLE on host is refused again, so the password opened the
        // role for one SET ROLE only.
        PQclear(PQexec(host, "RESET ROLE"));
        EXPECT_EQ(setRoleWithoutPassword(host), QStringLiteral("42501")) << "once reset, the password is needed again";
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
        // Detached before the connections are finished, so the database object holds no finished
        // handle when TearDown releases it.
        database->SetHandle(nullptr);
        PQfinish(other);
        PQfinish(host);
    }
}

TEST_F(OracleTextsTest, UnrecognisedTextReachesTheServerUnchanged)
{
    // The table name appears in lower case, which is PostgreSQL's folding of an unquoted name, so
    // the text reached the server as written.
    expectThrowsWith<EDatabaseError>([&] { first(QStringLiteral("SELECT * FROM VERAN.TABELA_INEXISTENTE")); },
                                     [](const EDatabaseError &e) {
                                         EXPECT_TRUE(e.Message().contains(QStringLiteral("veran.tabela_inexistente")))
                                             << e.Message().toStdString();
                                     });
}

} // namespace
