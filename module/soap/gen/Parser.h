#pragma once

#include "Model.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace soapgen {

// The settings file: `setting NAME "default"` lines.
std::vector<Setting> parseSettings(const std::filesystem::path &path);

// One unit or library file; `libraries` are those parsed before it, which it may use.
Unit parseUnit(const std::filesystem::path &path, const std::vector<Setting> &settings,
               const std::map<std::string, const Unit *> &libraries);

} // namespace soapgen
