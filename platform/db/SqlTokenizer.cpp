/*
 * Splits SQL text into a flat list of tokens that covers every character, trivia included. Because
 * each branch of scanOne advances pos_, joining the token texts gives the input back. scanOne
 * chooses a kind from the current and the next character, with helpers for quotes, numbers, colons
 * and parentheses. blockCommentForPostgres keeps a block comment from nesting in PostgreSQL.
 * normalizedName upper-cases an unquoted name and unquotes a quoted one.
 */
#include "SqlTokenizer.h"

namespace Sql {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }

// A name such as A$B#1, or one with combining marks, stays one Word token.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'$' || c == u'#'; }

bool isParameterChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

class Scanner {
public:
    explicit Scanner(const QString &sql) : sql_(sql), n_(int(sql.size())) {}

    QVector<Token> run()
    {
        while (pos_ < n_)
            scanOne();
        return std::move(tokens_);
    }

private:
    // Gives a null QChar past the end, so lookahead needs no bounds checks.
    QChar at(int i) const { return i < n_ ? sql_.at(i) : QChar(); }

    void push(TokenKind kind, int start) { tokens_.push_back({kind, sql_.mid(start, pos_ - start)}); }

    int skipSpaces(int i) const
    {
        while (i < n_ && sql_.at(i).isSpace())
            ++i;
        return i;
    }

    // Past the closing quote; a doubled quote is part of the text. An
    // unterminated literal runs to the end of the text.
    void skipQuoted(QChar quote)
    {
        // Steps over the opening quote; 'it''s' is one token.
        ++pos_;
        while (pos_ < n_) {
            if (sql_.at(pos_) == quote) {
                if (at(pos_ + 1) == quote) {
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return;
            }
            ++pos_;
        }
    }

    void scanNumber()
    {
        while (at(pos_).isDigit())
            ++pos_;
        // A dot counts only with a digit after it, so 1.5e-3 is one number, while in 1e the e is
        // left for the next token.
        if (at(pos_) == u'.' && at(pos_ + 1).isDigit()) {
            ++pos_;
            while (at(pos_).isDigit())
                ++pos_;
        }
        const QChar e = at(pos_);
        if (e == u'e' || e == u'E') {
            int i = pos_ + 1;
            if (at(i) == u'+' || at(i) == u'-')
                ++i;
            if (at(i).isDigit()) {
                pos_ = i;
                while (at(pos_).isDigit())
                    ++pos_;
            }
        }
    }

    void scanOne()
    {
        const int start = pos_;
        const QChar c = sql_.at(pos_);
        const QChar next = at(pos_ + 1);

        if (c.isSpace()) {
            pos_ = skipSpaces(pos_);
            push(TokenKind::Whitespace, start);
        } else if (c == u'-' && next == u'-') {
            // The newline stays out of the comment and becomes whitespace; an unterminated block
            // comment runs to the end.
            const int eol = int(sql_.indexOf(u'\n', pos_));
            pos_ = eol < 0 ? n_ : eol;
            push(TokenKind::LineComment, start);
        } else if (c == u'/' && next == u'*') {
            const int close = int(sql_.indexOf(QLatin1String("*/"), pos_ + 2));
            pos_ = close < 0 ? n_ : close + 2;
            push(TokenKind::BlockComment, start);
        } else if (c == u'\'') {
            skipQuoted(c);
            push(TokenKind::StringLiteral, start);
        } else if (c == u'"') {
            skipQuoted(c);
            push(TokenKind::QuotedIdentifier, start);
        } else if (c == u':') {
            scanColon(start, next);
        } else if (c == u'(') {
            scanParenthesis(start);
        } else if (isWordStart(c)) {
            while (pos_ < n_ && isWordChar(sql_.at(pos_)))
                ++pos_;
            push(TokenKind::Word, start);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            scanNumber();
            push(TokenKind::Number, start);
        } else {
            ++pos_;
            push(TokenKind::Punctuation, start);
        }
    }

    void scanColon(int start, QChar next)
    {
        // "::" is one token so a cast is not read as a parameter; ":name" takes letters, digits
        // and underscores, and a lone colon is punctuation.
        if (next == u':') {
            pos_ += 2;
            push(TokenKind::EscapedColon, start);
        } else if (isParameterChar(next)) {
            ++pos_;
            while (pos_ < n_ && isParameterChar(sql_.at(pos_)))
                ++pos_;
            push(TokenKind::Parameter, start);
        } else {
            ++pos_;
            push(TokenKind::Punctuation, start);
        }
    }

    void scanParenthesis(int start)
    {
        // "(+)", with blanks allowed inside as in "( + )", becomes one outer-join marker; any
        // other "(" is punctuation.
        const int plus = skipSpaces(pos_ + 1);
        if (at(plus) == u'+') {
            const int close = skipSpaces(plus + 1);
            if (at(close) == u')') {
                pos_ = close + 1;
                push(TokenKind::OuterJoinMarker, start);
                return;
            }
        }
        ++pos_;
        push(TokenKind::Punctuation, start);
    }

    const QString &sql_;
    const int n_;
    int pos_ = 0;
    QVector<Token> tokens_;
};

} // namespace

QVector<Token> tokenize(const QString &sql) { return Scanner(sql).run(); }

QString blockCommentForPostgres(const QString &comment)
{
    // The opening "/*" stays; any later '/' directly followed by '*' would open
    // a nested comment in PostgreSQL, even when that '*' belongs to the closing "*/".
    QString out = comment.left(2);
    for (qsizetype i = 2; i < comment.size(); ++i) {
        out += comment.at(i);
        if (comment.at(i) == u'/' && i + 1 < comment.size() && comment.at(i + 1) == u'*')
            out += u' ';
    }
    return out;
}

QString normalizedName(const Token &name)
{
    if (name.kind == TokenKind::QuotedIdentifier) {
        // Drops the outer quotes and undoes doubled ones, so "a""b" becomes a"b.
        QString inner = name.text.mid(1, name.text.size() - 2);
        return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return name.text.toUpper();
}

} // namespace Sql
