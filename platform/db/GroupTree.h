#pragma once

#include "TokenScan.h"

#include <QStringView>
#include <QVector>

#include <optional>

// Tokens as a tree of parenthesised groups, for the rewrites that need the
// nesting (7 and 10 of OracleAdapter.cpp's list).
namespace OracleAdapter {

struct Node {
    Token token; // a leaf, or the '(' that opens a group
    bool isGroup = false;
    QVector<Node> children;
    std::optional<Token> closer; // the ')' of a group, when the text has it
};

using Nodes = QVector<Node>;

Nodes buildTree(const Tokens &t);
void flatten(const Nodes &nodes, Tokens &out);

Node leaf(const Token &t);

bool isTrivia(const Node &n);
bool isWhitespace(const Node &n);
bool isKeyword(const Node &n, QStringView k);
bool isPunct(const Node &n, QChar c);
bool isMarker(const Node &n);
bool isName(const Node &n);

// First index in [from, end) that is not whitespace or a comment (end when none).
int nextSignificant(const Nodes &level, int from, int end);

bool isSubquery(const Node &group);

// Keywords that end a FROM list or a WHERE chain.
bool endsClause(const Nodes &level, int i);

} // namespace OracleAdapter
