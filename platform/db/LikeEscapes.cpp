#include "LikeEscapes.h"

namespace OracleAdapter {

namespace {

// Words that end an expression; none of them starts a pattern.
bool endsExpression(const Token &t)
{
    return isAnyKeyword(t, {u"AND",    u"OR",     u"NOT",     u"THEN",    u"WHEN",   u"ELSE",   u"END",
                            u"ESCAPE", u"IS",     u"IN",      u"BETWEEN", u"LIKE",   u"SELECT", u"FROM",
                            u"WHERE",  u"INTO",   u"GROUP",   u"ORDER",   u"HAVING", u"UNION",  u"INTERSECT",
                            u"MINUS",  u"EXCEPT", u"CONNECT", u"START",   u"FOR"});
}

// Index after the name at i, or after the parenthesis of its call.
int afterNameOrCall(const Tokens &t, int i)
{
    const DottedName name = readDottedName(t, i);
    const int next = nextSignificant(t, name.end);
    return next < t.size() && t[next].isPunct(u'(') ? afterParentheses(t, next) : name.end;
}

// Index after the one operand starting at the significant token i (signs
// first); -1 when no operand starts there.
int afterOperand(const Tokens &t, int i)
{
    while (i < t.size() && (t[i].isPunct(u'+') || t[i].isPunct(u'-')))
        i = nextSignificant(t, i + 1);
    if (i >= t.size())
        return -1;
    const Token &tok = t[i];
    switch (tok.kind) {
    case TokenKind::StringLiteral:
    case TokenKind::Number:
    case TokenKind::Parameter:
        return i + 1;
    case TokenKind::Punctuation:
        return tok.isPunct(u'(') ? afterParentheses(t, i) : -1;
    case TokenKind::Word: {
        if (tok.isKeyword(u"CASE"))
            return afterCase(t, i);
        if (endsExpression(tok))
            return -1;
        // N'...', DATE '...', TIMESTAMP '...'
        const int literal = isAnyKeyword(tok, {u"DATE", u"TIMESTAMP"}) ? nextSignificant(t, i + 1) : i + 1;
        if (literal < t.size() && t[literal].kind == TokenKind::StringLiteral)
            return literal + 1;
        return afterNameOrCall(t, i);
    }
    case TokenKind::QuotedIdentifier:
        return afterNameOrCall(t, i);
    default:
        return -1;
    }
}

// Index after the `||` or arithmetic operator that follows `end`; -1 when none does.
int afterOperator(const Tokens &t, int end)
{
    const int op = nextSignificant(t, end);
    if (op + 1 < t.size() && t[op].isPunct(u'|') && t[op + 1].isPunct(u'|'))
        return op + 2;
    if (op < t.size() && (t[op].isPunct(u'+') || t[op].isPunct(u'-') || t[op].isPunct(u'*') || t[op].isPunct(u'/')))
        return op + 1;
    return -1;
}

// Index after the pattern of the LIKE at `like`; -1 when it has another shape.
int afterPattern(const Tokens &t, int like)
{
    int end = afterOperand(t, nextSignificant(t, like + 1));
    while (end >= 0) {
        const int op = afterOperator(t, end);
        if (op < 0)
            return end;
        end = afterOperand(t, nextSignificant(t, op));
    }
    return -1;
}

} // namespace

Tokens withoutLikeEscapes(Tokens t)
{
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].isKeyword(u"LIKE"))
            continue;
        const int end = afterPattern(t, i);
        if (end < 0 || keywordAt(t, nextSignificant(t, end), u"ESCAPE"))
            continue;
        // Right after the pattern's last token: a comment after it stays after it.
        const Tokens escape = {syntheticSpace(), syntheticWord(QStringLiteral("ESCAPE")), syntheticSpace(),
                               Token{TokenKind::StringLiteral, QStringLiteral("''")}};
        t = t.mid(0, end) + escape + t.mid(end);
    }
    return t;
}

} // namespace OracleAdapter
