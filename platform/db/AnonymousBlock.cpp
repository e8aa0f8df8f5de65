/*
 * Recognises a text that is a single BEGIN … END block and splits its body into separate plain
 * statements. DML is kept as written, and each procedure call becomes a SELECT of that call, with
 * "()" added when it had none. Any other statement inside, or a body with nothing left, gives
 * nullopt.
 */
#include "AnonymousBlock.h"

namespace OracleAdapter {

namespace {

// `name`, `a.b.name` or `a.b.name(args)` and nothing else; returns whether the
// call has its own parenthesis through `hasArguments`.
bool isProcedureCall(const Tokens &t, int &nameEnd, bool &hasArguments)
{
    int p = nextSignificant(t, 0);
    if (p >= t.size() || !t[p].isName())
        return false;
    const DottedName name = readDottedName(t, p);
    // Statements of their own, not procedures.
    if (name.parts.size() == 1
        && isAnyKeyword(t[p], {u"COMMIT", u"ROLLBACK", u"SAVEPOINT", u"NULL", u"RETURN", u"EXIT", u"RAISE", u"GOTO",
                               u"CONTINUE", u"OPEN", u"CLOSE", u"FETCH", u"EXECUTE", u"LOCK", u"SET", u"SELECT",
                               u"WITH", u"CALL", u"PIPE"}))
        return false;
    nameEnd = name.end;
    p = nextSignificant(t, name.end);
    // Only the call's own parenthesised arguments may follow the name, so `p(1) x` is refused, and
    // so is a '(' for which afterParentheses returns a negative value.
    hasArguments = p < t.size() && t[p].isPunct(u'(');
    if (hasArguments) {
        const int after = afterParentheses(t, p);
        if (after < 0)
            return false;
        p = nextSignificant(t, after);
    }
    return p == t.size();
}

} // namespace

std::optional<QVector<Tokens>> blockStatements(const Tokens &t)
{
    const int begin = nextSignificant(t, 0);
    if (!keywordAt(t, begin, u"BEGIN"))
        return std::nullopt;
    // One ';' may follow the final END; a label or anything else after END leaves a non-END token
    // there and the text is refused.
    int end = previousSignificant(t, int(t.size()) - 1);
    if (end >= 0 && t[end].isPunct(u';'))
        end = previousSignificant(t, end - 1);
    if (end <= begin || !t[end].isKeyword(u"END"))
        return std::nullopt;

    QVector<Tokens> pieces(1);
    // Depth keeps semicolons inside parentheses from splitting a statement; each top-level ';'
    // starts a new piece, so the text after the last one is a piece too.
    int depth = 0;
    for (int i = begin + 1; i < end; ++i) {
        if (t[i].isPunct(u'('))
            ++depth;
        else if (t[i].isPunct(u')'))
            --depth;
        if (depth == 0 && t[i].isPunct(u';'))
            pieces.append(Tokens());
        else
            pieces.last().append(t[i]);
    }

    QVector<Tokens> statements;
    for (Tokens &piece : pieces) {
        const int first = nextSignificant(piece, 0);
        // Pieces with no significant token, as between ";;" or after the last ';', are dropped.
        if (first >= piece.size())
            continue;
        if (piece[first].isKeyword(u"NULL") && nextSignificant(piece, first + 1) == piece.size())
            continue; // PL/SQL's empty statement
        if (isAnyKeyword(piece[first], {u"INSERT", u"UPDATE", u"DELETE", u"MERGE"})) {
            statements.append(piece);
            continue;
        }
        int nameEnd = 0;
        bool hasArguments = false;
        if (!isProcedureCall(piece, nameEnd, hasArguments))
            return std::nullopt;
        if (!hasArguments) {
            // Both tokens go in at nameEnd, ')' first, so they end up as "()" right after the
            // name: `pkg.p` becomes `SELECT pkg.p()`.
            piece.insert(nameEnd, syntheticPunct(u')'));
            piece.insert(nameEnd, syntheticPunct(u'('));
        }
        piece.insert(first, syntheticSpace());
        piece.insert(first, syntheticWord(QStringLiteral("SELECT")));
        statements.append(piece);
    }
    if (statements.isEmpty())
        return std::nullopt;
    return statements;
}

} // namespace OracleAdapter
