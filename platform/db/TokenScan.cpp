/*
 * Small read-only helpers over a token list for the rewrites: they build synthetic tokens, skip
 * trivia, match keywords, read dotted names and find where a parenthesised or CASE span ends. Each
 * helper returns an index or a value and leaves the list unchanged.
 */
#include "TokenScan.h"

#include <algorithm>

namespace OracleAdapter {

Token syntheticWord(const QString &text) { return {TokenKind::Word, text}; }
Token syntheticSpace() { return {TokenKind::Whitespace, QStringLiteral(" ")}; }
Token syntheticPunct(QChar c) { return {TokenKind::Punctuation, QString(c)}; }

int nextSignificant(const Tokens &t, int from)
{
    while (from < t.size() && t[from].isTrivia())
        ++from;
    return from;
}

int previousSignificant(const Tokens &t, int from)
{
    while (from >= 0 && t[from].isTrivia())
        --from;
    return from;
}

bool keywordAt(const Tokens &t, int i, QStringView keyword)
{
    // The bounds check lets callers pass -1 or size() straight from previousSignificant or
    // nextSignificant.
    return i >= 0 && i < t.size() && t[i].isKeyword(keyword);
}

bool isAnyKeyword(const Token &t, std::initializer_list<QStringView> keywords)
{
    return std::any_of(keywords.begin(), keywords.end(), [&](QStringView k) { return t.isKeyword(k); });
}

DottedName readDottedName(const Tokens &t, int i)
{
    DottedName d;
    d.parts.append(i);
    int j = i + 1;
    // Parts must be adjacent tokens. For [a][.][b][.][c] at 0, the parts are 0, 2 and 4 and end is
    // 5. `a . b` with spaces stops after a.
    while (j + 1 < t.size() && t[j].isPunct(u'.') && t[j + 1].isName()) {
        d.parts.append(j + 1);
        j += 2;
    }
    d.end = j;
    return d;
}

namespace {

// Index after the token closing the one at i, nested pairs counted; -1 when it
// is never closed.
template <typename Opens, typename Closes>
int afterClosing(const Tokens &t, int i, Opens opens, Closes closes)
{
    // The token at i is expected to be the opener, which takes depth to 1. For `( ( ) )` at 0,
    // depth runs 1, 2, 1, 0 and 4 is returned.
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (opens(t[i]))
            ++depth;
        else if (closes(t[i]) && --depth == 0)
            return i + 1;
    }
    return -1;
}

} // namespace

int afterParentheses(const Tokens &t, int i)
{
    return afterClosing(
        t, i, [](const Token &k) { return k.isPunct(u'('); }, [](const Token &k) { return k.isPunct(u')'); });
}

int afterCase(const Tokens &t, int i)
{
    return afterClosing(
        t, i, [](const Token &k) { return k.isKeyword(u"CASE"); }, [](const Token &k) { return k.isKeyword(u"END"); });
}

// `it's` becomes `'it''s'`.
QString quotedLiteral(QString text) { return u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\''; }

} // namespace OracleAdapter
