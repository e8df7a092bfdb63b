/*
 * Gives each slot of the prefs its own check values and builds the roster of players that slot 0
 * carries. PrefsWrittenSlot is the slot as it goes to disk: the stored values, an eight-digit hex
 * check, and in slot 0 an encoded list of each user's id, check and name. PrefsStoredCheck and
 * DecodePrefsRoster read those values back, and RemoveMadePrefsValues strips them from loaded
 * sections. The check and roster are skipped by every check, so they never feed into one.
 */
#include "core/files/prefsownvalues.h"

#include <cstdio>
#include <iterator>
#include <random>

#include "core/base/byteorder.h"

bool IsMadePrefsKey(const std::string& key) { return key == kPrefsCheckKey || key == kPrefsRosterKey; }

// Keys come in map order; each is followed by a zero byte and its value's length as four
// little-endian bytes, so key "ab" with value "c" and key "a" with value "bc" give different
// bytes.
uint32_t PrefsSlotCheck(const TPrefsSlot& slot) {
  std::string bytes;
  for (const auto& [key, value] : slot) {
    if (IsMadePrefsKey(key)) continue;
    bytes += key;
    bytes.push_back('\0');
    PutU32LE(bytes, static_cast<uint32_t>(value.size()));
    bytes.append(value.begin(), value.end());
  }
  return PrefsCrc(bytes.data(), bytes.size());
}

// Only the form PrefsWrittenSlot writes is taken: nine bytes, eight lowercase hex digits and a
// zero byte. For example "0000001f" then zero gives 31; uppercase digits or any other length give
// no value.
std::optional<uint32_t> PrefsStoredCheck(const TPrefsSlot& slot) {
  auto it = slot.find(kPrefsCheckKey);
  if (it == slot.end() || it->second.size() != 9 || it->second[8] != 0) return std::nullopt;
  uint32_t check = 0;
  for (size_t i = 0; i < 8; ++i) {
    const char c = static_cast<char>(it->second[i]);
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    check = check << 4 | static_cast<uint32_t>(digit);
  }
  return check;
}

// The text ends at the first zero byte; a missing key gives an empty text.
std::string PrefsTextOf(const TPrefsSlot& slot, const char* key) {
  auto it = slot.find(key);
  if (it == slot.end()) return std::string();
  const std::string text(it->second.begin(), it->second.end());
  return text.substr(0, text.find('\0'));
}

std::string NewPrefsId() {
  std::random_device source;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(source()), static_cast<unsigned>(source()));
  return text;
}

// Each entry is an id length byte and id (at most 255 bytes), the check, then a two-byte
// little-endian name length and name (at most 65535 bytes). The cuts keep each length within its
// field. The PrefsCrc of everything before it trails the list.
std::vector<uint8_t> EncodePrefsRoster(const std::vector<TPrefsRosterEntry>& players) {
  std::string out;
  PutU32LE(out, static_cast<uint32_t>(players.size()));
  for (const TPrefsRosterEntry& p : players) {
    const std::string id = p.id.substr(0, 255), name = p.name.substr(0, 65535);
    out.push_back(static_cast<char>(id.size()));
    out += id;
    PutU32LE(out, p.check);
    out.push_back(static_cast<char>(name.size() & 0xFF));
    out.push_back(static_cast<char>(name.size() >> 8));
    out += name;
  }
  PutU32LE(out, PrefsCrc(out.data(), out.size()));
  return std::vector<uint8_t>(out.begin(), out.end());
}

bool DecodePrefsRoster(const std::vector<uint8_t>& bytes, std::vector<TPrefsRosterEntry>& players) {
  players.clear();
  // Eight bytes are the count and the trailer alone, which is what an empty list encodes to.
  if (bytes.size() < 8) return false;
  const char* data = reinterpret_cast<const char*>(bytes.data());
  const size_t end = bytes.size() - 4;
  if (ReadU32LE(data + end) != PrefsCrc(data, end)) return false;
  const uint32_t count = ReadU32LE(data);
  size_t pos = 4;
  // Each entry is at least 7 bytes long: a count past what fits, or past the
  // players a file can hold, is no list.
  if (count > (end - pos) / 7 || count > kPrefsMaxUserIndex) return false;
  for (uint32_t i = 0; i < count; ++i) {
    TPrefsRosterEntry& p = players.emplace_back();
    // Room is checked before every read, so a count that overstates never reads past the trailer.
    // After a false return, `players` may hold a partial list.
    if (end - pos < 1) return false;
    const size_t idLength = static_cast<unsigned char>(data[pos++]);
    if (end - pos < idLength + 6) return false;
    p.id.assign(data + pos, idLength);
    pos += idLength;
    p.check = ReadU32LE(data + pos);
    const size_t nameLength = ReadU16LE(data + pos + 4);
    pos += 6;
    if (end - pos < nameLength) return false;
    p.name.assign(data + pos, nameLength);
    pos += nameLength;
  }
  // Bytes left over before the trailer make the list fail.
  return pos == end;
}

TPrefsSlot PrefsWrittenSlot(const TPrefsSection& section, size_t index, size_t count) {
  TPrefsSlot slot;
  for (const auto& [key, value] : section[index])
    if (!IsMadePrefsKey(key)) slot[key] = value;
  char check[9];
  std::snprintf(check, sizeof check, "%08x", static_cast<unsigned>(PrefsSlotCheck(slot)));
  slot[kPrefsCheckKey] = std::vector<uint8_t>(check, check + 9);
  // With count 3, slot 0 gets two entries, for slots 1 and 2; their checks skip the made keys, so
  // they match the checks those slots are written with.
  if (index == 0 && count > 1) {
    std::vector<TPrefsRosterEntry> players;
    for (size_t i = 1; i < count; ++i)
      players.push_back({PrefsTextOf(section[i], kPrefsIdKey), PrefsSlotCheck(section[i]), PrefsTextOf(section[i], "name")});
    slot[kPrefsRosterKey] = EncodePrefsRoster(players);
  }
  return slot;
}

void RemoveMadePrefsValues(std::map<std::string, TPrefsSection>& sections) {
  // Erase hands back the next position, which keeps the loop valid while it removes entries.
  for (auto& [name, section] : sections)
    for (TPrefsSlot& slot : section)
      for (auto it = slot.begin(); it != slot.end();) it = IsMadePrefsKey(it->first) ? slot.erase(it) : std::next(it);
}
