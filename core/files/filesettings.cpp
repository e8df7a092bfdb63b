/*
 * Looks up a named setting as text: through the installed source when there is one, otherwise in
 * the platform's settings map.
 */
#include "core/files/filesettings.h"

#include <cstdlib>

#include "core/runtime/settings.h"

namespace {
TFileSettingsSource& Source() {
  static TFileSettingsSource source;
  return source;
}
}  // namespace

void SetFileSettingsSource(TFileSettingsSource source) { Source() = std::move(source); }

std::string GetFileSetting(const char* name) {
  if (Source()) return Source()(name);
  const TSettingsMap& map = GetSettingsMap();
  auto it = map.find(TSharedString(name));
  return it == map.end() ? std::string() : std::string(it->second.CStr(), static_cast<size_t>(it->second.Length()));
}

// atoi reads leading digits only, so "1" and "12x" are on, while a missing name, "abc" and "0" are
// off.
bool IsFileSettingOn(const char* name) { return std::atoi(GetFileSetting(name).c_str()) != 0; }
