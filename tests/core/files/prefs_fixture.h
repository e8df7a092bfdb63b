#pragma once
// Preferences stores of a test: the cipher settings, a record built by hand,
// and four players with progress saved with their copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zlib.h"

#include "core/files/prefs.h"
#include "core/files/stringcipher.h"
#include "tests/core/files/filesystem_fixture.h"

class PrefsTest : public FileSystemTest {
 protected:
  TPrefsConfig Config(const std::string& installKey = "/opt/game/") {
    TPrefsConfig c;
    c.encryptionKey = "abcdefghIJKL";
    c.keySuffix = "XYZ";
    c.installKey = installKey;
    return c;
  }
  std::string File() { return dir.Read("user/prefs.dat"); }
};

inline std::string PrefsRecord(const char* tag, const std::string& plain, const TStringCipher* cipher) {
  std::string payload = plain;
  if (cipher) {
    payload.resize(static_cast<size_t>(cipher->Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, false)));
    cipher->Encrypt(plain.data(), static_cast<int>(plain.size()), payload.data(), static_cast<int>(payload.size()), false);
  }
  std::string out(tag, 4);
  uint32_t n = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
  return out + payload;
}

// The records of the sections as a file saved before the players' checks
// and ids holds them; and the check that closes a file of those records.
inline std::string PrefsRecordsWithoutChecks(const std::map<std::string, TPrefs::Section>& sections,
                                             const std::string& install, const TStringCipher& cipher) {
  std::string out = PrefsRecord("IKEY", install + std::string("\0CSUM", 5), &cipher);
  for (const auto& [name, section] : sections) {
    out += PrefsRecord("IKEY", name + '\0', &cipher);
    for (size_t i = 0; i < section.size(); ++i) {
      out += PrefsRecord("USER", std::string{static_cast<char>(i), '\0'}, nullptr);
      for (const auto& [key, value] : section[i]) {
        if (key.compare(0, 6, "prefs.") == 0) continue;
        const std::string plain = std::string{static_cast<char>(key.size() + 1), '\0'} + key + '\0' +
                                  std::string(value.begin(), value.end());
        out += PrefsRecord("KVPR", plain, &cipher);
      }
    }
  }
  return out;
}
inline std::string PrefsClosingCheck(const std::string& records) {
  std::string check = "CSUM";
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(records.data()),
                                                   static_cast<uInt>(records.size())));
  for (uint32_t v : {8u, static_cast<uint32_t>(records.size()), crc})
    for (int i = 0; i < 4; ++i) check.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return check;
}
inline std::string PrefsFileWithoutChecks(const std::map<std::string, TPrefs::Section>& sections,
                                          const std::string& install, const TStringCipher& cipher) {
  const std::string records = PrefsRecordsWithoutChecks(sections, install, cipher);
  return records + PrefsClosingCheck(records);
}

// Where the records of a saved file lie: each player's records (from the
// player's "USER" to the next one's or the check), the records' starts and
// the value records' keys.
struct PrefsLayout {
  PrefsLayout() = default;
  PrefsLayout(const std::string& file, int players) {
    for (int u = 0; u < players; ++u)
      spans.push_back(file.find(PrefsRecord("USER", std::string(1, char(u + 1)) + '\0', nullptr)));
    spans.push_back(file.size() - 16);
    if (!Found()) return;
    const TStringCipher cipher("abcdefghIJKL", "XYZ");
    for (size_t pos = 0; pos < spans.back();) {
      starts.insert(pos);
      const size_t length = uint32_t(uint8_t(file[pos + 4])) | uint32_t(uint8_t(file[pos + 5])) << 8;
      if (file.compare(pos, 4, "KVPR") == 0) {
        std::string plain(length, '\0');
        const int n = cipher.Decrypt(file.data() + pos + 8, static_cast<int>(length), plain.data(), 0, false);
        plain.resize(static_cast<size_t>(n));
        cipher.Decrypt(file.data() + pos + 8, static_cast<int>(length), plain.data(), n, false);
        keys[pos] = plain.substr(2, plain.find('\0', 2) - 2);
      }
      pos += 8 + length;
    }
  }
  bool Found() const { return std::find(spans.begin(), spans.end(), std::string::npos) == spans.end(); }
  // True when `at` lies in a record's tag: one bit off, a tag is read as
  // its own, and damage there changes no value.
  bool InTag(size_t at) const {
    auto start = starts.upper_bound(at);
    return start != starts.begin() && at - *std::prev(start) <= 3;
  }
  // The player whose records hold byte `at`; -1 for none.
  int PlayerAt(size_t at) const {
    for (size_t u = 0; u + 1 < spans.size(); ++u)
      if (at >= spans[u] && at < spans[u + 1]) return static_cast<int>(u);
    return -1;
  }
  // The key of the value record holding byte `at`; empty in another record.
  std::string KeyAt(size_t at) const {
    auto start = starts.upper_bound(at);
    if (start == starts.begin()) return std::string();
    auto key = keys.find(*std::prev(start));
    return key == keys.end() ? std::string() : key->second;
  }
  // True when a bit flipped at `at` costs a player one of their values: it
  // lies in the record of a value, not in the check of the player's values
  // (the list of players in the shared slot holds it too), nor in a tag.
  bool CostsAValue(size_t at) const {
    return PlayerAt(at) >= 0 && !InTag(at) && !KeyAt(at).empty() && KeyAt(at) != "prefs.check";
  }
  std::vector<size_t> spans;
  std::set<size_t> starts;
  std::map<size_t, std::string> keys;  // by where the record starts
};

// Four players with progress, saved under an install key as long as a
// game's folder, so that the record naming the players' section is bytes
// 40-79 as in the game's own files.
class PrefsCopyTest : public PrefsTest {
 protected:
  static constexpr const char* kInstall = "/home/player/games/quill/";
  void SetUp() override {
    PrefsTest::SetUp();
    TPrefs p(true, Config(kInstall));
    for (int u = 0; u < 4; ++u) {
      p.SetString("name", kNames[u], u);
      const std::string progress = std::string(kNames[u]) + "'s progress\x01\x02\x03, long enough for a few blocks";
      p.SetData("LocInfoPass", progress.data(), static_cast<int>(progress.size()), u);
      p.SetInt("levelId", u + 1, u);
    }
    p.SetInt("soundlevel", 650, 0);
    p.SetInt("curuser", 3, -1, true);
    good = File();
    stored = Reread();
    layout = PrefsLayout(good, 4);
    ASSERT_TRUE(layout.Found());
  }
  // The store's values as the file now holds them, read whole.
  std::map<std::string, TPrefs::Section> Reread() {
    TPrefs whole(false, Config(kInstall));
    EXPECT_FALSE(whole.LoadWasIncomplete());
    return whole.Sections();
  }
  // Loads `bytes` as the file, the copy beside it as saved: every value is
  // there as saved, taken from the copy where the file lost it, and nobody
  // is lost or set back; gives the players named as taken from the copy.
  std::vector<std::string> LoadRestored(const std::string& bytes, const std::string& what) {
    dir.Write("user/prefs.dat", bytes);
    TPrefs p(false, Config(kInstall));
    EXPECT_TRUE(p.LoadWasIncomplete()) << what;
    EXPECT_TRUE(p.RestoredFromCopy()) << what;
    EXPECT_TRUE(p.Sections() == stored) << what;
    EXPECT_TRUE(p.OlderNames().empty()) << what;
    EXPECT_TRUE(p.LostNames().empty()) << what;
    EXPECT_TRUE(p.PlayersAccountedFor()) << what;
    return p.RestoredNames();
  }
  void ExpectRestored(const std::string& bytes, const std::vector<std::string>& named, const std::string& what) {
    EXPECT_EQ(LoadRestored(bytes, what), named) << what;
  }
  static constexpr const char* kNames[4] = {"Alice", "Bob", "Carol", "Dmitri"};
  std::string good;
  std::map<std::string, TPrefs::Section> stored;
  PrefsLayout layout;
};
