#pragma once
// The process-wide settings: string keys to string values, ordered by the
// framework string comparison. They exist before the platform object (the
// game's entry fills them) and are emptied when it goes.

#include <map>

#include "core/base/sharedstring.h"

using TSettingsMap = std::map<TSharedString, TSharedString>;

TSettingsMap& GetSettingsMap();

// True when the value reads (atoi) as a non-zero integer: "1", "2" and "-1"
// are true; "", "0", "true" and "yes" are false.
bool GetSettingFlag(const TSharedString& key);

struct TSettingInfo {
  const char* key;
  const char* defaultValue;
};

// The framework's table of 30 known keys, in its fixed order, with their
// defaults (empty, or "0" for flags: both read as false).
constexpr int kKnownSettingCount = 30;
extern const TSettingInfo kKnownSettings[kKnownSettingCount];
// Further keys the framework reads or writes, with their defaults.
extern const TSettingInfo kOtherSettings[];
extern const int kOtherSettingCount;
// The default of any framework key; empty for keys it does not know.
const char* GetSettingDefault(const char* key);
