#pragma once

#include <string>

// C++ spellings of the definitions' names and texts.
namespace soapgen {

// A valid C++ identifier for a wire name; the wire name itself stays untouched.
std::string cppName(const std::string &name);

// The text as a C++ string literal.
std::string cppString(const std::string &text);

// A member's C++ name: it may not be its class's name (that would be a
// constructor) nor a name the generated class uses itself.
std::string memberIdentifier(const std::string &className, const std::string &member);

// "type name", without a blank after a trailing '&' or '*'.
std::string declare(const std::string &type, const std::string &name);

} // namespace soapgen
