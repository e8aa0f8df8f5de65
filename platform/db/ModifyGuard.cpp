#include "ModifyGuard.h"

#include "SqlTokenizer.h"

#include <QVector>

namespace {

using Sql::Token;

struct Assignment {
    QString column; // as the database names it
    QString param;
};

struct PlainModify {
    QString table; // as written
    QVector<Assignment> sets;
    QString where; // as written
};

// How PostgreSQL names an identifier: unquoted folded to lower case.
QString columnName(const Token &name)
{
    return name.kind == Sql::TokenKind::QuotedIdentifier ? Sql::normalizedName(name) : name.text.toLower();
}

std::optional<PlainModify> parse(const QString &sql)
{
    const QVector<Token> all = Sql::tokenize(sql);
    QVector<int> at; // the significant tokens
    for (int i = 0; i < all.size(); ++i)
        if (!all[i].isTrivia())
            at.append(i);
    auto tok = [&](int k) -> const Token * { return k < at.size() ? &all[at[k]] : nullptr; };

    int k = 0;
    if (!tok(k) || !tok(k)->isKeyword(u"update"))
        return std::nullopt;
    PlainModify m;
    ++k;
    while (tok(k) && tok(k)->isName() && !tok(k)->isKeyword(u"set")) {
        m.table += tok(k)->text;
        if (!tok(k + 1) || !tok(k + 1)->isPunct(QLatin1Char('.')))
            break;
        m.table += QLatin1Char('.');
        k += 2;
    }
    ++k;
    if (m.table.isEmpty() || !tok(k) || !tok(k)->isKeyword(u"set"))
        return std::nullopt; // an alias or anything else: not the plain form
    ++k;

    // The assignments, split at the commas outside parentheses, up to WHERE.
    QVector<int> item;
    int depth = 0;
    auto takeItem = [&] {
        // Only "column = :param" is compared; an expression is left unchecked.
        if (item.size() == 3 && tok(item[0])->isName() && tok(item[1])->isPunct(QLatin1Char('='))
            && tok(item[2])->kind == Sql::TokenKind::Parameter
            && !tok(item[2])->parameterName().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            m.sets.append({columnName(*tok(item[0])), tok(item[2])->parameterName()});
        item.clear();
    };
    for (; tok(k); ++k) {
        const Token &t = *tok(k);
        if (depth == 0 && t.isKeyword(u"where"))
            break;
        if (t.isPunct(QLatin1Char('(')))
            ++depth;
        if (t.isPunct(QLatin1Char(')')))
            --depth;
        if (depth == 0 && t.isPunct(QLatin1Char(',')))
            takeItem();
        else
            item.append(k);
    }
    takeItem();
    if (!tok(k) || m.sets.isEmpty())
        return std::nullopt; // no WHERE: not a one-row change
    for (int i = at[k] + 1; i < all.size(); ++i)
        m.where += all[i].text;
    m.where = m.where.trimmed();
    while (m.where.endsWith(QLatin1Char(';')))
        m.where = m.where.chopped(1).trimmed();
    return m;
}

} // namespace

// The value read is cast to its column's type as the save casts what it
// writes, so a column's rounding makes no change.
QString ModifyGuard::ColumnTypesSql()
{
    return QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                          "where a.attrelid = to_regclass(:tabela) and a.attnum > 0 and not a.attisdropped");
}

std::optional<ModifyGuard> ModifyGuard::Of(const QString &modifySql, const ColumnTypes &columnTypes)
{
    const std::optional<PlainModify> m = parse(modifySql);
    if (!m)
        return std::nullopt;
    const QHash<QString, QString> types = columnTypes(m->table);
    if (types.isEmpty())
        return std::nullopt;
    ModifyGuard guard;
    guard.sql_ = QStringLiteral("SELECT 1 FROM %1 WHERE (%2)").arg(m->table, m->where);
    for (const Assignment &a : m->sets) {
        const QString type = types.value(a.column);
        if (type.isEmpty())
            return std::nullopt; // a column the table lacks: the statement itself will say so
        guard.sql_ += QStringLiteral("\n   AND (\"%1\" = CAST(:OLD_%2 AS %3) OR \"%1\" IS NULL AND :OLD_%2 IS NULL)")
                          .arg(QString(a.column).replace(QLatin1Char('"'), QLatin1String("\"\"")), a.param, type);
    }
    guard.sql_ += QStringLiteral("\n   FOR UPDATE");
    return guard;
}
