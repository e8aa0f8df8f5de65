#pragma once

#include <QByteArray>
#include <QSet>
#include <libpq-fe.h>
#include <vector>

// The statements one connection of the module's own holds prepared under a
// name, so that the server parses a text it is sent again and again once, not
// at every run (and reuses its plan too where it finds one plan fits every
// value). The name is made from the text and its parameters' types, so
// the same text always meets the statement it was prepared as, on any
// connection. What is noted here is what the server answered: a statement is
// held once its Parse succeeded, and nothing is held on a connection just
// opened.
//
// Bounded: once full, everything the server holds is dropped (DEALLOCATE
// ALL) in the round trip of the next new text, and noting starts again.
class PgNamedStatements {
public:
    // How one run of a text goes out: by its name, parsed first when the
    // connection does not hold it, with every statement dropped before that
    // when this memory is full or no longer the server's.
    struct Use {
        QByteArray name;
        bool parse = false;
        bool dropAllFirst = false;
    };
    Use use(const QByteArray &text, const std::vector<Oid> &types);
    void parsed(const QByteArray &name) { held_.insert(name); }

    // The server does not hold what is noted (it lost a statement, or holds
    // one under a name this memory does not know): the next use drops
    // everything first and parses again.
    void lost();
    // A connection just opened holds nothing.
    void forget();

    bool holds(const QByteArray &name) const { return held_.contains(name); }
    static QByteArray nameOf(const QByteArray &text, const std::vector<Oid> &types);

    static constexpr qsizetype kMost = 64;

private:
    QSet<QByteArray> held_;
    bool dropAll_ = false;
};
