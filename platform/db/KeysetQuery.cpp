#include "KeysetQuery.h"

#include "SqlTokenizer.h"

namespace {

using Sql::Token;
using Tokens = QVector<Token>;

// The significant tokens (no blanks, no comments) and their depth in parentheses.
struct Significant {
    std::vector<int> at;    // index into the tokens
    std::vector<int> depth; // before the token itself
};

Significant significantOf(const Tokens &tokens)
{
    Significant s;
    int depth = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.isTrivia())
            continue;
        if (t.isPunct(QLatin1Char(')')))
            --depth;
        s.at.push_back(i);
        s.depth.push_back(depth);
        if (t.isPunct(QLatin1Char('(')))
            ++depth;
    }
    return s;
}

// How the select list shows a `t.col`: the name of its column, or empty when
// no item is exactly that reference (a `t.*` may still hold it).
struct SelectList {
    std::vector<std::pair<QString, QString>> references; // "T.COL" -> output name
    std::vector<QString> stars;                          // qualifiers of `q.*`; empty string for `*`
};

SelectList selectListOf(const Tokens &tokens, const Significant &s)
{
    SelectList list;
    size_t i = 0;
    if (s.at.empty() || !tokens[s.at[0]].isKeyword(u"SELECT"))
        return list; // WITH, VALUES, a parenthesised union: only names and positions are followed
    ++i;
    if (i < s.at.size() && (tokens[s.at[i]].isKeyword(u"DISTINCT") || tokens[s.at[i]].isKeyword(u"ALL")))
        return list; // DISTINCT ON (...) and the like: leave them to names and positions
    std::vector<const Token *> item;
    auto endItem = [&] {
        const size_t n = item.size();
        const bool star = n >= 1 && item.back()->isPunct(QLatin1Char('*'));
        if (star && n == 1)
            list.stars.push_back(QString());
        else if (star && n == 3 && item[0]->isName() && item[1]->isPunct(QLatin1Char('.')))
            list.stars.push_back(Sql::normalizedName(*item[0]));
        // t.col, t.col alias, t.col AS alias
        if (n >= 3 && item[0]->isName() && item[1]->isPunct(QLatin1Char('.')) && item[2]->isName()) {
            const QString reference = Sql::normalizedName(*item[0]) + QLatin1Char('.') + Sql::normalizedName(*item[2]);
            if (n == 3)
                list.references.emplace_back(reference, Sql::normalizedName(*item[2]));
            else if (n == 4 && item[3]->isName() && !item[3]->isKeyword(u"AS"))
                list.references.emplace_back(reference, Sql::normalizedName(*item[3]));
            else if (n == 5 && item[3]->isKeyword(u"AS") && item[4]->isName())
                list.references.emplace_back(reference, Sql::normalizedName(*item[4]));
        }
        item.clear();
    };
    for (; i < s.at.size(); ++i) {
        const Token &t = tokens[s.at[i]];
        if (s.depth[i] == 0 && t.isKeyword(u"FROM"))
            break;
        if (s.depth[i] == 0 && t.isPunct(QLatin1Char(','))) {
            endItem();
            continue;
        }
        item.push_back(&t);
    }
    endItem();
    return list;
}

QByteArray quoted(const QByteArray &name)
{
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

} // namespace

std::optional<KeysetQuery> KeysetQuery::parse(const QString &text)
{
    const Tokens tokens = Sql::tokenize(text);
    Significant s = significantOf(tokens);
    size_t end = s.at.size();
    if (end && tokens[s.at[end - 1]].isPunct(QLatin1Char(';')) && s.depth[end - 1] == 0)
        --end;

    // The last ORDER BY outside parentheses.
    size_t orderAt = end;
    for (size_t i = 0; i + 1 < end; ++i)
        if (s.depth[i] == 0 && tokens[s.at[i]].isKeyword(u"ORDER") && tokens[s.at[i + 1]].isKeyword(u"BY"))
            orderAt = i;
    if (orderAt == end)
        return std::nullopt;

    KeysetQuery query;
    const SelectList select = selectListOf(tokens, s);
    std::vector<const Token *> term;
    auto endTerm = [&]() -> bool {
        Term t;
        size_t n = term.size();
        auto keyword = [&](size_t k, const char16_t *word) { return k < n && term[k]->isKeyword(word); };
        // [expression] [ASC | DESC] [NULLS FIRST | LAST]
        size_t expressionEnd = n;
        for (size_t k = 1; k < n; ++k)
            if (keyword(k, u"ASC") || keyword(k, u"DESC") || keyword(k, u"NULLS")) {
                expressionEnd = k;
                break;
            }
        size_t k = expressionEnd;
        if (keyword(k, u"ASC"))
            ++k;
        else if (keyword(k, u"DESC"))
            t.descending = true, ++k;
        t.nullsFirst = t.descending;
        if (keyword(k, u"NULLS") && keyword(k + 1, u"FIRST"))
            t.nullsFirst = true, k += 2;
        else if (keyword(k, u"NULLS") && keyword(k + 1, u"LAST"))
            t.nullsFirst = false, k += 2;
        if (k != n)
            return false; // COLLATE, USING and the like

        if (expressionEnd == 1 && term[0]->kind == Sql::TokenKind::Number) {
            bool ok = false;
            t.position = term[0]->text.toInt(&ok);
            if (!ok || t.position < 1)
                return false;
        } else if (expressionEnd == 1 && term[0]->isName()) {
            t.name = Sql::normalizedName(*term[0]);
            t.quoted = term[0]->kind == Sql::TokenKind::QuotedIdentifier;
        } else if (expressionEnd == 3 && term[0]->isName() && term[1]->isPunct(QLatin1Char('.')) && term[2]->isName()) {
            // t.col: the column the select list makes of it, or the one of that
            // name a `t.*` brings (bindColumns makes sure there is one only).
            const QString qualifier = Sql::normalizedName(*term[0]);
            const QString reference = qualifier + QLatin1Char('.') + Sql::normalizedName(*term[2]);
            bool found = false;
            for (const auto &[ref, name] : select.references)
                if (ref == reference) {
                    t.name = name;
                    found = true;
                }
            bool starred = false;
            for (const QString &star : select.stars)
                starred = starred || star.isEmpty() || star == qualifier;
            if (!found && !starred)
                return false;
            if (!found)
                t.name = Sql::normalizedName(*term[2]);
            // An unquoted alias compares in capitals; a quoted one as written.
            t.quoted = t.name != t.name.toUpper();
        } else {
            return false;
        }
        query.terms_.push_back(t);
        term.clear();
        return true;
    };
    for (size_t i = orderAt + 2; i < end; ++i) {
        const Token &t = tokens[s.at[i]];
        if (s.depth[i] != 0)
            return std::nullopt;
        if (t.isKeyword(u"LIMIT") || t.isKeyword(u"OFFSET") || t.isKeyword(u"FETCH") || t.isKeyword(u"FOR"))
            return std::nullopt; // the query pages or locks by itself
        if (t.isPunct(QLatin1Char(','))) {
            if (!endTerm())
                return std::nullopt;
            continue;
        }
        term.push_back(&t);
    }
    if (term.empty() || !endTerm())
        return std::nullopt;

    for (int i = 0; i < s.at[orderAt]; ++i)
        query.head_ += tokens[i].text;
    const int wholeEnd = end < s.at.size() ? s.at[end] : int(tokens.size());
    for (int i = 0; i < wholeEnd; ++i)
        query.whole_ += tokens[i].text;
    return query;
}

bool KeysetQuery::bindColumns(const PGresult *columns)
{
    keyColumns_.clear();
    keyNames_.clear();
    const int count = PQnfields(columns);
    for (const Term &t : terms_) {
        int column = -1;
        if (t.position) {
            if (t.position > count)
                return false;
            column = t.position - 1;
        } else {
            // The server folds an unquoted name to small letters.
            const QString wanted = t.quoted ? t.name : t.name.toLower();
            for (int c = 0; c < count; ++c) {
                if (QString::fromUtf8(PQfname(columns, c)) != wanted)
                    continue;
                if (column >= 0)
                    return false; // two columns of that name: which one orders is not certain
                column = c;
            }
            if (column < 0)
                return false;
        }
        // Two columns of one name cannot be told apart outside the query.
        for (int c = 0; c < count; ++c)
            if (c != column && qstrcmp(PQfname(columns, c), PQfname(columns, column)) == 0)
                return false;
        keyColumns_.push_back(column);
        keyNames_.push_back(quoted(PQfname(columns, column)));
    }
    return true;
}

QByteArray KeysetQuery::firstBatch(int limit) const
{
    return whole_.toUtf8() + "\n LIMIT " + QByteArray::number(limit);
}

QByteArray KeysetQuery::batchFrom(const std::vector<std::optional<QByteArray>> &lastKey, int firstParameter,
                                  int limit) const
{
    // Lexicographic "at or after the last key", term by term:
    //   after(1) OR (at(1) AND (after(2) OR (at(2) AND ... (after(k) OR at(k)))))
    // with NULL placed where the term's NULLS FIRST / LAST puts it, and the last
    // term written as one comparison an index can follow.
    int parameter = firstParameter;
    std::vector<QByteArray> after(terms_.size()), at(terms_.size()), atOrAfter(terms_.size());
    for (size_t i = 0; i < terms_.size(); ++i) {
        const Term &t = terms_[i];
        const QByteArray column = "keyset_rows." + keyNames_[i];
        if (lastKey[i]) {
            const QByteArray value = '$' + QByteArray::number(parameter++);
            const QByteArray nullsAfter = t.nullsFirst ? QByteArray() : " OR " + column + " IS NULL";
            after[i] = "(" + column + (t.descending ? " < " : " > ") + value + nullsAfter + ")";
            at[i] = column + " = " + value;
            atOrAfter[i] = "(" + column + (t.descending ? " <= " : " >= ") + value + nullsAfter + ")";
        } else {
            after[i] = t.nullsFirst ? column + " IS NOT NULL" : QByteArray("false");
            at[i] = column + " IS NULL";
            atOrAfter[i] = t.nullsFirst ? QByteArray("true") : at[i];
        }
    }
    QByteArray condition = atOrAfter.back();
    for (size_t i = terms_.size() - 1; i-- > 0;)
        condition = "(" + after[i] + " OR (" + at[i] + " AND " + condition + "))";

    QByteArray order;
    for (size_t i = 0; i < terms_.size(); ++i) {
        if (i)
            order += ", ";
        order += "keyset_rows." + keyNames_[i] + (terms_[i].descending ? " DESC" : " ASC")
                 + (terms_[i].nullsFirst ? " NULLS FIRST" : " NULLS LAST");
    }
    return "SELECT * FROM (" + head_.toUtf8() + "\n) keyset_rows WHERE " + condition + " ORDER BY " + order + " LIMIT "
           + QByteArray::number(limit);
}
