/*
 * Adds a generated alias after each FROM-clause subquery in one level of the grouped token tree
 * that lacks one. It scans the level for a FROM that follows a SELECT, then walks that FROM clause
 * up to its end or WHERE. A group counts as a FROM item only when the significant node before it
 * is FROM, JOIN or a comma. The shared counter numbers the aliases across calls.
 */
#include "SubqueryAliases.h"

namespace OracleAdapter {

namespace {

bool startsFromItem(const Node &n) { return isKeyword(n, u"FROM") || isKeyword(n, u"JOIN") || isPunct(n, u','); }

// A name after the subquery counts as its alias unless it is one of these words, which start the
// next clause, join or table operator instead.
bool isAlias(const Node &n)
{
    return isName(n) && !isAnyKeyword(n.token, {u"WHERE",  u"GROUP",     u"ORDER",   u"HAVING", u"UNION", u"INTERSECT",
                                                u"MINUS",  u"EXCEPT",    u"CONNECT", u"START",  u"FOR",   u"FETCH",
                                                u"OFFSET", u"LEFT",      u"RIGHT",   u"INNER",  u"FULL",  u"CROSS",
                                                u"JOIN",   u"NATURAL",   u"ON",      u"USING",  u"PIVOT", u"UNPIVOT",
                                                u"MODEL",  u"PARTITION", u"SAMPLE",  u"WITH"});
}

} // namespace

// Only the nodes of this level are examined; groups are tested as a whole but not entered.
void aliasSubqueries(Nodes &level, int &counter)
{
    bool inSelect = false; // a FROM elsewhere belongs to EXTRACT(x FROM ...) and the like
    for (int i = 0; i < level.size(); ++i) {
        inSelect = inSelect || isKeyword(level[i], u"SELECT");
        if (!inSelect || !isKeyword(level[i], u"FROM"))
            continue;
        int previous = i;
        // previous starts at the FROM itself, so the first item can be recognised.
        for (int j = i + 1; j < level.size() && !endsClause(level, j) && !isKeyword(level[j], u"WHERE"); ++j) {
            if (isTrivia(level[j]))
                continue;
            // For example, in FROM (SELECT 1 FROM dual) WHERE ..., the group follows FROM and
            // WHERE is no alias, so __sub_<n> is added.
            if (level[j].isGroup && isSubquery(level[j]) && startsFromItem(level[previous])) {
                const int next = nextSignificant(level, j + 1, int(level.size()));
                if (next >= level.size() || !isAlias(level[next])) {
                    // The counter is incremented before use, so with counter at 0 the first alias
                    // is __sub_1.
                    const QString alias = QStringLiteral("__sub_%1").arg(++counter);
                    // Both inserts go at j + 1, so the space ends up between the group and the
                    // word; the loop then skips the space as trivia and takes the word as
                    // previous.
                    level.insert(j + 1, leaf(syntheticWord(alias)));
                    level.insert(j + 1, leaf(syntheticSpace()));
                }
            }
            previous = j;
        }
    }
}

} // namespace OracleAdapter
