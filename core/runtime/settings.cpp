/*
 * One settings map per process, made on first use.
 */
#include "core/runtime/settings.h"

#include "core/runtime/platform.h"

TSettingsMap& GetSettingsMap() {
  static TSettingsMap map;
  return map;
}

// An absent key reads as empty, giving false.
bool GetSettingFlag(const TSharedString& key) { return TPlatform::GetSetting(key, TSharedString()).ToInt() != 0; }
