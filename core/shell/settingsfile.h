#pragma once
// The settings file's contents: the children of its "settings" element as
// (key, value) pairs, read with the framework's XML reader (plain or ZXML).

#include <string>
#include <utility>
#include <vector>

using TSettingsList = std::vector<std::pair<std::string, std::string>>;

// Fills settings with what was read; false when the text ends inside an
// element (a damaged file: the settings whose elements closed before the
// damage are still given).
bool ReadSettingsXml(const std::string& text, TSettingsList& settings);
