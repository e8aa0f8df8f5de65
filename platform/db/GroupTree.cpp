/*
 * Turns a flat token list into a tree of parenthesised groups and back, and gives the tests that
 * rewrites use to walk one level of that tree. buildTree keeps a stack of open levels, flatten
 * writes the tokens out again in order, and the predicates return false for any group node, so
 * only leaves match a keyword or punctuation. nextSignificant and endsClause find where a FROM
 * list or WHERE chain stops within a single level.
 */
#include "GroupTree.h"

#include <utility>

namespace OracleAdapter {

Nodes buildTree(const Tokens &t)
{
    // levels[0] is the top level; each '(' pushes a level and its opener. For example, "a(b)c"
    // gives [a, group '(' with children [b] and closer ')', c]. A ')' with no open group stays a
    // plain leaf.
    QVector<Nodes> levels(1);
    Nodes openers;
    for (const Token &tok : t) {
        if (tok.isPunct(u'(')) {
            openers.append(Node{tok, true, {}, std::nullopt});
            levels.append(Nodes());
        } else if (tok.isPunct(u')') && !openers.isEmpty()) {
            Node group = openers.takeLast();
            group.children = levels.takeLast();
            group.closer = tok;
            levels.last().append(std::move(group));
        } else {
            levels.last().append(Node{tok, false, {}, std::nullopt});
        }
    }
    // An unclosed group keeps its children but has no closer, so flatten gives back exactly the
    // input tokens.
    while (!openers.isEmpty()) { // unbalanced text: keep it as it is
        Node group = openers.takeLast();
        group.children = levels.takeLast();
        levels.last().append(std::move(group));
    }
    return levels.first();
}

void flatten(const Nodes &nodes, Tokens &out)
{
    for (const Node &n : nodes) {
        out.append(n.token);
        if (n.isGroup) {
            flatten(n.children, out);
            if (n.closer)
                out.append(*n.closer);
        }
    }
}

Node leaf(const Token &t) { return Node{t, false, {}, std::nullopt}; }

bool isTrivia(const Node &n) { return !n.isGroup && n.token.isTrivia(); }
bool isWhitespace(const Node &n) { return !n.isGroup && n.token.kind == TokenKind::Whitespace; }
bool isKeyword(const Node &n, QStringView k) { return !n.isGroup && n.token.isKeyword(k); }
bool isPunct(const Node &n, QChar c) { return !n.isGroup && n.token.isPunct(c); }
bool isMarker(const Node &n) { return !n.isGroup && n.token.kind == TokenKind::OuterJoinMarker; }
bool isName(const Node &n) { return !n.isGroup && n.token.isName(); }

int nextSignificant(const Nodes &level, int from, int end)
{
    while (from < end && isTrivia(level[from]))
        ++from;
    return from;
}

bool isSubquery(const Node &group)
{
    const int first = nextSignificant(group.children, 0, int(group.children.size()));
    return first < group.children.size()
           && (isKeyword(group.children[first], u"SELECT") || isKeyword(group.children[first], u"WITH"));
}

bool endsClause(const Nodes &level, int i)
{
    const Node &n = level[i];
    if (isPunct(n, u';') || isKeyword(n, u"SELECT"))
        return true;
    // A group's token is its '(', so it must not be read as a keyword below.
    if (n.isGroup)
        return false;
    if (isAnyKeyword(n.token, {u"GROUP", u"ORDER", u"HAVING", u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT", u"CONNECT",
                               u"FOR", u"FETCH", u"OFFSET"}))
        return true;
    if (n.token.isKeyword(u"START")) { // START WITH of a hierarchical query
        // A bare START, not followed by WITH, does not end the clause.
        const int next = nextSignificant(level, i + 1, int(level.size()));
        return next < level.size() && isKeyword(level[next], u"WITH");
    }
    return false;
}

} // namespace OracleAdapter
