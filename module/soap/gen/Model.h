#pragma once

#include "DefError.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the definitions declare, as the parser reads them and the resolver completes them.
namespace soapgen {

// A text made of literals, settings and namespace names joined with '+'.
struct Term {
    enum Kind { Literal, Setting, Namespace } kind;
    std::string text;
};
using Expr = std::vector<Term>;

struct Setting {
    std::string name;
    std::string defaultValue;
};

struct Param {
    std::string name;
    std::string type;
    enum Direction { In, InOut, Out } direction = In;
};

struct ParamReg {
    std::string name;
    std::optional<Expr> ns;
    std::string item;
    unsigned flags = 0;
};

struct MethodReg {
    std::string returnName;
    unsigned flags = 0;
};

struct Operation {
    Location at;
    std::string name;
    std::vector<Param> params;
    std::string result; // empty: procedure
    std::optional<MethodReg> method;
    std::vector<ParamReg> paramRegs; // as written
};

struct Interface {
    Location at;
    std::string name;
    std::string guid;
    std::optional<Expr> ns;
    std::optional<std::string> encoding;
    std::optional<Expr> action;
    bool document = false;
    std::vector<Operation> ops;
};

struct Member {
    Location at;
    std::string name;
    std::string type;
    unsigned flags = 0;
    std::string item;
};

enum class DeclKind { Class, Element, Array, Enum, Alias };

struct Decl {
    Location at;
    DeclKind kind;
    std::string owner; // the unit (or library) that declares it: its C++ namespace
    std::string xmlName;
    std::string binding;
    Expr ns;
    std::vector<Member> members;     // Class
    std::string parent;              // Element: the type class's binding name
    bool elementOfPrevious = false;  // Element written as 'class ... element'
    std::string itemType;            // Array
    std::vector<std::string> values; // Enum
    std::string scalar;              // Alias
    int part = -1;                   // a library's data class or element class: its part, from 0
};

// A type of a library that a unit registers ('register' line).
struct SharedType {
    Location at;
    std::string binding;
};

struct Unit {
    std::string name;
    std::string file;
    bool library = false; // shared types only: no interfaces, registered by the units that use them
    std::vector<std::pair<std::string, Expr>> namespaces; // a used library's come first
    std::vector<Interface> interfaces;
    std::vector<Decl> decls;
    std::vector<const Unit *> uses;
    std::vector<SharedType> registers;
};

} // namespace soapgen
