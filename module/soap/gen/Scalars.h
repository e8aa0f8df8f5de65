#pragma once

#include <string>
#include <vector>

// The scalar types a definition names without declaring them.
namespace soapgen {

struct Scalar {
    const char *name;
    const char *info;    // run-time descriptor
    const char *field;   // C++ type of a member
    const char *getter;  // getter's return type
    const char *setter;  // setter's parameter type
    const char *inParam; // by-value parameter type
    const char *result;  // result type
    bool object;         // owned object (freed by the data object)
};

const std::vector<Scalar> &scalars();

// The built-in scalar of that name, or null.
const Scalar *findScalar(const std::string &name);

} // namespace soapgen
