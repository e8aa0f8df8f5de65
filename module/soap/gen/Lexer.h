#pragma once

#include "DefError.h"

#include <filesystem>
#include <string>
#include <vector>

// The definition files' tokens, a logical line at a time.
namespace soapgen {

enum class Tok { Word, String, Guid, Punct };

struct Token {
    Tok kind;
    std::string text;
};

struct Line {
    Location at;
    std::vector<Token> tokens;
};

// Physical lines without comments, joined while a parenthesis is open.
std::vector<Line> readLines(const std::filesystem::path &path);

} // namespace soapgen
