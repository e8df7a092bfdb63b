#pragma once
// The stored form of a player's progress in the preferences store: simple
// values under their own keys, the lists and location records in the
// "LocInfoPass" data value (little-endian int32 throughout, tag 12).

#include <cstddef>
#include <cstdint>
#include <string>

class GameProgress_t;
class TPrefs;

constexpr int32_t kLocInfoPassTag = 12;

// The "LocInfoPass" bytes of the progress; the record grows as needed.
std::string EncodeLocInfoPass(const GameProgress_t& progress);
// Appends the record's lists to the progress. A record that is not tag 12 or
// whose counts and lengths overrun it changes nothing and gives false (logged
// unless it is only the tag).
bool DecodeLocInfoPass(const uint8_t* data, size_t size, GameProgress_t& progress);

// Writes every stored value to slot `user` (-1 the global slot) and saves the
// file once.
void SaveProgressTo(TPrefs& prefs, int32_t user, const GameProgress_t& progress);
// Resets the progress, then reads it back from slot `user`.
void LoadProgressFrom(const TPrefs& prefs, int32_t user, GameProgress_t& progress);
