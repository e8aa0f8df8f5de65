/*
 * Reads a definition file into logical lines of tokens. readLines cuts '#' comments outside quotes
 * and joins physical lines while parentheses stay open, so a parenthesised list may span lines. It
 * hands each logical line to tokenize, which splits it into strings, braced interface identifiers,
 * punctuation and words. Each logical line carries the number of its first physical line, and
 * errors raise DefError at that location.
 */
#include "Lexer.h"

#include <cctype>
#include <fstream>
#include <utility>

namespace soapgen {

namespace {

// '.', '-' and bytes 0x80 and above are word bytes, so dotted names, hyphenated names and UTF-8
// text each form a single word.
bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '.' || c == '-' || c >= 0x80; }

std::vector<Token> tokenize(const std::string &text, const Location &at)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '"') {
            std::string value;
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i++];
            }
            if (i >= text.size())
                fail(at, "unterminated string");
            ++i;
            tokens.push_back({Tok::String, value});
        } else if (c == '{') {
            // Everything up to the first '}' becomes one Guid token, braces included, with no
            // check of its contents.
            const std::size_t close = text.find('}', i);
            if (close == std::string::npos)
                fail(at, "unterminated interface identifier");
            tokens.push_back({Tok::Guid, text.substr(i, close - i + 1)});
            i = close + 1;
        } else if (std::string("():,=+").find(char(c)) != std::string::npos) {
            tokens.push_back({Tok::Punct, std::string(1, char(c))});
            ++i;
        } else if (isWordByte(c)) {
            std::size_t j = i;
            while (j < text.size() && isWordByte(static_cast<unsigned char>(text[j])))
                ++j;
            tokens.push_back({Tok::Word, text.substr(i, j - i)});
            i = j;
        } else {
            fail(at, std::string("unexpected character '") + char(c) + "'");
        }
    }
    return tokens;
}

} // namespace

std::vector<Line> readLines(const std::filesystem::path &path)
{
    std::ifstream in(path);
    if (!in)
        throw DefError("cannot read " + path.string());
    std::vector<Line> lines;
    std::string physical, pending;
    int number = 0, pendingStart = 0, depth = 0;
    while (std::getline(in, physical)) {
        ++number;
        bool quoted = false;
        std::string kept;
        for (char c : physical) {
            // Inside quotes, '#' does not start a comment and parentheses do not change the depth.
            if (c == '"')
                quoted = !quoted;
            if (c == '#' && !quoted)
                break;
            if (!quoted && c == '(')
                ++depth;
            if (!quoted && c == ')')
                --depth;
            kept += c;
        }
        if (pending.empty())
            pendingStart = number;
        // The added space keeps the last token of one physical line apart from the first of the
        // next.
        pending += kept + " ";
        // While a '(' is still open, the logical line continues on the next physical line.
        if (depth > 0)
            continue;
        const Location at{path.string(), pendingStart};
        if (depth < 0)
            fail(at, "unbalanced ')'");
        auto tokens = tokenize(pending, at);
        // Blank and comment-only lines yield no tokens and are dropped.
        if (!tokens.empty())
            lines.push_back({at, std::move(tokens)});
        pending.clear();
    }
    // A '(' still open at end of file is reported at the first line of the unfinished logical
    // line.
    if (depth != 0)
        fail({path.string(), pendingStart}, "unbalanced '('");
    return lines;
}

} // namespace soapgen
