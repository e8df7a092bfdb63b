#pragma once
// The values the preferences store keeps beside the game's, so that a
// damaged file tells what it lost: each player's lasting id (made once,
// kept through renames and moves), and, made at every save, each slot's
// check and, in slot 0 of a section with players, the list of its players
// (id, check, name). Readers that do not know them keep them as values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/files/prefsrecords.h"

inline constexpr char kPrefsIdKey[] = "prefs.id";
inline constexpr char kPrefsCheckKey[] = "prefs.check";
inline constexpr char kPrefsRosterKey[] = "prefs.roster";

// The check and the list: made from the other values at every save.
bool IsMadePrefsKey(const std::string& key);
// The CRC-32 of a slot's values, the made ones left out.
uint32_t PrefsSlotCheck(const TPrefsSlot& slot);
// The check a slot holds; none when it holds none or one that is not a check.
std::optional<uint32_t> PrefsStoredCheck(const TPrefsSlot& slot);
// A text value up to its NUL; empty when there is none.
std::string PrefsTextOf(const TPrefsSlot& slot, const char* key);
// A new player's id: 16 hexadecimal digits, from the system's random source.
std::string NewPrefsId();

struct TPrefsRosterEntry {
  std::string id;
  uint32_t check = 0;
  std::string name;
};
// The list holds its own CRC-32: a list that does not match it is not read.
std::vector<uint8_t> EncodePrefsRoster(const std::vector<TPrefsRosterEntry>& players);
bool DecodePrefsRoster(const std::vector<uint8_t>& bytes, std::vector<TPrefsRosterEntry>& players);

// Slot `index` of a section as a save writes it, when the save writes its
// first `count` slots: its values, its check and, in slot 0, the list.
TPrefsSlot PrefsWrittenSlot(const TPrefsSection& section, size_t index, size_t count);
// The made values taken out, as a load leaves every slot.
void RemoveMadePrefsValues(std::map<std::string, TPrefsSection>& sections);
