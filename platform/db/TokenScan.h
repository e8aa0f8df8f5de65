#pragma once

#include "SqlTokenizer.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <initializer_list>

// Walking and building token lists, for the rewrites of OracleAdapter.
namespace OracleAdapter {

using Sql::Token;
using Sql::TokenKind;
using Tokens = QVector<Token>;

Token syntheticWord(const QString &text);
Token syntheticSpace();
Token syntheticPunct(QChar c);

// First index >= from that is not whitespace or a comment (size() when none).
int nextSignificant(const Tokens &t, int from);

// Last index <= from that is not whitespace or a comment (-1 when none).
int previousSignificant(const Tokens &t, int from);

bool keywordAt(const Tokens &t, int i, QStringView keyword);

bool isAnyKeyword(const Token &t, std::initializer_list<QStringView> keywords);

// Name parts joined by '.' with nothing between them: `a.b.c`.
struct DottedName {
    QVector<int> parts; // token indices
    int end = 0;        // one past the last part
};

DottedName readDottedName(const Tokens &t, int i);

// Index after the parenthesis closing the one at i; -1 when it is never closed.
int afterParentheses(const Tokens &t, int i);

// Index after the END closing the CASE at i; -1 when it is never closed.
int afterCase(const Tokens &t, int i);

// The text as an SQL string literal.
QString quotedLiteral(QString text);

} // namespace OracleAdapter
