#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// Splits Oracle SQL text into tokens following Oracle's lexical rules. Joining
// the `text` of every token gives back the input exactly, so a rewrite that
// leaves a token alone leaves its text alone.
namespace Sql {

enum class TokenKind {
    Word,             // identifier or keyword: letters (accents too), digits, _ $ #
    QuotedIdentifier, // "..." with "" for a quote
    StringLiteral,    // '...' with '' for a quote
    Number,
    Parameter,    // :name (name may be numeric, e.g. :1)
    EscapedColon, // :: stands for one plain colon and starts no parameter
    BlockComment, // /* ... */, ended by the first */ (no nesting)
    LineComment,  // -- ... up to, not including, the line break
    Whitespace,
    OuterJoinMarker, // (+), blanks inside allowed
    Punctuation,     // any other single character
};

struct Token {
    TokenKind kind = TokenKind::Whitespace;
    QString text; // exact source text

    bool isTrivia() const
    {
        return kind == TokenKind::Whitespace || kind == TokenKind::BlockComment || kind == TokenKind::LineComment;
    }
    bool isName() const { return kind == TokenKind::Word || kind == TokenKind::QuotedIdentifier; }
    // An unquoted word equal to `keyword` regardless of case.
    bool isKeyword(QStringView keyword) const
    {
        return kind == TokenKind::Word && text.compare(keyword, Qt::CaseInsensitive) == 0;
    }
    bool isPunct(QChar c) const { return kind == TokenKind::Punctuation && text.size() == 1 && text.at(0) == c; }
    // For a Parameter: the name without the colon.
    QString parameterName() const { return text.mid(1); }
};

QVector<Token> tokenize(const QString &sql);

// Text of an Oracle block comment that PostgreSQL, which nests block comments,
// ends at the same place: every inner "/*" is broken into "/ *".
QString blockCommentForPostgres(const QString &comment);

// Identifier as the database compares it: unquoted upper-cased, quoted unwrapped.
QString normalizedName(const Token &name);

} // namespace Sql
