#pragma once

#include "Model.h"
#include "Resolved.h"

#include <string>
#include <utility>
#include <vector>

namespace soapgen {

// The C++ files of a resolved unit, name and content: <Unit>.h / <Unit>.cpp, or
// for a library <Lib>.h, <Lib>Types.h/.cpp and `parts` parts <Lib>Part<N>.h/.cpp.
std::vector<std::pair<std::string, std::string>> unitFiles(const Unit &unit, const Resolved &r, int parts);

// SoapSettingIds.h: the settings' names and default values.
std::string settingsHeader(const std::vector<Setting> &settings);

} // namespace soapgen
