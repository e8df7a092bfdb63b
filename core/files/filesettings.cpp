#include "core/files/filesettings.h"

#include <cstdlib>

namespace {
TFileSettingsSource& Source() {
  static TFileSettingsSource source;
  return source;
}
}  // namespace

void SetFileSettingsSource(TFileSettingsSource source) { Source() = std::move(source); }

std::string GetFileSetting(const char* name) { return Source() ? Source()(name) : std::string(); }

bool IsFileSettingOn(const char* name) { return std::atoi(GetFileSetting(name).c_str()) != 0; }
