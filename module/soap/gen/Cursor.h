/*
 * Walks the tokens of one Line with a single index. peek tests consume nothing, and accept calls
 * consume only on a match. The expecting calls (word, string, guid, punct, number) either consume
 * or raise DefError at the line's location. Parsers call end after the last expected token, so
 * leftover tokens are reported.
 */
#pragma once

#include "Lexer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace soapgen {

// Reads one logical line token by token.
class Cursor {
public:
    // Only a reference is kept: the Line must outlive the cursor.
    explicit Cursor(const Line &line) : line_(line) {}
    const Location &at() const { return line_.at; }
    bool done() const { return pos_ >= line_.tokens.size(); }
    // Null once every token is read, so all peek tests are false at the end.
    const Token *peek() const { return done() ? nullptr : &line_.tokens[pos_]; }
    bool peekPunct(const char *p) const { return peek() && peek()->kind == Tok::Punct && peek()->text == p; }
    bool peekWord(const char *w) const { return peek() && peek()->kind == Tok::Word && peek()->text == w; }

    std::string word(const char *what)
    {
        if (!peek() || peek()->kind != Tok::Word)
            fail(at(), std::string("expected ") + what);
        return line_.tokens[pos_++].text;
    }
    std::string string(const char *what)
    {
        if (!peek() || peek()->kind != Tok::String)
            fail(at(), std::string("expected ") + what + " in double quotes");
        return line_.tokens[pos_++].text;
    }
    std::string guid()
    {
        if (!peek() || peek()->kind != Tok::Guid)
            fail(at(), "expected {interface identifier}");
        return line_.tokens[pos_++].text;
    }
    void punct(const char *p)
    {
        if (!peekPunct(p))
            fail(at(), std::string("expected '") + p + "'");
        ++pos_;
    }
    bool acceptPunct(const char *p)
    {
        if (!peekPunct(p))
            return false;
        ++pos_;
        return true;
    }
    bool acceptWord(const char *w)
    {
        if (!peekWord(w))
            return false;
        ++pos_;
        return true;
    }
    // Numbers are lexed as words, so the digits are checked here: "12a" fails with DefError, while
    // a value beyond unsigned long makes stoul throw std::out_of_range.
    unsigned number(const char *what)
    {
        const std::string text = word(what);
        if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit))
            fail(at(), std::string("expected ") + what + " as a number");
        return unsigned(std::stoul(text));
    }
    void end()
    {
        // peek() is non-null here because done() was false.
        if (!done())
            fail(at(), "unexpected '" + peek()->text + "'");
    }

private:
    const Line &line_;
    std::size_t pos_ = 0;
};

} // namespace soapgen
