#pragma once

#include <stdexcept>
#include <string>

// A definition at fault: the message starts with its file and line.
namespace soapgen {

struct DefError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Location {
    std::string file;
    int line = 0;
};

[[noreturn]] inline void fail(const Location &at, const std::string &message)
{
    throw DefError(at.file + ":" + std::to_string(at.line) + ": " + message);
}

} // namespace soapgen
