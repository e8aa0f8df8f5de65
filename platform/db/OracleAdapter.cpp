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
//     not even a comment) -> `SELECT veran.verifica_senha_papel('r', $k)`
//     and `SET ROLE r`; the password travels only in `secrets` ($k). A SET ROLE
//     with IDENTIFIED BY in any other form raises EDatabaseError, whose text never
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

#include "OracleAdapter.h"

#include "EDatabaseError.h"
#include "SqlTokenizer.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace OracleAdapter {

namespace {

using Sql::Token;
using Sql::TokenKind;
using Tokens = QVector<Token>;

Token syntheticWord(const QString &text) { return {TokenKind::Word, text}; }
Token syntheticSpace() { return {TokenKind::Whitespace, QStringLiteral(" ")}; }
Token syntheticPunct(QChar c) { return {TokenKind::Punctuation, QString(c)}; }

// First index >= from that is not whitespace or a comment (size() when none).
int nextSignificant(const Tokens &t, int from)
{
    while (from < t.size() && t[from].isTrivia())
        ++from;
    return from;
}

// Last index <= from that is not whitespace or a comment (-1 when none).
int previousSignificant(const Tokens &t, int from)
{
    while (from >= 0 && t[from].isTrivia())
        --from;
    return from;
}

bool keywordAt(const Tokens &t, int i, QStringView keyword)
{
    return i >= 0 && i < t.size() && t[i].isKeyword(keyword);
}

bool isAnyKeyword(const Token &t, std::initializer_list<QStringView> keywords)
{
    return std::any_of(keywords.begin(), keywords.end(),
                       [&](QStringView k) { return t.isKeyword(k); });
}

// ---------------------------------------------------------------------------
// Parameters

class ParameterIndex {
public:
    void add(const QString &name)
    {
        const QString key = name.toUpper();
        if (!numbers_.contains(key)) {
            names_.append(name);
            numbers_.insert(key, int(names_.size()));
        }
    }
    int number(const QString &name) const { return numbers_.value(name.toUpper(), 0); }
    const QStringList &names() const { return names_; }

private:
    QStringList names_;
    QHash<QString, int> numbers_;
};

// Parameters in [0, size), leaving out those inside [skipBegin, skipEnd).
ParameterIndex collectParameters(const Tokens &t, int skipBegin = 0, int skipEnd = 0)
{
    ParameterIndex index;
    for (int i = 0; i < t.size(); ++i) {
        if (i >= skipBegin && i < skipEnd)
            continue;
        if (t[i].kind == TokenKind::Parameter)
            index.add(t[i].parameterName());
    }
    return index;
}

// ---------------------------------------------------------------------------
// Dotted names and the token-local rewrites (1-4, 6, 9)

// Name parts joined by '.' with nothing between them: `a.b.c`.
struct DottedName {
    QVector<int> parts; // token indices
    int end = 0;        // one past the last part
};

DottedName readDottedName(const Tokens &t, int i)
{
    DottedName d;
    d.parts.append(i);
    int j = i + 1;
    while (j + 1 < t.size() && t[j].isPunct(u'.') && t[j + 1].isName()) {
        d.parts.append(j + 1);
        j += 2;
    }
    d.end = j;
    return d;
}

bool startsName(const Tokens &t, int i)
{
    return t[i].isName() && (i == 0 || !t[i - 1].isPunct(u'.'));
}

QString quotedLiteral(QString text)
{
    return u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\'';
}

class Renderer {
public:
    Renderer(const Tokens &t, const ParameterIndex &params) : t_(t), params_(params) {}

    QString run()
    {
        const int first = nextSignificant(t_, 0);
        for (int i = 0; i < t_.size();) {
            const Token &tok = t_[i];
            if (tok.kind == TokenKind::Parameter) {
                out_ += u'$' + QString::number(params_.number(tok.parameterName()));
                ++i;
            } else if (tok.kind == TokenKind::EscapedColon) {
                out_ += u':';
                ++i;
            } else if (tok.kind == TokenKind::BlockComment) {
                out_ += Sql::blockCommentForPostgres(tok.text);
                ++i;
            } else if (startsName(t_, i)) {
                i = renderName(i, i == first);
            } else {
                out_ += tok.text;
                ++i;
            }
        }
        return out_;
    }

private:
    // Renders the name starting at i; returns the index after what it consumed.
    int renderName(int i, bool startsStatement)
    {
        if (startsStatement && t_[i].isKeyword(u"DELETE")) {
            out_ += t_[i].text;
            if (!keywordAt(t_, nextSignificant(t_, i + 1), u"FROM"))
                out_ += QLatin1String(" FROM");
            return i + 1;
        }
        const DottedName name = readDottedName(t_, i);
        const int parts = int(name.parts.size());
        const Token &last = t_[name.parts.last()];
        if ((parts == 2 || parts == 3) && isAnyKeyword(last, {u"NEXTVAL", u"CURRVAL"})) {
            out_ += sequenceCall(name);
            return name.end;
        }
        if (parts == 3 && isPackageMember(name)) {
            out_ += packageFunction(name);
            const int after = nextSignificant(t_, name.end);
            if (after >= t_.size() || !t_[after].isPunct(u'('))
                out_ += QLatin1String("()");
            return name.end;
        }
        if (parts == 1 && t_[i].isKeyword(u"SYSDATE")) {
            out_ += QLatin1String("CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))");
            return i + 1;
        }
        if (parts == 1 && t_[i].isKeyword(u"USER")) {
            out_ += QLatin1String("session_user");
            return i + 1;
        }
        out_ += t_[i].text;
        return i + 1;
    }

    QString sequenceCall(const DottedName &name) const
    {
        QStringList parts;
        for (int k = 0; k + 1 < name.parts.size(); ++k) {
            const Token &part = t_[name.parts[k]];
            // Quoted parts keep their quotes so the server keeps their case.
            parts.append(part.kind == TokenKind::QuotedIdentifier ? part.text : part.text.toLower());
        }
        return t_[name.parts.last()].text.toLower() + u'(' + quotedLiteral(parts.join(u'.')) + u')';
    }

    bool isPackageMember(const DottedName &name) const
    {
        for (int part : name.parts) {
            if (t_[part].kind != TokenKind::Word)
                return false;
        }
        return t_[name.parts[1]].text.startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive);
    }

    QString packageFunction(const DottedName &name) const
    {
        return t_[name.parts[0]].text.toLower() + u'.' + t_[name.parts[1]].text.toLower()
            + QLatin1String("__") + t_[name.parts[2]].text.toLower();
    }

    const Tokens &t_;
    const ParameterIndex &params_;
    QString out_;
};

// ---------------------------------------------------------------------------
// Outer joins (7), on a tree of parenthesised groups

struct Node {
    Token token;         // a leaf, or the '(' that opens a group
    bool isGroup = false;
    QVector<Node> children;
    std::optional<Token> closer; // the ')' of a group, when the text has it
};

using Nodes = QVector<Node>;

Nodes buildTree(const Tokens &t)
{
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

// A `(+)` inside a parenthesised expression (subqueries have their own SELECT).
bool hasNestedMarker(const Nodes &level, int begin, int end)
{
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
    return std::any_of(level.begin() + begin, level.begin() + end, isMarker)
        || hasNestedMarker(level, begin, end);
}

// Keywords that end a FROM list or a WHERE chain.
bool endsClause(const Nodes &level, int i)
{
    const Node &n = level[i];
    if (isPunct(n, u';') || isKeyword(n, u"SELECT"))
        return true;
    if (n.isGroup)
        return false;
    if (isAnyKeyword(n.token, {u"GROUP", u"ORDER", u"HAVING", u"UNION", u"INTERSECT", u"MINUS",
                               u"EXCEPT", u"CONNECT", u"FOR", u"FETCH", u"OFFSET"}))
        return true;
    if (n.token.isKeyword(u"START")) { // START WITH of a hierarchical query
        const int next = nextSignificant(level, i + 1, int(level.size()));
        return next < level.size() && isKeyword(level[next], u"WITH");
    }
    return false;
}

// [begin, end) without the whitespace at both ends (comments stay inside).
struct Range {
    int begin = 0;
    int end = 0;
};

Range trimWhitespace(const Nodes &level, int begin, int end)
{
    while (begin < end && isWhitespace(level[begin]))
        ++begin;
    while (end > begin && isWhitespace(level[end - 1]))
        --end;
    return {begin, end};
}

struct FromItem {
    Range range;                    // item text
    QVector<QStringList> qualifiers; // names by which columns may refer to it
};

// A column reference or a constant on one side of a `(+)` comparison.
struct Operand {
    QStringList qualifier; // empty for a constant
    bool marked = false;   // followed by (+)
    int marker = -1;
};

struct OuterCondition {
    Range range;  // conjunct text
    int marker;   // the (+) node to leave out
    int table;    // outer-joined item
    int anchor;   // other item named, -1 for a constant
};

struct Conjunct {
    Range raw;           // with surrounding whitespace
    int andBefore = -1;  // the AND node before it
    bool isOuter = false;
};

enum class StepKind { First, Cross, Left };
struct JoinStep {
    int item;
    StepKind kind;
};

class SelectJoins {
public:
    SelectJoins(const Nodes &level, int from, int where, int end)
        : level_(level), from_(from), where_(where), end_(end)
    {
    }

    // The nodes replacing (from, end), or nothing when the form is not supported.
    std::optional<Nodes> rewrite()
    {
        if (!readFromItems() || !readConjuncts() || !readOuterConditions() || !placeTables())
            return std::nullopt;
        return buildNodes();
    }

private:
    bool readFromItems()
    {
        int start = from_ + 1;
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
        trailing_ = end_;
        while (trailing_ > where_ + 1 && isTrivia(level_[trailing_ - 1]))
            --trailing_;
        int start = where_ + 1;
        int andBefore = -1;
        int caseDepth = 0;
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
            if (!std::any_of(conditions_.begin(), conditions_.end(), [&](const OuterCondition &o) {
                    return o.table == cond.table && o.anchor >= 0;
                }))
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
        if (!left || p >= core.end || !isPunct(level_[p], u'='))
            return std::nullopt;
        ++p;
        std::optional<Operand> right = readOperand(p, core.end);
        if (!right || nextSignificant(level_, p, core.end) != core.end || left->marked == right->marked)
            return std::nullopt;
        const Operand &outer = left->marked ? *left : *right;
        const Operand &other = left->marked ? *right : *left;
        if (outer.qualifier.isEmpty())
            return std::nullopt;
        const int table = itemNamed(outer.qualifier);
        const int anchor = other.qualifier.isEmpty() ? -1 : itemNamed(other.qualifier);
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
            const auto ready = std::find_if(pending.begin(), pending.end(), [&](int table) {
                const QVector<int> anchors = anchorsOf(table);
                return std::all_of(anchors.begin(), anchors.end(),
                                   [&](int a) { return groupOf_[a] >= 0; });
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
        std::sort(groups.begin(), groups.end());
        const int target = groups.first();
        for (int k = 1; k < groups.size(); ++k) {
            QVector<JoinStep> steps = groups_[groups[k]];
            steps.first().kind = StepKind::Cross;
            for (const JoinStep &s : steps)
                groupOf_[s.item] = target;
            groups_[target] += steps;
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
            out.append(leaf(syntheticSpace()));
            out.append(leaf(syntheticWord(QString::fromLatin1(w))));
        }
        out.append(leaf(syntheticSpace()));
    }

    void appendCondition(Nodes &out, const OuterCondition &c) const
    {
        Range r = c.range;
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
            if (!firstGroup) {
                out.append(leaf(syntheticPunct(u',')));
                out.append(leaf(syntheticSpace()));
            }
            firstGroup = false;
            for (const JoinStep &step : group)
                appendStep(out, step);
        }

        const Range beforeWhere{items_.last().range.end, where_};
        const Nodes whereNodes = keptConjuncts();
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
    for (stop = from; stop < level.size(); ++stop) {
        if (isKeyword(level[stop], keyword))
            return stop;
        if (endsClause(level, stop))
            return -1;
    }
    return -1;
}

// Rewrites the SELECT starting at `select`; returns the index of its last node.
int rewriteSelect(Nodes &level, int select)
{
    int stop = 0;
    const int from = findInClause(level, select + 1, u"FROM", stop);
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

    std::optional<Nodes> joined = SelectJoins(level, from, where, end).rewrite();
    if (!joined)
        return end - 1;
    Nodes rewritten = level.mid(0, from + 1);
    rewritten += *joined;
    rewritten += level.mid(end);
    level = std::move(rewritten);
    return from + int(joined->size());
}

bool startsFromItem(const Node &n)
{
    return isKeyword(n, u"FROM") || isKeyword(n, u"JOIN") || isPunct(n, u',');
}

bool isAlias(const Node &n)
{
    return isName(n)
        && !isAnyKeyword(n.token, {u"WHERE", u"GROUP", u"ORDER", u"HAVING", u"UNION", u"INTERSECT",
                                   u"MINUS", u"EXCEPT", u"CONNECT", u"START", u"FOR", u"FETCH",
                                   u"OFFSET", u"LEFT", u"RIGHT", u"INNER", u"FULL", u"CROSS",
                                   u"JOIN", u"NATURAL", u"ON", u"USING", u"PIVOT", u"UNPIVOT",
                                   u"MODEL", u"PARTITION", u"SAMPLE", u"WITH"});
}

// PostgreSQL 15 wants an alias on every subquery in FROM; Oracle does not.
void aliasSubqueries(Nodes &level, int &counter)
{
    bool inSelect = false; // a FROM elsewhere belongs to EXTRACT(x FROM ...) and the like
    for (int i = 0; i < level.size(); ++i) {
        inSelect = inSelect || isKeyword(level[i], u"SELECT");
        if (!inSelect || !isKeyword(level[i], u"FROM"))
            continue;
        int previous = i;
        for (int j = i + 1; j < level.size() && !endsClause(level, j) && !isKeyword(level[j], u"WHERE"); ++j) {
            if (isTrivia(level[j]))
                continue;
            if (level[j].isGroup && isSubquery(level[j]) && startsFromItem(level[previous])) {
                const int next = nextSignificant(level, j + 1, int(level.size()));
                if (next >= level.size() || !isAlias(level[next])) {
                    const QString alias = QStringLiteral("__sub_%1").arg(++counter);
                    level.insert(j + 1, leaf(syntheticWord(alias)));
                    level.insert(j + 1, leaf(syntheticSpace()));
                }
            }
            previous = j;
        }
    }
}

void rewriteLevel(Nodes &level, int &aliasCounter)
{
    for (Node &n : level) {
        if (n.isGroup)
            rewriteLevel(n.children, aliasCounter);
    }
    for (int i = 0; i < level.size(); ++i) {
        if (isKeyword(level[i], u"SELECT"))
            i = rewriteSelect(level, i);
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
// LIKE without ESCAPE (12)

// Index after the parenthesis closing the one at i; -1 when it is never closed.
int afterParentheses(const Tokens &t, int i)
{
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].isPunct(u'('))
            ++depth;
        else if (t[i].isPunct(u')') && --depth == 0)
            return i + 1;
    }
    return -1;
}

// Index after the END closing the CASE at i; -1 when it is never closed.
int afterCase(const Tokens &t, int i)
{
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].isKeyword(u"CASE"))
            ++depth;
        else if (t[i].isKeyword(u"END") && --depth == 0)
            return i + 1;
    }
    return -1;
}

// Words that end an expression; none of them starts a pattern.
bool endsExpression(const Token &t)
{
    return isAnyKeyword(t, {u"AND", u"OR", u"NOT", u"THEN", u"WHEN", u"ELSE", u"END", u"ESCAPE", u"IS",
                            u"IN", u"BETWEEN", u"LIKE", u"SELECT", u"FROM", u"WHERE", u"INTO", u"GROUP",
                            u"ORDER", u"HAVING", u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT", u"CONNECT",
                            u"START", u"FOR"});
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
    QString text = Renderer(rewritten, params).run();
    if (trim)
        text = text.trimmed();
    return {text, returnsRows(text)};
}

// ---------------------------------------------------------------------------
// Anonymous blocks (5)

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
        && isAnyKeyword(t[p], {u"COMMIT", u"ROLLBACK", u"SAVEPOINT", u"NULL", u"RETURN", u"EXIT",
                               u"RAISE", u"GOTO", u"CONTINUE", u"OPEN", u"CLOSE", u"FETCH",
                               u"EXECUTE", u"LOCK", u"SET", u"SELECT", u"WITH", u"CALL", u"PIPE"}))
        return false;
    nameEnd = name.end;
    p = nextSignificant(t, name.end);
    hasArguments = p < t.size() && t[p].isPunct(u'(');
    if (hasArguments) {
        const int after = afterParentheses(t, p);
        if (after < 0)
            return false;
        p = nextSignificant(t, after);
    }
    return p == t.size();
}

// The statements of a text that is one `BEGIN ...; END;` block, rewritten to
// plain SQL; nothing when the text is no block or holds more than calls and DML.
std::optional<QVector<Tokens>> blockStatements(const Tokens &t)
{
    const int begin = nextSignificant(t, 0);
    if (!keywordAt(t, begin, u"BEGIN"))
        return std::nullopt;
    int end = previousSignificant(t, int(t.size()) - 1);
    if (end >= 0 && t[end].isPunct(u';'))
        end = previousSignificant(t, end - 1);
    if (end <= begin || !t[end].isKeyword(u"END"))
        return std::nullopt;

    QVector<Tokens> pieces(1);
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

// ---------------------------------------------------------------------------
// SET ROLE ... IDENTIFIED BY (8)

struct SetRole {
    bool wellFormed = false;
    int role = -1;
    int passwordBegin = 0; // token range of the password (whole tail when malformed)
    int passwordEnd = 0;
};

std::optional<SetRole> findSetRole(const Tokens &t)
{
    QVector<int> sig;
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].isTrivia())
            sig.append(i);
    }
    if (sig.size() < 2 || !t[sig[0]].isKeyword(u"SET") || !t[sig[1]].isKeyword(u"ROLE"))
        return std::nullopt;
    const auto identified = std::find_if(sig.begin(), sig.end(),
                                         [&](int i) { return t[i].isKeyword(u"IDENTIFIED"); });
    if (identified == sig.end())
        return std::nullopt;

    SetRole r;
    r.passwordBegin = *identified;
    r.passwordEnd = int(t.size());
    if (sig.size() < 6 || !t[sig[2]].isName() || !t[sig[3]].isKeyword(u"IDENTIFIED")
        || !t[sig[4]].isKeyword(u"BY") || t[sig[5]].isPunct(u';'))
        return r;
    int end = sig[5];
    while (end < t.size() && !t[end].isTrivia() && !t[end].isPunct(u';'))
        ++end;
    // The password is taken exactly as written: only blanks and one ';' may
    // follow it. A comment after it ("<password>--x") is refused, not dropped.
    auto blanksFrom = [&t](int i) {
        while (i < t.size() && t[i].kind == TokenKind::Whitespace)
            ++i;
        return i;
    };
    int rest = blanksFrom(end);
    if (rest < t.size() && t[rest].isPunct(u';'))
        rest = blanksFrom(rest + 1);
    if (rest < t.size())
        return r;
    r.wellFormed = true;
    r.role = sig[2];
    r.passwordBegin = sig[5];
    r.passwordEnd = end;
    return r;
}

bool passwordIsParameter(const Tokens &t, const SetRole &r)
{
    return r.wellFormed && r.passwordEnd == r.passwordBegin + 1
        && t[r.passwordBegin].kind == TokenKind::Parameter;
}

// A password written into the text is no parameter, whatever it looks like.
ParameterIndex parametersOf(const Tokens &t, const std::optional<SetRole> &role)
{
    if (role && !passwordIsParameter(t, *role))
        return collectParameters(t, role->passwordBegin, role->passwordEnd);
    return collectParameters(t);
}

AdaptedSql adaptSetRole(const Tokens &t, const SetRole &r)
{
    if (!r.wellFormed)
        throw EDatabaseError(QStringLiteral(
            "SET ROLE: forma esperada SET ROLE <papel> IDENTIFIED BY <senha>"));
    AdaptedSql result;
    const ParameterIndex params = parametersOf(t, r);
    result.paramNames = params.names();

    const Token &first = t[r.passwordBegin];
    int number = 0;
    if (passwordIsParameter(t, r)) {
        number = params.number(first.parameterName());
    } else {
        QString password;
        if (r.passwordEnd == r.passwordBegin + 1 && first.kind == TokenKind::QuotedIdentifier) {
            password = Sql::normalizedName(first);
        } else {
            for (int i = r.passwordBegin; i < r.passwordEnd; ++i)
                password += t[i].text;
        }
        result.secrets.append(password);
        number = int(result.paramNames.size()) + 1;
    }
    const QString &role = t[r.role].text;
    result.statements.append({QStringLiteral("SELECT veran.verifica_senha_papel(%1, $%2)")
                                  .arg(quotedLiteral(role), QString::number(number)),
                              true});
    result.statements.append({QStringLiteral("SET ROLE ") + role, false});
    // The check opens the role to the login only until its transaction ends.
    result.atomic = true;
    return result;
}

} // namespace

QStringList paramNames(const QString &oracleSql)
{
    // Asked at every change of a query's text (a segment switched on or off):
    // each text is read once. A text carrying a secret is never kept.
    static QHash<QString, QStringList> known;
    if (const auto it = known.constFind(oracleSql); it != known.constEnd())
        return *it;
    const Tokens tokens = Sql::tokenize(oracleSql);
    const std::optional<SetRole> role = findSetRole(tokens);
    const QStringList names = parametersOf(tokens, role).names();
    if (!role) {
        if (known.size() >= 256)
            known.clear();
        known.insert(oracleSql, names);
    }
    return names;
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

namespace {

AdaptedSql adaptText(const QString &oracleSql)
{
    const Tokens raw = Sql::tokenize(oracleSql);
    if (const std::optional<SetRole> role = findSetRole(raw))
        return adaptSetRole(raw, *role);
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

} // namespace

AdaptedSql adapt(const QString &oracleSql)
{
    // The screens send the same long texts again and again (a list opened at
    // every search, the narrowed list at every save): each is rewritten once.
    // A text carrying a secret is never kept. The data layer runs on the
    // user-interface thread only (a thread_local would also pin the module in
    // memory: a library with one can no longer be unloaded).
    static QHash<QString, AdaptedSql> adapted;
    if (const auto it = adapted.constFind(oracleSql); it != adapted.constEnd())
        return *it;
    AdaptedSql result = adaptText(oracleSql);
    if (result.secrets.isEmpty()) {
        if (adapted.size() >= 256)
            adapted.clear();
        adapted.insert(oracleSql, result);
    }
    return result;
}

} // namespace OracleAdapter
