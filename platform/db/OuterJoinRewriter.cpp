/*
 * Rewrites Oracle comma joins whose WHERE uses `(+)` into LEFT JOIN and CROSS JOIN text, working
 * on one level of a node tree. rewriteOuterJoins finds FROM and WHERE and hands that span to
 * SelectJoins. SelectJoins runs its readers in a fixed order: FROM items, then AND-separated
 * conjuncts, then the `(+)` comparisons, then the placement of tables into join groups. Each step
 * reads the vectors the earlier ones filled. Any unsupported form makes a step return false, and
 * the SELECT then stays exactly as written.
 */
#include "OuterJoinRewriter.h"

#include <algorithm>
#include <utility>

namespace OracleAdapter {

namespace {

// A `(+)` inside a parenthesised expression (subqueries have their own SELECT).
bool hasNestedMarker(const Nodes &level, int begin, int end)
{
    // Recurses through plain parenthesised groups at any depth but skips groups isSubquery
    // accepts, so a `(+)` belonging to an inner SELECT is not counted here.
    for (int i = begin; i < end; ++i) {
        const Node &n = level[i];
        if (!n.isGroup || isSubquery(n))
            continue;
        if (std::any_of(n.children.begin(), n.children.end(), isMarker)
            || hasNestedMarker(n.children, 0, int(n.children.size())))
            return true;
    }
    return false;
}

bool hasMarker(const Nodes &level, int begin, int end)
{
    // rewriteOuterJoins uses this only to decide whether a rewrite is worth trying at all.
    return std::any_of(level.begin() + begin, level.begin() + end, isMarker) || hasNestedMarker(level, begin, end);
}

// [begin, end) without the whitespace at both ends (comments stay inside).
struct Range {
    int begin = 0;
    int end = 0;
};

// Only whitespace nodes are stripped, so for nodes [ws, a, ws, comment, ws] the range runs from a
// through the comment.
Range trimWhitespace(const Nodes &level, int begin, int end)
{
    while (begin < end && isWhitespace(level[begin]))
        ++begin;
    while (end > begin && isWhitespace(level[end - 1]))
        --end;
    return {begin, end};
}

// Each qualifier is kept as its dotted parts. An alias gives only itself. Without an alias, `s.t`
// is reachable as [s, t] and as [t]. A subquery without an alias gets no qualifier, so no column
// can name it.
struct FromItem {
    Range range;                     // item text
    QVector<QStringList> qualifiers; // names by which columns may refer to it
};

// A column reference or a constant on one side of a `(+)` comparison.
struct Operand {
    QStringList qualifier; // empty for a constant
    bool marked = false;   // followed by (+)
    // Index of the `(+)` node in the level, -1 when the operand is unmarked.
    int marker = -1;
};

struct OuterCondition {
    Range range; // conjunct text
    int marker;  // the (+) node to leave out
    int table;   // outer-joined item
    int anchor;  // other item named, -1 for a constant
};

struct Conjunct {
    Range raw;          // with surrounding whitespace
    // Stays -1 for the first conjunct; keptConjuncts reuses this AND node to join the conjuncts
    // that remain.
    int andBefore = -1; // the AND node before it
    bool isOuter = false;
};

// First opens a group as the bare item, Cross is a group merged into another, and Left is an outer
// table written with its ON conditions.
enum class StepKind { First, Cross, Left };
struct JoinStep {
    int item;
    StepKind kind;
};

class SelectJoins {
public:
    SelectJoins(const Nodes &level, int from, int where, int end) : level_(level), from_(from), where_(where), end_(end)
    {
    }

    // The nodes replacing (from, end), or nothing when the form is not supported.
    std::optional<Nodes> rewrite()
    {
        // Each step depends on what the previous one filled; level_ is only read, so a false here
        // changes nothing.
        if (!readFromItems() || !readConjuncts() || !readOuterConditions() || !placeTables())
            return std::nullopt;
        return buildNodes();
    }

private:
    bool readFromItems()
    {
        int start = from_ + 1;
        // The loop runs on to i == where_ so the last item is cut at WHERE; commas inside
        // parentheses lie within group nodes and are not seen.
        for (int i = from_ + 1; i <= where_; ++i) {
            if (i < where_ && !isPunct(level_[i], u','))
                continue;
            Range r = trimWhitespace(level_, start, i);
            if (i == where_) { // comments before WHERE belong to it, not to the last table
                while (r.end > r.begin && isTrivia(level_[r.end - 1]))
                    --r.end;
            }
            std::optional<FromItem> item = readFromItem(r);
            if (!item)
                return false;
            items_.append(*item);
            start = i + 1;
        }
        return !items_.isEmpty();
    }

    // `name [alias]` or `(subquery) [alias]`.
    std::optional<FromItem> readFromItem(Range r) const
    {
        FromItem item{r, {}};
        int p = nextSignificant(level_, r.begin, r.end);
        if (p >= r.end)
            return std::nullopt;
        QStringList tableName;
        // A group is copied as written, and only an alias after it can qualify columns.
        if (level_[p].isGroup) {
            ++p;
        } else if (isName(level_[p])) {
            tableName.append(Sql::normalizedName(level_[p].token));
            ++p;
            while (p + 1 < r.end && isPunct(level_[p], u'.') && isName(level_[p + 1])) {
                tableName.append(Sql::normalizedName(level_[p + 1].token));
                p += 2;
            }
        } else {
            return std::nullopt;
        }
        p = nextSignificant(level_, p, r.end);
        // At most an alias name may follow; a non-name or any further node makes the item
        // unsupported.
        if (p < r.end) {
            if (!isName(level_[p]))
                return std::nullopt;
            item.qualifiers.append({Sql::normalizedName(level_[p].token)});
            p = nextSignificant(level_, p + 1, r.end);
            if (p < r.end)
                return std::nullopt;
        } else if (!tableName.isEmpty()) {
            item.qualifiers.append(tableName);
            if (tableName.size() > 1)
                item.qualifiers.append({tableName.last()});
        }
        return item;
    }

    // Splits the WHERE chain at top-level AND (CASE ... END is one piece); an OR
    // there is not supported.
    bool readConjuncts()
    {
        // Closing whitespace and comments are kept out of the last conjunct so they can be put
        // back after the rewritten chain.
        trailing_ = end_;
        while (trailing_ > where_ + 1 && isTrivia(level_[trailing_ - 1]))
            --trailing_;
        int start = where_ + 1;
        int andBefore = -1;
        int caseDepth = 0;
        // CASE depth is counted so an AND inside CASE ... END stays in one conjunct; parentheses
        // need no count because a group is one node.
        for (int i = where_ + 1; i < trailing_; ++i) {
            const Node &n = level_[i];
            if (isKeyword(n, u"CASE"))
                ++caseDepth;
            else if (isKeyword(n, u"END") && caseDepth > 0)
                --caseDepth;
            if (caseDepth > 0)
                continue;
            if (isKeyword(n, u"OR"))
                return false;
            // `BETWEEN x AND y` splits too, but both halves are kept as written.
            if (isKeyword(n, u"AND")) {
                // The AND node itself belongs to neither range: `a = b AND c = d` gives [a = b ]
                // and [ c = d], and the second records the AND's index.
                conjuncts_.append({{start, i}, andBefore, false});
                andBefore = i;
                start = i + 1;
            }
        }
        conjuncts_.append({{start, trailing_}, andBefore, false});
        return true;
    }

    bool readOuterConditions()
    {
        for (Conjunct &c : conjuncts_) {
            const Range core = trimWhitespace(level_, c.raw.begin, c.raw.end);
            // A marker inside parentheses cannot be moved into an ON clause, so the whole rewrite
            // is refused.
            if (hasNestedMarker(level_, core.begin, core.end))
                return false;
            if (!std::any_of(level_.begin() + core.begin, level_.begin() + core.end, isMarker))
                continue;
            std::optional<OuterCondition> cond = readOuterCondition(core);
            if (!cond)
                return false;
            c.isOuter = true;
            conditions_.append(*cond);
        }
        // Every outer table needs a join to another table, not only constant filters.
        for (const OuterCondition &cond : conditions_) {
            // For example, `b.k (+) = 1` alone is refused, but together with `a.id = b.id (+)` it
            // is accepted.
            if (!std::any_of(conditions_.begin(), conditions_.end(),
                             [&](const OuterCondition &o) { return o.table == cond.table && o.anchor >= 0; }))
                return false;
        }
        return !conditions_.isEmpty();
    }

    // `l.c = r.c (+)`, `r.c (+) = l.c` or `r.c (+) = constant` (either order).
    std::optional<OuterCondition> readOuterCondition(Range core) const
    {
        int p = core.begin;
        std::optional<Operand> left = readOperand(p, core.end);
        p = nextSignificant(level_, p, core.end);
        // The comparison must be exactly operand, `=`, operand; other operators are unsupported.
        if (!left || p >= core.end || !isPunct(level_[p], u'='))
            return std::nullopt;
        ++p;
        std::optional<Operand> right = readOperand(p, core.end);
        // Exactly one side may carry `(+)`, and no node may follow the right operand.
        if (!right || nextSignificant(level_, p, core.end) != core.end || left->marked == right->marked)
            return std::nullopt;
        const Operand &outer = left->marked ? *left : *right;
        const Operand &other = left->marked ? *right : *left;
        if (outer.qualifier.isEmpty())
            return std::nullopt;
        const int table = itemNamed(outer.qualifier);
        // `a.id = b.id (+)` gives table b and anchor a; `b.k (+) = 'X'` gives table b and anchor
        // -1.
        const int anchor = other.qualifier.isEmpty() ? -1 : itemNamed(other.qualifier);
        // A qualifier that is unknown or ambiguous, or a table compared with itself, is
        // unsupported.
        if (table < 0 || (!other.qualifier.isEmpty() && (anchor < 0 || anchor == table)))
            return std::nullopt;
        return OuterCondition{core, outer.marker, table, anchor};
    }

    // A qualified column `q.col` (optionally followed by `(+)`) or a single constant.
    std::optional<Operand> readOperand(int &p, int end) const
    {
        p = nextSignificant(level_, p, end);
        if (p >= end || level_[p].isGroup)
            return std::nullopt;
        const Token &first = level_[p].token;
        Operand operand;
        // Parameters count as constants, so `b.x (+) = :p` becomes a filter in b's ON clause.
        if (first.kind == TokenKind::StringLiteral || first.kind == TokenKind::Number
            || first.kind == TokenKind::Parameter) {
            ++p;
            return operand;
        }
        if (!first.isName())
            return std::nullopt;
        QStringList parts{Sql::normalizedName(first)};
        ++p;
        while (p + 1 < end && isPunct(level_[p], u'.') && isName(level_[p + 1])) {
            parts.append(Sql::normalizedName(level_[p + 1].token));
            p += 2;
        }
        if (parts.size() < 2)
            return std::nullopt; // unqualified columns cannot be placed
        // The last part is the column and the rest is the qualifier, so `s.t.col` gives [s, t].
        parts.removeLast();
        operand.qualifier = parts;
        const int next = nextSignificant(level_, p, end);
        if (next < end && isMarker(level_[next])) {
            operand.marked = true;
            operand.marker = next;
            p = next + 1;
        }
        return operand;
    }

    int itemNamed(const QStringList &qualifier) const
    {
        // The whole list must match exactly, and a match on two items is treated like no match.
        int found = -1;
        for (int i = 0; i < items_.size(); ++i) {
            if (!items_[i].qualifiers.contains(qualifier))
                continue;
            if (found >= 0)
                return -1; // ambiguous
            found = i;
        }
        return found;
    }

    bool isOuterTable(int item) const
    {
        return std::any_of(conditions_.begin(), conditions_.end(),
                           [&](const OuterCondition &c) { return c.table == item; });
    }

    // Orders the joins so that each ON names only tables joined before it.
    bool placeTables()
    {
        // groupOf_ stays -1 for an outer table until it is placed; each other item opens its own
        // group, in FROM order.
        groupOf_.fill(-1, items_.size());
        QVector<int> pending;
        for (int i = 0; i < items_.size(); ++i) {
            if (isOuterTable(i)) {
                pending.append(i);
            } else {
                groupOf_[i] = int(groups_.size());
                groups_.append({{i, StepKind::First}});
            }
        }
        while (!pending.isEmpty()) {
            // The first pending table whose anchors are all placed goes next. For FROM a, b, c
            // WHERE a.x = b.x (+) AND b.y = c.y (+), b follows a and then c follows b.
            const auto ready = std::find_if(pending.begin(), pending.end(), [&](int table) {
                const QVector<int> anchors = anchorsOf(table);
                return std::all_of(anchors.begin(), anchors.end(), [&](int a) { return groupOf_[a] >= 0; });
            });
            if (ready == pending.end())
                return false; // outer tables joined to each other in a circle
            joinOuterTable(*ready);
            pending.erase(ready);
        }
        return true;
    }

    QVector<int> anchorsOf(int table) const
    {
        QVector<int> anchors;
        for (const OuterCondition &c : conditions_) {
            if (c.table == table && c.anchor >= 0 && !anchors.contains(c.anchor))
                anchors.append(c.anchor);
        }
        return anchors;
    }

    void joinOuterTable(int table)
    {
        QVector<int> groups;
        for (int a : anchorsOf(table)) {
            if (!groups.contains(groupOf_[a]))
                groups.append(groupOf_[a]);
        }
        // The lowest-numbered group becomes the target, so the output keeps FROM order as far as
        // it can.
        std::sort(groups.begin(), groups.end());
        const int target = groups.first();
        // For FROM a, b, c WHERE a.x = c.x (+) AND b.y = c.y (+), groups {a} and {b} merge into a
        // CROSS JOIN b, and then LEFT JOIN c gets both conditions.
        for (int k = 1; k < groups.size(); ++k) {
            QVector<JoinStep> steps = groups_[groups[k]];
            steps.first().kind = StepKind::Cross;
            for (const JoinStep &s : steps)
                groupOf_[s.item] = target;
            groups_[target] += steps;
            // The emptied group stays in place so the indices in groupOf_ keep their meaning;
            // buildNodes skips it.
            groups_[groups[k]].clear();
        }
        groups_[target].append({table, StepKind::Left});
        groupOf_[table] = target;
    }

    void append(Nodes &out, Range r) const
    {
        for (int i = r.begin; i < r.end; ++i)
            out.append(level_[i]);
    }

    static void appendWords(Nodes &out, std::initializer_list<const char *> words)
    {
        for (const char *w : words) {
            // Each word gets a space before it and one follows the last word, so {LEFT, JOIN}
            // gives ` LEFT JOIN `.
            out.append(leaf(syntheticSpace()));
            out.append(leaf(syntheticWord(QString::fromLatin1(w))));
        }
        out.append(leaf(syntheticSpace()));
    }

    void appendCondition(Nodes &out, const OuterCondition &c) const
    {
        Range r = c.range;
        // Drops the marker and one whitespace node just before it, so `b.id (+)` becomes `b.id`.
        const int cut = c.marker > r.begin && isWhitespace(level_[c.marker - 1]) ? c.marker - 1 : c.marker;
        append(out, {r.begin, cut});
        append(out, {c.marker + 1, r.end});
    }

    void appendStep(Nodes &out, const JoinStep &step) const
    {
        if (step.kind == StepKind::Cross)
            appendWords(out, {"CROSS", "JOIN"});
        else if (step.kind == StepKind::Left)
            appendWords(out, {"LEFT", "JOIN"});
        append(out, items_[step.item].range);
        if (step.kind != StepKind::Left)
            return;
        // Every condition on this table, including constant filters, goes into its ON clause in
        // WHERE order.
        bool first = true;
        for (const OuterCondition &c : conditions_) {
            if (c.table != step.item)
                continue;
            appendWords(out, {first ? "ON" : "AND"});
            appendCondition(out, c);
            first = false;
        }
    }

    Nodes buildNodes() const
    {
        Nodes out;
        append(out, {from_ + 1, items_.first().range.begin});
        bool firstGroup = true;
        for (const QVector<JoinStep> &group : groups_) {
            if (group.isEmpty())
                continue;
            // Groups that were never joined to each other stay separated by commas.
            if (!firstGroup) {
                out.append(leaf(syntheticPunct(u',')));
                out.append(leaf(syntheticSpace()));
            }
            firstGroup = false;
            for (const JoinStep &step : group)
                appendStep(out, step);
        }

        // This is what readFromItems trimmed off the last item: the whitespace and comments before
        // WHERE.
        const Range beforeWhere{items_.last().range.end, where_};
        const Nodes whereNodes = keptConjuncts();
        // The WHERE keyword survives only if some conjunct stayed in it.
        if (!whereNodes.isEmpty()) {
            append(out, beforeWhere);
            out.append(level_[where_]);
            out += whereNodes;
        } else if (std::any_of(level_.begin() + beforeWhere.begin, level_.begin() + beforeWhere.end,
                               [](const Node &n) { return isTrivia(n) && !isWhitespace(n); })) {
            append(out, beforeWhere); // comments such as "/* Clausula WHERE */"
        } else if (trailing_ == end_ && end_ < level_.size()) {
            out.append(leaf(syntheticSpace())); // keep the next word apart from the last ON
        }
        append(out, {trailing_, end_});
        return out;
    }

    // The conjuncts left in WHERE, with the ANDs and spacing they had.
    Nodes keptConjuncts() const
    {
        Nodes out;
        for (const Conjunct &c : conjuncts_) {
            if (c.isOuter)
                continue;
            // The first kept conjunct is written without its AND, because the conjuncts before it
            // were moved.
            if (!out.isEmpty())
                out.append(level_[c.andBefore]);
            append(out, c.raw);
        }
        // A trailing blank that stood before a moved conjunct's AND, unless it
        // is all that separates the chain from the next word.
        const bool separated = trailing_ < end_ || end_ == level_.size();
        if (conjuncts_.last().isOuter && separated) {
            while (!out.isEmpty() && isWhitespace(out.last()))
                out.removeLast();
        }
        return out;
    }

    const Nodes &level_;
    const int from_;
    const int where_;
    const int end_;
    int trailing_ = 0; // start of the whitespace / comments closing the WHERE chain
    QVector<FromItem> items_;
    QVector<Conjunct> conjuncts_;
    QVector<OuterCondition> conditions_;
    QVector<int> groupOf_;
    QVector<QVector<JoinStep>> groups_; // emptied when merged into another
};

// Index of `keyword` at this level before the clause ends, or -1; `stop` is
// where the search ended either way.
int findInClause(const Nodes &level, int from, QStringView keyword, int &stop)
{
    // stop ends on the keyword, on the node that ends the clause, or at level.size().
    for (stop = from; stop < level.size(); ++stop) {
        if (isKeyword(level[stop], keyword))
            return stop;
        if (endsClause(level, stop))
            return -1;
    }
    return -1;
}

} // namespace

int rewriteOuterJoins(Nodes &level, int select)
{
    int stop = 0;
    const int from = findInClause(level, select + 1, u"FROM", stop);
    // With no FROM or WHERE there is nothing to rewrite; stop - 1 is the node just before where
    // the search stopped.
    if (from < 0)
        return stop - 1;
    const int where = findInClause(level, from + 1, u"WHERE", stop);
    if (where < 0)
        return stop - 1;
    int end = where + 1;
    while (end < level.size() && !endsClause(level, end))
        ++end;
    if (!hasMarker(level, where + 1, end))
        return end - 1;

    // Nothing has been changed yet, so an unsupported form needs no undo.
    std::optional<Nodes> joined = SelectJoins(level, from, where, end).rewrite();
    if (!joined)
        return end - 1;
    Nodes rewritten = level.mid(0, from + 1);
    rewritten += *joined;
    rewritten += level.mid(end);
    level = std::move(rewritten);
    // The joined nodes start at from + 1, so this is the index of the last one.
    return from + int(joined->size());
}

} // namespace OracleAdapter
