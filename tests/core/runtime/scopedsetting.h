/*
 * Writes a value into the global settings map on construction and erases the key on destruction,
 * so the setting lasts only for the object's scope.
 */
#pragma once
// Sets a setting for the test's lifetime.

#include "core/base/sharedstring.h"
#include "core/runtime/settings.h"

class ScopedSetting {
 public:
  ScopedSetting(const char* key, const char* value) : key_(key) { GetSettingsMap()[key_] = value; }
  ~ScopedSetting() { GetSettingsMap().erase(key_); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;
  void Set(const char* value) { GetSettingsMap()[key_] = value; }

 private:
  TSharedString key_;
};
