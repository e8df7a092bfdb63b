/*
 * Owns the program's one settings map and reads settings as on/off flags.
 */
#include "core/platform/settings.h"

#include "core/platform/platform.h"

TSettingsMap& GetSettingsMap() {
  static TSettingsMap map;
  return map;
}

// A setting counts as on when its text reads as a nonzero integer.
bool GetSettingFlag(const TSharedString& key) { return TPlatform::GetSetting(key, TSharedString()).ToInt() != 0; }
