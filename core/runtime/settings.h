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
