// soapgen: turns the SOAP binding definitions (*.soapdef) into C++.
//
//   soapgen [--library-parts N] <output folder> <settings.soapdef> <unit.soapdef>...
//
// For every unit it writes <Unit>.h (interfaces, data classes, arrays,
// enumerations) and <Unit>.cpp (the static type descriptions, the unit's
// registration table and its Register function). A library's types go to
// <Lib>Types.h/.cpp and its data classes to N parts, <Lib>Part1.h/.cpp...,
// so no one file has to hold them all; <Lib>.h includes everything. From the
// settings file it writes SoapSettingIds.h. The grammar is described in
// module/soap/README.md. Any error stops the build with the file and line at fault.

#include "DefError.h"
#include "LibraryParts.h"
#include "Model.h"
#include "Parser.h"
#include "Resolved.h"
#include "Writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace soapgen;

// Rewrites a file only when its content changes, so unchanged units do not rebuild.
void writeFile(const fs::path &path, const std::string &content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        throw DefError("cannot write " + path.string());
}

} // namespace

int main(int argc, char **argv)
{
    int parts = 1;
    if (argc > 2 && std::string(argv[1]) == "--library-parts") {
        parts = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 3 || parts < 1) {
        std::cerr << "usage: soapgen [--library-parts N] <output folder> <settings.soapdef> <unit.soapdef>...\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        fs::create_directories(out);
        const std::vector<Setting> settings = parseSettings(argv[2]);
        writeFile(out / "SoapSettingIds.h", settingsHeader(settings));
        // Libraries stay parsed for the units after them that use them.
        std::vector<std::unique_ptr<Unit>> units;
        std::vector<std::unique_ptr<Resolved>> resolved;
        std::map<std::string, const Unit *> libraries;
        std::map<std::string, const Resolved *> resolvedLibraries;
        for (int n = 3; n < argc; ++n) {
            units.push_back(std::make_unique<Unit>(parseUnit(argv[n], settings, libraries)));
            Unit &unit = *units.back();
            std::vector<const Resolved *> used;
            for (const Unit *library : unit.uses)
                used.push_back(resolvedLibraries.at(library->name));
            resolved.push_back(std::make_unique<Resolved>(unit, used));
            if (unit.library) {
                libraries[unit.name] = &unit;
                resolvedLibraries[unit.name] = resolved.back().get();
            }
            if (unit.library)
                splitLibrary(unit, *resolved.back(), parts);
            for (const auto &[name, content] : unitFiles(unit, *resolved.back(), parts))
                writeFile(out / name, content);
        }
    } catch (const DefError &e) {
        std::cerr << "soapgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
