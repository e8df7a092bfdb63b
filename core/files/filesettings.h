#pragma once
// How the file services read the program's settings ("encryptionkey",
// "installkey", "stringtest", "publisher" ...). The platform facade installs
// its settings lookup here; until then every setting reads as empty.

#include <functional>
#include <string>

using TFileSettingsSource = std::function<std::string(const char* name)>;

void SetFileSettingsSource(TFileSettingsSource source);
std::string GetFileSetting(const char* name);
// A setting that is "1" (or any non-zero number).
bool IsFileSettingOn(const char* name);
