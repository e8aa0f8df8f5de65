// Oracle SQL -> PostgreSQL (+ orafce) text, on tokens (see SqlTokenizer.h).
//
// Rewrites, and nothing else; any other text reaches the server as written so
// that the server's own error reaches the caller:
//  1. `:name` outside literals and comments -> `$n` (n = position of the name in
//     paramNames, names compared without regard to case); `::` -> `:`. A `:` not
//     followed by a name character (`:=`) stays.
//  2. SYSDATE (bare word, any case) -> the server's time at this statement, to
//     the second (statement_timestamp: LOCALTIMESTAMP would stay at the start of
//     a transaction the host may hold for hours); USER (bare word) ->
//     session_user: Oracle's USER is the login, whatever role was set since.
//  3. [schema.]seq.NEXTVAL / .CURRVAL -> nextval('schema.seq') / currval(...);
//     unquoted parts lower-cased, quoted parts kept with their quotes.
//  4. OWNER.PKG_X.FN (three parts, middle one starting with PKG_) ->
//     owner.pkg_x__fn, plus `()` when no parenthesis follows.
//  5. A text that is one anonymous block `BEGIN stmt; ...; END;` -> one statement
//     per top-level `;`: a bare procedure call becomes `SELECT name(args)`, an
//     INSERT/UPDATE/DELETE/MERGE stays, a NULL statement is dropped; several
//     statements make the result atomic. A block holding anything else
//     (control flow, assignments, COMMIT, SELECT INTO, ...) is left whole.
//  6. A statement starting with DELETE not followed by FROM -> DELETE FROM.
//  7. Comma joins with Oracle's `(+)` -> LEFT JOIN, per SELECT at any nesting
//     level. Supported: FROM items `table [alias]` or `(subquery) [alias]`; a
//     WHERE clause that is an AND chain; `(+)` conjuncts `l.c = r.c (+)`,
//     `r.c (+) = l.c`, or `r.c (+) = <literal|number|:param>` (the latter only
//     next to a column join of r). Each outer table is joined right after the
//     group of tables its conditions name, its conditions AND-ed in its ON;
//     tables joined to several groups bring those groups together with CROSS
//     JOIN, so every ON only names tables already joined. Conjuncts without
//     `(+)` stay in WHERE (dropped when none is left). Any other use of `(+)`
//     (OR chains, other operators, `(+)` in functions, unknown qualifiers, ...)
//     leaves that SELECT as written.
//  8. SET ROLE r IDENTIFIED BY pwd (nothing after pwd but blanks and one `;`,
//     not even a comment) -> `SELECT <role gate>('r', $k)` and `SET ROLE r`,
//     the role gate being the routine the caller names; the password travels
//     only in `secrets` ($k). A SET ROLE with IDENTIFIED BY in any other form,
//     or with no role gate named, raises EDatabaseError, whose text never
//     holds the password.
//  9. Block comments holding `/*` are emitted with `/ *`, since PostgreSQL nests
//     block comments and Oracle does not.
// 10. A subquery in FROM without an alias gets one (`__sub_1`, ...): Oracle
//     allows `SELECT * FROM (SELECT ...) WHERE ...`, PostgreSQL 15 does not.
// 11. A quoted name without small letters ("CODIGO") is written in small
//     letters, as Oracle's capitals and PostgreSQL's small letters both mean an
//     unquoted name (the driver gives such column names back in capitals).
// 12. LIKE / NOT LIKE without ESCAPE -> the same followed by `ESCAPE ''` after
//     its pattern: Oracle's LIKE has no escape character unless one is named,
//     PostgreSQL's is the backslash. The pattern is a literal, number, parameter,
//     [qualified] name or call, parenthesised expression or CASE ... END, or
//     several joined by `||` or arithmetic; a LIKE followed by anything else is
//     left as written.
// NVL, DECODE, TRUNC, TO_CHAR, SUBSTR, REPLACE and DUAL are valid as
// written (PostgreSQL / orafce) and are left alone.
//
// Where each is made: 1-4, 6 and 9 in TokenRenderer, 5 in AnonymousBlock, 7 in
// OuterJoinRewriter, 8 in SetRole, 10 in SubqueryAliases, 11 here and 12 in
// LikeEscapes; this file runs them on each statement in turn.

#include "OracleAdapter.h"

#include "AnonymousBlock.h"
#include "GroupTree.h"
#include "LikeEscapes.h"
#include "OuterJoinRewriter.h"
#include "ParameterIndex.h"
#include "SetRole.h"
#include "SqlTokenizer.h"
#include "SubqueryAliases.h"
#include "TokenRenderer.h"
#include "TokenScan.h"

#include <algorithm>
#include <optional>

namespace OracleAdapter {

namespace {

void rewriteLevel(Nodes &level, int &aliasCounter)
{
    for (Node &n : level) {
        if (n.isGroup)
            rewriteLevel(n.children, aliasCounter);
    }
    for (int i = 0; i < level.size(); ++i) {
        if (isKeyword(level[i], u"SELECT"))
            i = rewriteOuterJoins(level, i);
    }
    aliasSubqueries(level, aliasCounter);
}

// Rewrites 7 and 10, which need the nesting of parentheses.
Tokens rewriteSelects(const Tokens &t)
{
    const bool nested = std::any_of(t.begin(), t.end(), [](const Token &tok) {
        return tok.kind == TokenKind::OuterJoinMarker || tok.isPunct(u'(');
    });
    if (!nested)
        return t;
    Nodes tree = buildTree(t);
    int aliasCounter = 0;
    rewriteLevel(tree, aliasCounter);
    Tokens out;
    flatten(tree, out);
    return out;
}

// Text moved next to a line comment must still start on a new line.
void endLineComments(Tokens &t)
{
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != TokenKind::LineComment)
            continue;
        const Token &next = t[i + 1];
        if (next.kind != TokenKind::Whitespace || !next.text.contains(u'\n'))
            t.insert(i + 1, Token{TokenKind::Whitespace, QStringLiteral("\n")});
    }
}

// ---------------------------------------------------------------------------
// Statements

bool returnsRows(const QString &text)
{
    for (const Token &t : Sql::tokenize(text)) {
        if (t.isTrivia() || t.isPunct(u'('))
            continue;
        return isAnyKeyword(t, {u"SELECT", u"WITH", u"VALUES"});
    }
    return false;
}

Statement makeStatement(const Tokens &tokens, const ParameterIndex &params, bool trim)
{
    Tokens rewritten = rewriteSelects(withoutLikeEscapes(tokens));
    endLineComments(rewritten);
    QString text = renderTokens(rewritten, params);
    if (trim)
        text = text.trimmed();
    return {text, returnsRows(text)};
}

} // namespace

QStringList paramNames(const QString &oracleSql, bool *carriesSecret)
{
    const Tokens tokens = Sql::tokenize(oracleSql);
    const std::optional<SetRole> role = findSetRole(tokens);
    if (carriesSecret)
        *carriesSecret = role.has_value();
    return parametersOf(tokens, role).names();
}

// Oracle keeps unquoted names in capitals, so "CODIGO" names the same column as
// codigo; PostgreSQL keeps them in small letters. A quoted name without a small
// letter is therefore written in small letters, and the driver gives such names
// back in capitals: a column title quoted back into a WHERE or ORDER BY finds
// its column on both servers. Names with small letters ("Código") stay as written.
Tokens foldQuotedCapitals(Tokens tokens)
{
    for (Token &t : tokens) {
        if (t.kind != TokenKind::QuotedIdentifier)
            continue;
        bool hasSmall = false, hasLetter = false;
        for (const QChar c : t.text) {
            hasSmall = hasSmall || c.isLower();
            hasLetter = hasLetter || c.isLetter();
        }
        if (hasLetter && !hasSmall)
            t.text = t.text.toLower();
    }
    return tokens;
}

AdaptedSql adapt(const QString &oracleSql, const QString &roleGate)
{
    const Tokens raw = Sql::tokenize(oracleSql);
    if (const std::optional<SetRole> role = findSetRole(raw))
        return adaptSetRole(raw, *role, roleGate);
    const Tokens tokens = foldQuotedCapitals(raw);

    AdaptedSql result;
    const ParameterIndex params = collectParameters(tokens);
    result.paramNames = params.names();
    if (const std::optional<QVector<Tokens>> block = blockStatements(tokens)) {
        for (const Tokens &statement : *block)
            result.statements.append(makeStatement(statement, params, true));
        result.atomic = result.statements.size() > 1;
    } else {
        result.statements.append(makeStatement(tokens, params, false));
    }
    return result;
}

} // namespace OracleAdapter
