#pragma once
// How the file services read the program's settings ("encryptionkey",
// "installkey", "stringtest" ...). By default they read the platform's
// settings map; tests may install a source of their own.

#include <functional>
#include <string>

using TFileSettingsSource = std::function<std::string(const char* name)>;

void SetFileSettingsSource(TFileSettingsSource source);
std::string GetFileSetting(const char* name);
// A setting that is "1" (or any non-zero number).
bool IsFileSettingOn(const char* name);
