/*
 * Tests that the Oracle adapter turns one Oracle SQL text into the PostgreSQL statements to run,
 * plus the parameter names to bind in `$n` order. It keeps literals, quoted names and comments as
 * written, and rewrites parameters, SYSDATE, USER, sequences, package members and DELETE without
 * FROM. It also adds `ESCAPE ''` to LIKE, turns `(+)` outer joins into LEFT JOIN and splits
 * anonymous blocks into calls and DML. A SET ROLE with a password becomes a call to a configured
 * checking routine, with the password carried only in `secrets`. Each statement is marked by
 * whether it returns rows, and every case also checks the standalone `paramNames` against `adapt`.
 */
#include "ExpectThrows.h"
#include "EDatabaseError.h"
#include "OracleAdapter.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets a failing assertion on two QStrings print both texts in quotes, so a rewrite that differs
// by one character can be read in the test output.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// SYSDATE: the server's time at the statement, to the second.
#define NOW_TEXT "CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))"

namespace {

using OracleAdapter::adapt;
using OracleAdapter::AdaptedSql;

// One single-statement case: a label for the trace, the Oracle input, the exact PostgreSQL text
// expected, and the parameter names in the order their `$n` numbers were given.
struct RewriteCase {
    const char *what;
    QString oracle;
    QString postgres;
    QStringList params;
};

// Checks a text that stays one statement.
void expectSingle(const RewriteCase &c)
{
    // Every failure below is reported with the case's label, since one test body runs many cases.
    SCOPED_TRACE(c.what);
    const AdaptedSql out = adapt(c.oracle);
    // ASSERT rather than EXPECT: with no statement at all, `first()` on the next line must not
    // run.
    ASSERT_EQ(out.statements.size(), 1);
    EXPECT_EQ(out.statements.first().text, c.postgres);
    // The names are listed once each, in order of first appearance, so entry i is what `$i+1`
    // binds.
    EXPECT_EQ(out.paramNames, c.params);
    // The standalone parser must give the same list as a full adapt, so the names can be learnt
    // without rewriting the text.
    EXPECT_EQ(OracleAdapter::paramNames(c.oracle), c.params);
    // Secrets come only from a SET ROLE password and atomic only from a split block, so neither
    // may appear in a plain statement.
    EXPECT_TRUE(out.secrets.isEmpty());
    EXPECT_FALSE(out.atomic);
}

// --- Text that must reach the server as written --------------------------------

TEST(OracleAdapterPassThrough, LiteralsQuotedNamesAndCommentsStayAsWritten)
{
    // Each text must come back character for character with no parameters, including the empty
    // text at the end and statements the server will reject.
    const QString untouched[] = {
        // Literals and quoted identifiers that look like rewritable text.
        QStringLiteral("SELECT 'SYSDATE :x (+) veran.pkg_a.b seq.NEXTVAL ::y' FROM DUAL"),
        QStringLiteral("SELECT 'it''s :x' \"Código\", x \"SysDate\", \"Ab\"\"(+)\" FROM t"),
        QStringLiteral("SELECT e.placa \"Descrição\", NVL(a, 0), DECODE(b, 1, 'S', 'N'), "
                       "TRUNC(d), TO_CHAR(d, 'DD/MM/YYYY'), SUBSTR(s, 1, 3), REPLACE(s, '-', ' ') "
                       "FROM DUAL"),
        // Comments, including a marker in the select list and a switched-off segment.
        QStringLiteral("SELECT /*PRG# 4405*/ a, /* SYSDATE :x (+) pkg_a.b */ b FROM t -- :y SYSDATE (+)"),
        QStringLiteral(
            "SELECT x FROM equipamento EQ1 WHERE EQ1.ATIVO = 'A' "
            "/*F_PLACA(R) AND EQ1.NUMERO_PLACA = DECODE(::PLACA, NULL, EQ1.NUMERO_PLACA, ::PLACA) F_PLACA(R)*/"),
        // Not ours to fix: the server reports it.
        QStringLiteral("UPDATE t SET a = b WHERE x := 3"),
        QStringLiteral("SELEC garbage FROM"),
        QStringLiteral("SELECT 'unterminated :x"),
        QStringLiteral("ALTER TABLE x ADD FOREIGN KEY (a) REFERENCES b ON DELETE CASCADE"),
        QStringLiteral("SELECT t.sysdate, veran.other.fn, pkg_x.fn, a.b.pkg_x.fn FROM t"),
        QStringLiteral("SELECT EXTRACT(YEAR FROM (SELECT MAX(d) FROM t)) FROM (SELECT 1 FROM dual) x"),
        QString(),
    };
    // The input doubles as the expected output.
    for (const QString &sql : untouched)
        expectSingle({"untouched", sql, sql, {}});
}

// --- Token-local rewrites -----------------------------------------------------

TEST(OracleAdapterRewrite, ParametersSysdateSequencesPackagesDeleteAndComments)
{
    // In the first case `:empresa` and `:EMPRESA` are one parameter, so both become `$1` and the
    // numeric `:1` becomes `$2`. The name keeps the spelling seen first: `:Placa` wins over
    // `:PLACA`.
    const RewriteCase cases[] = {
        {"parameters: glued, repeated in another case, numeric; literals and comments ignored",
         "SELECT * FROM t WHERE Codigo_Empresa=:empresa AND b = :EMPRESA AND c = :1 AND d = ':x' /* :y */",
         "SELECT * FROM t WHERE Codigo_Empresa=$1 AND b = $1 AND c = $2 AND d = ':x' /* :y */",
         {"empresa", "1"}},
        {"parameter names keep the spelling first written",
         "SELECT :Placa, :PLACA, :placa_2 FROM dual",
         "SELECT $1, $1, $2 FROM dual",
         {"Placa", "placa_2"}},
        {"escaped colon is one plain colon and no parameter",
         "SELECT 'a' || '::' FROM t WHERE x = ::y AND z = :z",
         "SELECT 'a' || '::' FROM t WHERE x = :y AND z = $1",
         {"z"}},
        {"switched-on optional segment: the parameter counts",
         "SELECT x FROM equipamento EQ1 WHERE EQ1.ATIVO = 'A' /*F_PLACA(I)*/ AND EQ1.NUMERO_PLACA = "
         "DECODE(:PLACA, NULL, EQ1.NUMERO_PLACA, :PLACA) /*F_PLACA(F)*/",
         "SELECT x FROM equipamento EQ1 WHERE EQ1.ATIVO = 'A' /*F_PLACA(I)*/ AND EQ1.NUMERO_PLACA = "
         "DECODE($1, NULL, EQ1.NUMERO_PLACA, $1) /*F_PLACA(F)*/",
         {"PLACA"}},
        {"SYSDATE in any case, not when qualified or quoted",
         "SELECT SYSDATE, TRUNC(sysdate) - 1, SysDate, t.SYSDATE, \"SYSDATE\" FROM t",
         "SELECT " NOW_TEXT ", TRUNC(" NOW_TEXT ") - 1, " NOW_TEXT ", t.SYSDATE, \"sysdate\" FROM t",
         {}},
        {"USER is the login, as on Oracle, not the role set afterwards; not when qualified or quoted",
         "select user \"USER\", t.user, \"USER\" from dual",
         "select session_user \"user\", t.user, \"user\" from dual",
         {}},
        {"quoted names in capitals mean unquoted names; mixed case and accents stay",
         "SELECT \"CODIGO\", \"Código\", \"NOME_2\", \"Nº\" FROM t ORDER BY \"CODIGO\"",
         "SELECT \"codigo\", \"Código\", \"nome_2\", \"nº\" FROM t ORDER BY \"codigo\"",
         {}},
        {"sequences with and without schema, quoted names keep case and escape quotes",
         "INSERT INTO t VALUES (VERAN.SEQ_T.NEXTVAL, seq_x.currval, \"Esq\".\"It's\".NextVal)",
         "INSERT INTO t VALUES (nextval('veran.seq_t'), currval('seq_x'), nextval('\"Esq\".\"It''s\"'))",
         {}},
        {"package members, with and without arguments",
         "SELECT VERAN.PKG_VERAN.Get_Empresa, NVL(veran.pkg_veran.get_NO_INSERT,0), "
         "veran.pkg_erro.mensagem_erro(:1), veran.Pkg_X.f (2) FROM dual",
         "SELECT veran.pkg_veran__get_empresa(), NVL(veran.pkg_veran__get_no_insert(),0), "
         "veran.pkg_erro__mensagem_erro($1), veran.pkg_x__f (2) FROM dual",
         {"1"}},
        {"DELETE without FROM, after a leading comment",
         "/* limpa */ delete veran.t WHERE x = :x",
         "/* limpa */ delete FROM veran.t WHERE x = $1",
         {"x"}},
        {"DELETE FROM stays", "DELETE /* c */ FROM t", "DELETE /* c */ FROM t", {}},
        {"inner /* of a comment cannot open a nested PostgreSQL comment",
         "SELECT /* a /* b */ 1, /*/*/ 2, /* x /*/ 3 FROM dual",
         "SELECT /* a / * b */ 1, /*/ */ 2, /* x / */ 3 FROM dual",
         {}},
    };
    // Each case must still come out as exactly one statement.
    for (const RewriteCase &c : cases)
        expectSingle(c);
}

// PostgreSQL's LIKE treats a backslash as an escape by default and Oracle's has none, so `ESCAPE
// ''` is added to switch escaping off. The cases pin where a pattern ends: at the end of the text,
// ORDER BY, AND, OR, THEN, a closing parenthesis, a comma or a comment.
TEST(OracleAdapterRewrite, LikeWithoutEscapeGetsNoEscapeCharacter)
{
    // A pattern may be a parameter, a `||` chain with calls and qualified columns, a parenthesised
    // subquery, an arithmetic expression or a CASE. The clause goes after the whole of it, never
    // after its first token.
    const RewriteCase cases[] = {
        {"literal pattern with a backslash, at the end of the text",
         "SELECT * FROM t WHERE a LIKE '%C:\\TEMP%'",
         "SELECT * FROM t WHERE a LIKE '%C:\\TEMP%' ESCAPE ''",
         {}},
        {"the lookup's line: a parameter before the ORDER BY",
         "SELECT NOME FROM t WHERE Upper(NOME) LIKE :WordSearch ORDER BY NOME",
         "SELECT NOME FROM t WHERE Upper(NOME) LIKE $1 ESCAPE '' ORDER BY NOME",
         {"WordSearch"}},
        {"the filter's line: NOT LIKE on TO_CHAR, then AND",
         "SELECT * FROM t WHERE x = 1\nAND  TO_CHAR(CODIGO) not like :P1\nAND 1 = 0",
         "SELECT * FROM t WHERE x = 1\nAND  TO_CHAR(CODIGO) not like $1 ESCAPE ''\nAND 1 = 0",
         {"P1"}},
        {"a concatenation chain with calls and a qualified column, then OR",
         "SELECT 1 FROM t WHERE a LIKE '%' || Upper(TRIM(:p)) || t.suf || '%' OR b LIKE 'x%'",
         "SELECT 1 FROM t WHERE a LIKE '%' || Upper(TRIM($1)) || t.suf || '%' ESCAPE '' OR b LIKE 'x%' ESCAPE ''",
         {"p"}},
        {"inside CASE and parentheses, before THEN, ) and a comma",
         "SELECT CASE WHEN (a LIKE b) THEN 1 WHEN a LIKE (SELECT p FROM u) THEN 2 END, c LIKE -1 + 2, d FROM t",
         "SELECT CASE WHEN (a LIKE b ESCAPE '') THEN 1 WHEN a LIKE (SELECT p FROM u) ESCAPE '' THEN 2 END, "
         "c LIKE -1 + 2 ESCAPE '', d FROM t",
         {}},
        {"a CASE pattern, a national literal, and a comment after the pattern",
         "SELECT 1 FROM t WHERE a LIKE CASE WHEN b = 1 THEN 'x%' ELSE 'y%' END AND c LIKE N'z%' -- nota\nAND d = 1",
         "SELECT 1 FROM t WHERE a LIKE CASE WHEN b = 1 THEN 'x%' ELSE 'y%' END ESCAPE '' AND c LIKE N'z%' ESCAPE '' "
         "-- nota\nAND d = 1",
         {}},
        {"DELETE without FROM, as the module clears its hand-over rows",
         "delete veran.veran_session where name like '*BDE*%'",
         "delete FROM veran.veran_session where name like '*BDE*%' ESCAPE ''",
         {}},
        {"a WHERE moved into a LEFT JOIN keeps its LIKE's escape",
         "SELECT 1 FROM a, b WHERE a.x = b.y (+) AND a.n LIKE :n",
         "SELECT 1 FROM a LEFT JOIN b ON a.x = b.y WHERE a.n LIKE $1 ESCAPE ''",
         {"n"}},
        {"an ESCAPE of its own stays; literals and comments are not read",
         "SELECT 'a LIKE b' FROM t WHERE a LIKE '%!%%' escape '!' /* LIKE c */",
         "SELECT 'a LIKE b' FROM t WHERE a LIKE '%!%%' escape '!' /* LIKE c */",
         {}},
        {"a pattern of no known shape reaches the server as written",
         "SELECT 1 FROM t WHERE a LIKE",
         "SELECT 1 FROM t WHERE a LIKE",
         {}},
    };
    // Single statements first; the block case below checks the same rewrite once a block has been
    // split.
    for (const RewriteCase &c : cases)
        expectSingle(c);

    // A block holding one DML statement yields just that statement, without BEGIN, END or the
    // semicolon, and its LIKE still gets the escape clause.
    const AdaptedSql block = adapt(QStringLiteral("BEGIN UPDATE t SET a = 1 WHERE b LIKE :b; END;"));
    ASSERT_EQ(block.statements.size(), 1);
    EXPECT_EQ(block.statements.first().text, QStringLiteral("UPDATE t SET a = 1 WHERE b LIKE $1 ESCAPE ''"));
}

// --- Outer joins ----------------------------------------------------------------

const QString kPlateSelect = QStringLiteral(
    "SELECT DISTINCT        REPLACE(E.NUMERO_PLACA, '-', ' ') \"Placa\",       "
    "SUBSTR(VERAN_FRO.DESCRICAO_EQUIPAMENTO(e.codigo_equipamento),1,30) \"Descrição\" ");

// One half of the temperature list; `tail` closes its WHERE chain.
QString temperatureSelect(const QString &tail)
{
    // Six comma-joined tables, one of them, `f`, marked `(+)`. `tail` finishes the WHERE chain
    // after the company filter.
    return QStringLiteral("SELECT ctl.data_hora, emp.nome_empresa, f.nome motorista, eq1.numero_placa "
                          "FROM veran_fro.equipamento_ctl_temperatura ctl, veran_fis.empresa emp, "
                          "veran_ven.parametros p, veran_rh.funcionario f, veran_fro.equipamento eq1, "
                          "veran_ven.transportadora t WHERE emp.codigo_empresa = ctl.codigo_empresa AND "
                          "p.codigo_empresa = emp.codigo_empresa AND f.codigo_funcionario (+) = ctl.codigo_motorista "
                          "AND eq1.codigo_equipamento = ctl.codigo_equipamento AND "
                          "t.sequencial_transportadora = ctl.sequencial_transportadora AND "
                          "emp.codigo_empresa = :codigo_empresa AND ")
           + tail;
}

// The expected rewrite of `temperatureSelect`: `f` moves into a LEFT JOIN right after `ctl`, its
// condition leaves WHERE, the other tables stay comma-listed and `:codigo_empresa` becomes `$1`.
QString temperatureJoined(const QString &tail)
{
    return QStringLiteral("SELECT ctl.data_hora, emp.nome_empresa, f.nome motorista, eq1.numero_placa "
                          "FROM veran_fro.equipamento_ctl_temperatura ctl LEFT JOIN veran_rh.funcionario f "
                          "ON f.codigo_funcionario = ctl.codigo_motorista, veran_fis.empresa emp, "
                          "veran_ven.parametros p, veran_fro.equipamento eq1, veran_ven.transportadora t "
                          "WHERE emp.codigo_empresa = ctl.codigo_empresa AND "
                          "p.codigo_empresa = emp.codigo_empresa AND "
                          "eq1.codigo_equipamento = ctl.codigo_equipamento AND "
                          "t.sequencial_transportadora = ctl.sequencial_transportadora AND "
                          "emp.codigo_empresa = $1 AND ")
           + tail;
}

// Outer joins taken from real screens, each of which must become a single statement.
TEST(OracleAdapterOuterJoin, RealTextsBecomeLeftJoins)
{
    // In the UNION ALL case the numbering runs over both halves: `:codigo_empresa` is `$1`,
    // `:ultima_placa` `$2` and `:PLACA` `$3`. The `::PLACA` inside the switched-off comment stays
    // untouched, and the unnamed wrapping subquery is given the alias `__sub_1`.
    const RewriteCase cases[] = {
        {"chained outer joins e -> p -> f, remaining filter stays in WHERE",
         kPlateSelect
             + "FROM VERAN_FRO.equipamento e, veran_ven.parametro_equipamento p, veran_rh.funcionario f "
               "WHERE e.codigo_equipamento = p.codigo_equipamento (+)   AND p.codigo_motorista = "
               "f.codigo_funcionario (+)   AND e.ATIVO_INATIVO = 'A'",
         kPlateSelect
             + "FROM VERAN_FRO.equipamento e LEFT JOIN veran_ven.parametro_equipamento p ON "
               "e.codigo_equipamento = p.codigo_equipamento LEFT JOIN veran_rh.funcionario f ON "
               "p.codigo_motorista = f.codigo_funcionario WHERE e.ATIVO_INATIVO = 'A'",
         {}},
        {"six tables twice under UNION ALL in an alias-less wrapping select, plate segment on and off",
         "SELECT * FROM ("
             + temperatureSelect("1 = :ultima_placa /*F_PLACA(I)*/ AND EQ1.NUMERO_PLACA = "
                                 "DECODE(:PLACA, NULL, EQ1.NUMERO_PLACA, :PLACA) /*F_PLACA(F)*/")
             + " UNION ALL "
             + temperatureSelect("0 = :ultima_placa /*F_PLACA(R) AND EQ1.NUMERO_PLACA = "
                                 "DECODE(::PLACA, NULL, EQ1.NUMERO_PLACA, ::PLACA) F_PLACA(R)*/")
             + ") ORDER BY 1 DESC",
         "SELECT * FROM ("
             + temperatureJoined("1 = $2 /*F_PLACA(I)*/ AND EQ1.NUMERO_PLACA = "
                                 "DECODE($3, NULL, EQ1.NUMERO_PLACA, $3) /*F_PLACA(F)*/")
             + " UNION ALL "
             + temperatureJoined("0 = $2 /*F_PLACA(R) AND EQ1.NUMERO_PLACA = "
                                 "DECODE(::PLACA, NULL, EQ1.NUMERO_PLACA, ::PLACA) F_PLACA(R)*/")
             + ") __sub_1 ORDER BY 1 DESC",
         {"codigo_empresa", "ultima_placa", "PLACA"}},
        {"lookup text with section comments; WHERE left empty is dropped",
         "SELECT a.x\n  FROM a, b\n/* Clausula WHERE */\n WHERE a.x = b.y (+)\n"
         "/* Clausula ORDER BY */\n ORDER BY 1",
         "SELECT a.x\n  FROM a LEFT JOIN b ON a.x = b.y\n/* Clausula WHERE */\n \n"
         "/* Clausula ORDER BY */\n ORDER BY 1",
         {}},
    };
    // Each outer-join case goes through the same single-statement checks as the plain rewrites.
    for (const RewriteCase &c : cases)
        expectSingle(c);
}

// Where the joined table lands in FROM and which condition forms move into ON.
TEST(OracleAdapterOuterJoin, JoinOrderAndConditionForms)
{
    // `b.y( + ) = a.y` marks `b` as the optional side, so `b` is LEFT JOINed to `a` even though
    // `b` is listed first. Its constant filter `b.s (+) = 'S'` joins the ON. When `c`'s ON names
    // both `a` and `b`, these are first combined with CROSS JOIN.
    const RewriteCase cases[] = {
        {"wrapped sub-select; the outer WHERE is not touched",
         "SELECT * FROM (SELECT a.x, b.y FROM a, b WHERE a.x = b.y (+)) WHERE x = :v",
         "SELECT * FROM (SELECT a.x, b.y FROM a LEFT JOIN b ON a.x = b.y) __sub_1 WHERE x = $1",
         {"v"}},
        {"outer table listed first, reversed form, constant filter and blanks inside ( + )",
         "SELECT 1 FROM b, a WHERE b.y( + ) = a.y AND b.s (+) = 'S' AND a.q = :q",
         "SELECT 1 FROM a LEFT JOIN b ON b.y = a.y AND b.s = 'S' WHERE a.q = $1",
         {"q"}},
        {"an ON naming two inner tables joins them with CROSS JOIN first",
         "SELECT 1 FROM a, b, c, d WHERE a.x = c.x (+) AND b.y = c.y (+) AND b.k = a.k AND d.w = a.w",
         "SELECT 1 FROM a CROSS JOIN b LEFT JOIN c ON a.x = c.x AND b.y = c.y, d "
         "WHERE b.k = a.k AND d.w = a.w",
         {}},
        {"OR inside CASE and AND inside BETWEEN are no chain operators; schema-qualified names; "
         "literal and comment with (+)",
         "SELECT '(+)' FROM veran.a, veran.b WHERE CASE WHEN a.k = 1 OR a.j = 2 THEN 1 END = 1 AND "
         "a.d BETWEEN :d1 AND :d2 AND veran.a.x = b.y (+) /* (+) */",
         "SELECT '(+)' FROM veran.a LEFT JOIN veran.b ON veran.a.x = b.y WHERE CASE WHEN a.k = 1 OR "
         "a.j = 2 THEN 1 END = 1 AND a.d BETWEEN $1 AND $2 /* (+) */",
         {"d1", "d2"}},
        {"subquery item, and a separate select inside EXISTS",
         "SELECT 1 FROM a, (SELECT k FROM c) s WHERE a.k = s.k (+) AND EXISTS "
         "(SELECT 1 FROM c, d WHERE c.x = d.x (+) AND c.y = a.y)",
         "SELECT 1 FROM a LEFT JOIN (SELECT k FROM c) s ON a.k = s.k WHERE EXISTS "
         "(SELECT 1 FROM c LEFT JOIN d ON c.x = d.x WHERE c.y = a.y)",
         {}},
        {"a line comment inside a moved condition still ends its line",
         "SELECT 1 FROM a, b WHERE a.x = b.y -- nota\n(+)UNION SELECT 2 FROM dual",
         "SELECT 1 FROM a LEFT JOIN b ON a.x = b.y -- nota\n UNION SELECT 2 FROM dual",
         {}},
    };
    // Every case must keep its parameters in the order listed.
    for (const RewriteCase &c : cases)
        expectSingle(c);
}

// One unsupported conjunct leaves the whole select as written, so every text pairs a supported
// `(+)` with a single odd one. Examples are OR at the top, `(+)` inside a call or parentheses,
// non-equality, unqualified or unknown columns, a circle, ambiguous aliases and an explicit JOIN.
TEST(OracleAdapterOuterJoin, UnsupportedFormsLeaveTheSelectAsWritten)
{
    const QString unchanged[] = {
        // Each next to a supported conjunct, so that only the odd one can stop the rewrite.
        QStringLiteral("SELECT 1 FROM a, b WHERE a.x = b.y (+) AND a.z = 1 OR a.w = 2"),
        QStringLiteral("SELECT 1 FROM a, b, c WHERE a.x = b.y (+) AND a.z = NVL(c.z (+), 0)"),
        QStringLiteral("SELECT 1 FROM a, b, c WHERE a.x = b.y (+) AND (a.z = c.z (+))"),
        QStringLiteral("SELECT 1 FROM a, b WHERE a.x > b.y (+)"),
        QStringLiteral("SELECT 1 FROM a, b WHERE a.k = b.k (+) AND x = b.y (+)"),   // unqualified
        QStringLiteral("SELECT 1 FROM a, b WHERE a.x = c.y (+)"),                   // not in FROM
        QStringLiteral("SELECT 1 FROM a, b WHERE b.t (+) = 'A'"),                   // no join to another table
        QStringLiteral("SELECT 1 FROM a, b WHERE a.x = b.y (+) AND b.z = a.w (+)"), // circle
        QStringLiteral("SELECT 1 FROM a t, b t, c WHERE c.x = t.y (+)"),            // ambiguous
        QStringLiteral("SELECT 1 FROM a LEFT JOIN c ON a.z = c.z, b WHERE a.k = b.k (+)"),
    };
    // Unchanged texts carry no parameters, so the expected list is empty.
    for (const QString &sql : unchanged)
        expectSingle({"unsupported (+)", sql, sql, {}});
}

// --- Anonymous blocks -----------------------------------------------------------

struct ExpectedStatement {
    // The text one split statement must have.
    QString text;
    // Whether that statement is expected to return rows; the package calls, turned into SELECT,
    // do.
    bool returnsRows;
};

// One block case: the Oracle block, the statements it must split into in order, the parameter
// names over the whole block, and the atomic flag.
struct BlockCase {
    const char *what;
    QString oracle;
    QVector<ExpectedStatement> statements;
    QStringList params;
    // In these cases atomic is true exactly where the block splits into two or more statements.
    bool atomic;
};

// Package members become `schema.pkg__member()` SELECTs and NULL statements are dropped. Anything
// beyond calls and DML, such as an assignment, a COMMIT or a SELECT INTO, sends the whole block
// unchanged as one statement.
TEST(OracleAdapterBlock, SplitsCallsAndDml)
{
    // In the fourth case `:a` is `$1` in both statements and `:B` is `$2`: the numbering is shared
    // across the split statements, not restarted for each.
    const BlockCase cases[] = {
        {"package call without arguments and DELETE without FROM, on one line",
         "BEGIN  VERAN_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
         "VERAN_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         {{"SELECT veran_fis.pkg_inconsistencia_contabil__zera_inconsistencia()", true},
          {"DELETE FROM VERAN_FIS.INCONSISTENCIA_CONTABILIZACAO", false}},
         {},
         true},
        {"package call with a parameter",
         "BEGIN VERAN.PKG_VERAN.SET_EMPRESA(:empresa); END;",
         {{"SELECT veran.pkg_veran__set_empresa($1)", true}},
         {"empresa"},
         false},
        {"plain procedure without arguments",
         "BEGIN VERAN.SET_NLS_PARAMETERS; END;",
         {{"SELECT VERAN.SET_NLS_PARAMETERS()", true}},
         {},
         false},
        {"parameters numbered over the whole block; ; inside literals and parentheses",
         "begin\n  veran.grava(:a, 'x;y');\n  NULL;\n  UPDATE t SET c = :B WHERE d = (SELECT :a FROM dual);\nend;",
         {{"SELECT veran.grava($1, 'x;y')", true}, {"UPDATE t SET c = $2 WHERE d = (SELECT $1 FROM dual)", false}},
         {"a", "B"},
         true},
        {"PL/SQL beyond calls and DML is passed whole",
         "BEGIN x := 1; END;",
         {{"BEGIN x := 1; END;", false}},
         {},
         false},
        {"COMMIT is no procedure call",
         "BEGIN veran.grava; COMMIT; END;",
         {{"BEGIN veran.grava; COMMIT; END;", false}},
         {},
         false},
        {"SELECT INTO in a block is not turned into a table-creating SELECT INTO",
         "BEGIN SELECT a INTO v FROM t; END;",
         {{"BEGIN SELECT a INTO v FROM t; END;", false}},
         {},
         false},
    };
    // Same label trace as `expectSingle`, but with a statement list instead of one text.
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        const AdaptedSql out = adapt(c.oracle);
        // ASSERT, so the index loop below never reads past either list.
        ASSERT_EQ(out.statements.size(), c.statements.size());
        for (int i = 0; i < c.statements.size(); ++i) {
            EXPECT_EQ(out.statements[i].text, c.statements[i].text);
            EXPECT_EQ(out.statements[i].returnsRows, c.statements[i].returnsRows);
        }
        // `paramNames` covers the whole block, and the standalone parser must agree with it here
        // too.
        EXPECT_EQ(out.paramNames, c.params);
        EXPECT_EQ(OracleAdapter::paramNames(c.oracle), c.params);
        EXPECT_EQ(out.atomic, c.atomic);
    }
}

// --- SET ROLE ... IDENTIFIED BY -------------------------------------------------

// The routine that checks a role's password, as a deployment names it.
const QString kRoleGate = QStringLiteral("erp.abre_papel");

// The password is taken out of the text into `secrets` and bound as `$1`. The role name is passed
// quoted as a literal, and SET ROLE then runs without the password.
TEST(OracleAdapterSetRole, PasswordTravelsOnlyAsABoundValue)
{
    const struct {
        QString oracle;
        QString password;
    } cases[] = {
        {"SET ROLE Veran_Papel IDENTIFIED BY S3nh4_x", "S3nh4_x"},
        {"set role Veran_Papel identified by \"Pa'ss\"\"w:rd\";", "Pa'ss\"w:rd"},
        {"SET ROLE Veran_Papel IDENTIFIED BY S3nh4_x ; \n", "S3nh4_x"}, // blanks and one ';' may follow
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oracle.toStdString());
        const AdaptedSql out = adapt(c.oracle, kRoleGate);
        ASSERT_EQ(out.statements.size(), 2);
        // The gate's name is the one passed to `adapt`, and the role name keeps the case it was
        // written in.
        EXPECT_EQ(out.statements[0].text, QStringLiteral("SELECT erp.abre_papel('Veran_Papel', $1)"));
        EXPECT_TRUE(out.statements[0].returnsRows);
        EXPECT_EQ(out.statements[1].text, QStringLiteral("SET ROLE Veran_Papel"));
        EXPECT_FALSE(out.statements[1].returnsRows);
        // The password is bound from `secrets`, not from a named parameter, so `paramNames` stays
        // empty.
        EXPECT_EQ(out.secrets, QStringList{c.password});
        EXPECT_TRUE(out.paramNames.isEmpty());
        EXPECT_TRUE(OracleAdapter::paramNames(c.oracle).isEmpty());
        // Any trace of the password, checked by its first four characters in any case, in any
        // statement text fails the test.
        for (const auto &s : out.statements)
            EXPECT_FALSE(s.text.contains(c.password.left(4), Qt::CaseInsensitive)) << s.text.toStdString();
    }
}

// A password given as a parameter is bound like any other parameter, so nothing goes into
// `secrets`.
TEST(OracleAdapterSetRole, PasswordParameterIsUsedAsIs)
{
    const AdaptedSql out = adapt(QStringLiteral("SET ROLE papel IDENTIFIED BY :senha"), kRoleGate);
    ASSERT_EQ(out.statements.size(), 2);
    EXPECT_EQ(out.statements[0].text, QStringLiteral("SELECT erp.abre_papel('papel', $1)"));
    EXPECT_EQ(out.paramNames, QStringList{QStringLiteral("senha")});
    EXPECT_TRUE(out.secrets.isEmpty());
}

// Extra words, a missing role name, a list of roles, or a comment after the password are all
// refused with an error.
TEST(OracleAdapterSetRole, MalformedFormIsRefusedWithoutEchoingThePassword)
{
    const QString texts[] = {
        QStringLiteral("SET ROLE papel IDENTIFIED BY Segredo99:Segredo extra"),
        QStringLiteral("SET ROLE IDENTIFIED BY Segredo99"),
        QStringLiteral("SET ROLE a IDENTIFIED BY Segredo99, b"),
        // Nothing may follow the password, not even a comment: "<password>--x" is no password.
        QStringLiteral("SET ROLE a IDENTIFIED BY Segredo99--x"),
        QStringLiteral("SET ROLE a IDENTIFIED BY Segredo99 -- x"),
        QStringLiteral("SET ROLE a IDENTIFIED BY Segredo99/* x */"),
        QStringLiteral("SET ROLE a IDENTIFIED BY \"Segredo99\" ; -- x"),
    };
    for (const QString &sql : texts) {
        SCOPED_TRACE(sql.toStdString());
        // Both the error's message and its `what()` are searched, so neither carries any part of
        // the password.
        expectThrowsWith<EDatabaseError>([&] { adapt(sql, kRoleGate); },
                                         [](const EDatabaseError &e) {
                                             EXPECT_FALSE(e.Message().contains(QStringLiteral("Segredo")));
                                             EXPECT_FALSE(
                                                 QString::fromStdString(e.what()).contains(QStringLiteral("Segredo")));
                                         },
                                         "accepted");
        // A refused text must not leak the password through the parameter parser either.
        EXPECT_FALSE(OracleAdapter::paramNames(sql).join(u' ').contains(QStringLiteral("Segredo")));
    }
}

// Without a routine to check the password, or with one that is no plain
// name, a SET ROLE ... IDENTIFIED BY is refused, never sent as written.
TEST(OracleAdapterSetRole, NoRoleGateIsRefusedWithoutEchoingThePassword)
{
    // An empty gate, a gate with extra SQL after it, a blank after the dot and a three-part name
    // all get the same refusal.
    for (const QString &gate : {QString(), QStringLiteral("erp.abre_papel('x', 'y'); SELECT erp.abre_papel"),
                                QStringLiteral("erp. abre_papel"), QStringLiteral("a.b.c")}) {
        SCOPED_TRACE(gate.toStdString());
        expectThrowsWith<EDatabaseError>(
            [&] { adapt(QStringLiteral("SET ROLE papel IDENTIFIED BY Segredo99"), gate); },
            [](const EDatabaseError &e) {
                // The refusal names only the missing routine, never the role or the password.
                EXPECT_EQ(e.Message(), QStringLiteral("SET ROLE ... IDENTIFIED BY: nenhuma rotina de verificação da "
                                                      "senha do papel foi configurada"));
            },
            "sent without a role gate");
    }
    // A plain unqualified name is accepted as a gate.
    EXPECT_EQ(adapt(QStringLiteral("SET ROLE papel IDENTIFIED BY :s"), QStringLiteral("abre_papel")).statements[0].text,
              QStringLiteral("SELECT abre_papel('papel', $1)"));
}

// --- Statement kind -------------------------------------------------------------

TEST(OracleAdapterStatement, ReturnsRowsByFirstKeyword)
{
    // Rows are decided by the first keyword after comments and opening parentheses. SELECT, WITH
    // and VALUES return rows, while a SELECT nested inside UPDATE or INSERT, or inside a comment,
    // does not count.
    const struct {
        QString sql;
        bool rows;
    } cases[] = {
        {"select 1 from dual", true},
        {"  ((SELECT 1 FROM dual))", true},
        {"/* c */ -- d\nWITH x AS (SELECT 1 FROM dual) SELECT * FROM x", true},
        {"VALUES (1)", true},
        {"UPDATE t SET a = (SELECT 1 FROM dual)", false},
        {"INSERT INTO t SELECT * FROM u", false},
        {"/* SELECT */ DELETE t", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(adapt(c.sql).statements.first().returnsRows, c.rows) << c.sql.toStdString();
}

} // namespace
