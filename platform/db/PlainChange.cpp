/*
 * Recognises the three plain one-row change shapes by their tokens and takes each apart into a
 * PlainChange. Comparisons then renders the columns it writes as conditions. Reader tokenizes the
 * text once and keeps the indices of the significant tokens, so every position k counts only
 * those. insertOf, updateOf and deleteOf advance k from the token after the verb and give nullopt
 * at the first mismatch.
 */
#include "PlainChange.h"

#include "SqlTokenizer.h"

namespace {

using Sql::Token;

// How PostgreSQL names an identifier: unquoted folded to lower case.
QString columnName(const Token &name)
{
    // A quoted name keeps its case with doubled quotes undone; an unquoted one is lowered, so NAME
    // and Name both become name.
    return name.kind == Sql::TokenKind::QuotedIdentifier ? Sql::normalizedName(name) : name.text.toLower();
}

bool newValueParameter(const Token &t)
{
    // A parameter starting OLD_ in any case refers to the row before the change and so is not a
    // written value.
    return t.kind == Sql::TokenKind::Parameter
           && !t.parameterName().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
}

class Reader {
public:
    explicit Reader(const QString &sql) : all_(Sql::tokenize(sql))
    {
        for (int i = 0; i < all_.size(); ++i)
            if (!all_[i].isTrivia())
                at_.append(i);
    }
    // Returns null past the end, so each lookahead check beyond the last token fails instead of
    // reading out of range.
    const Token *tok(int k) const { return k < at_.size() ? &all_[at_[k]] : nullptr; }
    bool keyword(int k, QStringView word) const { return tok(k) && tok(k)->isKeyword(word); }
    bool punct(int k, QChar c) const { return tok(k) && tok(k)->isPunct(c); }

    // A table name, dotted parts and all, from k; k moves past it.
    QString table(int &k) const
    {
        // Collects name, dot, name; for "s.t (" it gives s.t and leaves k on the parenthesis.
        QString name;
        while (tok(k) && tok(k)->isName()) {
            name += tok(k)->text;
            ++k;
            if (!punct(k, QLatin1Char('.')))
                break;
            name += QLatin1Char('.');
            ++k;
        }
        return name;
    }

    // The items of a list split at the commas outside parentheses, from k up
    // to `end` (a keyword, or the closing parenthesis of the list when null).
    QVector<QVector<int>> items(int &k, const char16_t *end) const
    {
        // Starts with one empty item, so an empty list still yields one item; "a, f(b, c)" gives
        // two items. k is left on the terminator, or past the end.
        QVector<QVector<int>> out(1);
        int depth = 0;
        for (; tok(k); ++k) {
            const Token &t = *tok(k);
            // The stop test runs before depth changes, so with end null only a closing parenthesis
            // at depth 0 ends the list.
            if (depth == 0 && (end ? t.isKeyword(end) : t.isPunct(QLatin1Char(')'))))
                break;
            if (t.isPunct(QLatin1Char('(')))
                ++depth;
            if (t.isPunct(QLatin1Char(')')))
                --depth;
            if (depth == 0 && t.isPunct(QLatin1Char(',')))
                out.append(QVector<int>());
            else
                out.last().append(k);
        }
        return out;
    }

    // The text after token k, without the statement's closing semicolons.
    QString restAfter(int k) const
    {
        QString text;
        // Trivia tokens are included, so the WHERE keeps its spacing and comments as written.
        for (int i = at_[k] + 1; i < all_.size(); ++i)
            text += all_[i].text;
        text = text.trimmed();
        while (text.endsWith(QLatin1Char(';')))
            text = text.chopped(1).trimmed();
        return text;
    }

private:
    QVector<Token> all_;
    QVector<int> at_; // the significant tokens
};

std::optional<PlainChange> insertOf(const Reader &r)
{
    // Token 0 is the verb, already matched by of.
    int k = 1;
    if (!r.keyword(k, u"into"))
        return std::nullopt;
    PlainChange c;
    c.kind = PlainChange::Kind::Insert;
    c.table = r.table(++k);
    if (c.table.isEmpty() || !r.punct(k, QLatin1Char('(')))
        return std::nullopt;
    const QVector<QVector<int>> columns = r.items(++k, nullptr);
    // k is on the closing parenthesis of the column list; VALUES and its opening parenthesis must
    // follow directly.
    if (!r.punct(k, QLatin1Char(')')) || !r.keyword(k + 1, u"values") || !r.punct(k + 2, QLatin1Char('(')))
        return std::nullopt;
    k += 3;
    const QVector<QVector<int>> values = r.items(k, nullptr);
    // Only a semicolon may follow the values list, so a second row "(...), (...)" is refused; the
    // column and value counts must also match.
    if (!r.punct(k, QLatin1Char(')')) || (r.tok(k + 1) && !r.punct(k + 1, QLatin1Char(';')))
        || values.size() != columns.size())
        return std::nullopt;
    for (int i = 0; i < columns.size(); ++i) {
        // Every column item must be a single name, but a value that is an expression is simply not
        // kept in sets.
        if (columns[i].size() != 1 || !r.tok(columns[i][0])->isName())
            return std::nullopt;
        if (values[i].size() == 1 && newValueParameter(*r.tok(values[i][0])))
            c.sets.append({columnName(*r.tok(columns[i][0])), r.tok(values[i][0])->parameterName()});
    }
    return c;
}

std::optional<PlainChange> updateOf(const Reader &r)
{
    int k = 1;
    PlainChange c;
    c.kind = PlainChange::Kind::Update;
    c.table = r.table(k);
    if (c.table.isEmpty() || !r.keyword(k, u"set"))
        return std::nullopt; // an alias or anything else: not the plain form
    ++k;
    // Only "column = :param" is kept; an expression is left unchecked.
    for (const QVector<int> &item : r.items(k, u"where"))
        if (item.size() == 3 && r.tok(item[0])->isName() && r.tok(item[1])->isPunct(QLatin1Char('='))
            && newValueParameter(*r.tok(item[2])))
            c.sets.append({columnName(*r.tok(item[0])), r.tok(item[2])->parameterName()});
    // k is on WHERE or past the end; an update that writes no column from a parameter is refused
    // as well.
    if (!r.tok(k) || c.sets.isEmpty())
        return std::nullopt; // no WHERE: not a one-row change
    c.where = r.restAfter(k);
    return c;
}

std::optional<PlainChange> deleteOf(const Reader &r)
{
    int k = 1;
    if (r.keyword(k, u"from"))
        ++k;
    PlainChange c;
    c.kind = PlainChange::Kind::Delete;
    c.table = r.table(k);
    if (c.table.isEmpty() || !r.keyword(k, u"where"))
        return std::nullopt;
    c.where = r.restAfter(k);
    // A WHERE with nothing after it is not a plain change.
    return c.where.isEmpty() ? std::nullopt : std::optional<PlainChange>(c);
}

} // namespace

std::optional<PlainChange> PlainChange::of(const QString &sql)
{
    const Reader r(sql);
    if (r.keyword(0, u"insert"))
        return insertOf(r);
    if (r.keyword(0, u"update"))
        return updateOf(r);
    if (r.keyword(0, u"delete"))
        return deleteOf(r);
    return std::nullopt;
}

std::optional<QString> PlainChange::Comparisons(const QHash<QString, QString> &types, const QString &prefix) const
{
    QString out;
    for (const Assignment &a : sets) {
        // A column missing from types gives an empty type, and the whole result is dropped rather
        // than returning a partial check.
        const QString type = types.value(a.column);
        if (type.isEmpty())
            return std::nullopt;
        // Each test is null-safe and the column is double-quoted; for column qty, prefix new_,
        // param P and type numeric(10,2) it gives AND ("qty" = CAST(:new_P AS numeric(10,2)) OR
        // "qty" IS NULL AND :new_P IS NULL).
        out += QStringLiteral("\n   AND (\"%1\" = CAST(:%2%3 AS %4) OR \"%1\" IS NULL AND :%2%3 IS NULL)")
                   .arg(QString(a.column).replace(QLatin1Char('"'), QLatin1String("\"\"")), prefix, a.param, type);
    }
    return out;
}
