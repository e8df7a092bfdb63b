#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/files/prefs.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/prefs_fixture.h"

namespace {

TEST_F(PrefsCopyTest, EverySaveWritesTheCopy) {
  EXPECT_EQ(dir.Read("user/prefs.dat.copy"), good);
  EXPECT_EQ(good.compare(40, 4, "IKEY"), 0);
  EXPECT_EQ(good.compare(80, 4, "USER"), 0);
}

// One flipped bit at each place that frames the records or names the
// sections (every bit of each record's tag and length, of the records
// naming the install and the players' section, and of the closing check)
// and at places sampled through each record's payload. Beside the file a
// whole copy, a copy one save older (from before Eve was deleted and Carol
// played on), or none. Whatever the bit: a player whose records it missed
// is kept as saved, with a copy nobody is lost, and with a whole copy
// everybody is kept as saved; a bit in a tag, of whichever letter, costs
// nothing; nobody comes twice and Eve never comes back, so that the next
// save writes the one section as saved; the players named as lost or set
// back are exactly those left out or set back.
TEST_F(PrefsCopyTest, EveryBitOfTheFramingWithEachCopy) {
  const TPrefs::Section& saved = stored.at(kInstall);
  std::string older;
  {
    TPrefs p(true, Config(kInstall));
    auto put = [&](int u, const TPrefs::Slot& slot) {
      for (const auto& [key, value] : slot) p.SetData(key.c_str(), value.data(), static_cast<int>(value.size()), u);
    };
    p.DeleteUser(3);
    p.DeleteUser(2);
    put(2, {{"name", {'E', 'v', 'e', 0}}, {"levelId", {'5', 0}}});
    TPrefs::Slot carol = saved[3];
    carol["LocInfoPass"] = {'e', 'a', 'r', 'l', 'i', 'e', 'r', 0};
    put(3, carol);
    put(4, saved[4]);
    p.SetInt("curuser", 4, -1, true);
    older = File();
  }
  const TPrefs::Section olderSection = Reread().at(kInstall);
  ASSERT_EQ(olderSection.size(), 6u);
  // Each record's start, the check's last: its tag and length are framing.
  std::vector<size_t> records(layout.starts.begin(), layout.starts.end());
  records.push_back(good.size() - 16);
  struct Flip {
    size_t at;
    int bit;
    bool inTag;
  };
  std::vector<Flip> flips;
  for (size_t r = 0; r < records.size(); ++r) {
    const size_t start = records[r], end = r + 1 < records.size() ? records[r + 1] : good.size();
    const bool everyBit = r < 2 || r + 1 == records.size();
    for (size_t at = start; at < end; ++at) {
      if (everyBit || at < start + 8) {
        for (int bit = 0; bit < 8; ++bit) flips.push_back({at, bit, at < start + 4});
      } else if (at == start + 8 || at == (start + 8 + end) / 2 || at + 1 == end) {
        flips.push_back({at, static_cast<int>(at % 8), false});
      }
    }
  }
  const struct {
    const char* name;
    std::string copy;  // empty: none
    const TPrefs::Section* players;
  } copies[] = {{"a whole copy", good, &saved}, {"a copy one save older", older, &olderSection}, {"no copy", "", nullptr}};
  for (const auto& c : copies) {
    std::filesystem::remove(dir / "user/prefs.dat.copy");
    if (!c.copy.empty()) dir.Write("user/prefs.dat.copy", c.copy);
    for (const Flip& f : flips) {
      const std::string what = std::string(c.name) + ", byte " + std::to_string(f.at) + " bit " + std::to_string(f.bit);
      std::string bad = good;
      bad[f.at] ^= static_cast<char>(1 << f.bit);
      dir.Write("user/prefs.dat", bad);
      TPrefs p(false, Config(kInstall));
      EXPECT_TRUE(p.LoadWasIncomplete()) << what;
      EXPECT_EQ(p.Sections().size(), 1u) << what << ": a section besides the players'";
      const auto ours = p.Sections().find(kInstall);
      if (ours == p.Sections().end() || ours->second.size() != saved.size()) {
        ADD_FAILURE() << what << ": " << (ours == p.Sections().end() ? 0 : ours->second.size()) << " slots";
        continue;
      }
      const TPrefs::Section& read = ours->second;
      if (c.copy == good) {
        EXPECT_TRUE(read == saved) << what;
      }
      const int hit = layout.PlayerAt(f.at);
      std::vector<std::string> lost, setBack;
      for (int u = 0; u < 4; ++u) {
        const TPrefs::Slot& slot = read[static_cast<size_t>(u) + 1];
        if (slot == saved[static_cast<size_t>(u) + 1]) continue;
        EXPECT_TRUE(u == hit && !f.inTag) << what << ": " << kNames[u] << " is not as saved";
        if (slot.empty()) {
          EXPECT_FALSE(c.players) << what << ": " << kNames[u] << " is lost, though the copy holds them";
          lost.push_back(kNames[u]);
          continue;
        }
        setBack.push_back(kNames[u]);
        const bool fromCopy = c.players && std::find(c.players->begin(), c.players->end(), slot) != c.players->end();
        EXPECT_TRUE(fromCopy) << what << ": " << kNames[u] << " holds values never saved";
      }
      EXPECT_EQ(p.LostNames(), lost) << what;
      EXPECT_EQ(p.OlderNames(), setBack) << what;
      const std::vector<std::string> player = {hit < 0 ? "" : kNames[hit]};
      EXPECT_TRUE(p.RestoredNames().empty() || (p.RestoredNames() == player && !f.inTag)) << what;
    }
  }
}

// One flipped bit at every byte of the file: a player it costs a value is
// taken from the copy and named, no other; a bit in the framing of a
// player's records costs nothing. In the check of a player's values (the
// list of players in the shared slot holds it too) it costs nothing either,
// unless it leaves the record readable under another key: a value the
// player never had, and the player comes from the copy, named.
TEST_F(PrefsCopyTest, OneBitAnywhereNamesThePlayerItLiesIn) {
  for (size_t at = 80; at < layout.spans[4]; ++at) {
    const std::string what = "byte " + std::to_string(at);
    const std::vector<std::string> player = {layout.PlayerAt(at) < 0 ? "" : kNames[layout.PlayerAt(at)]};
    std::string bad = good;
    bad[at] ^= static_cast<char>(1 << (at % 8));
    const std::vector<std::string> named = LoadRestored(bad, what);
    if (layout.KeyAt(at) == "prefs.check" && layout.PlayerAt(at) >= 0 && !layout.InTag(at)) {
      EXPECT_TRUE(named.empty() || named == player) << what;
    } else {
      EXPECT_EQ(named, layout.CostsAValue(at) ? player : std::vector<std::string>{}) << what;
    }
  }
}

// A file cut anywhere, or emptied: the players whose records the cut
// reaches are named.
TEST_F(PrefsCopyTest, ACutAnywhere) {
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<std::string> named;
    for (int u = 0; u < 4; ++u)
      if (layout.spans[u + 1] > cut) named.push_back(kNames[u]);
    ExpectRestored(good.substr(0, cut), named, "cut at " + std::to_string(cut));
  }
}

// A file gone with its copy whole (a save killed between setting a damaged
// file aside and writing the new one) comes back from the copy, unannounced:
// nothing was lost. A copy that is damaged too is not used.
TEST_F(PrefsCopyTest, AMissingFileComesBackAndADamagedCopyIsNotUsed) {
  std::filesystem::remove(dir / "user/prefs.dat");
  {
    TPrefs p(false, Config(kInstall));
    EXPECT_FALSE(p.LoadWasIncomplete());
    EXPECT_TRUE(p.RestoredFromCopy());
    EXPECT_TRUE(p.Sections() == stored);
  }
  std::string badCopy = good;
  badCopy[layout.spans[2] + 20] ^= 0x04;  // in Carol's records
  dir.Write("user/prefs.dat.copy", badCopy);
  std::string bad = good;
  bad[layout.spans[1] + 20] ^= 0x04;  // in Bob's
  dir.Write("user/prefs.dat", bad);
  TPrefs p(true, Config(kInstall));
  EXPECT_TRUE(p.LoadWasIncomplete());
  EXPECT_FALSE(p.RestoredFromCopy());
  EXPECT_EQ(p.LostNames(), std::vector<std::string>{"Bob"});
  EXPECT_EQ(Str(p.GetString("name", "", 2)), "Carol");
  // The next save sets the damaged file aside and writes both anew.
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(dir.Read("user/prefs.dat.bad"), bad);
  EXPECT_EQ(dir.Read("user/prefs.dat.copy"), File());
}

// Saved after a restore: the damaged file is kept aside, the new file and
// its copy hold every player.
TEST_F(PrefsCopyTest, TheSaveAfterARestoreKeepsTheDamagedFileAside) {
  std::string bad = good;
  bad[60] ^= 0x10;
  dir.Write("user/prefs.dat", bad);
  {
    TPrefs p(true, Config(kInstall));
    EXPECT_TRUE(p.RestoredFromCopy());
    EXPECT_TRUE(p.Save());
  }
  EXPECT_EQ(dir.Read("user/prefs.dat.bad"), bad);
  EXPECT_EQ(File(), good);
  EXPECT_EQ(dir.Read("user/prefs.dat.copy"), good);
  TPrefs again(false, Config(kInstall));
  EXPECT_FALSE(again.LoadWasIncomplete());
  EXPECT_FALSE(again.RestoredFromCopy());
}

// Without a copy (a file saved before copies were kept), the closing check
// is no player's: its tag one bit off, or a check record out of its place,
// costs no player.
TEST_F(PrefsCopyTest, WithoutACopyTheCheckRecordCostsNoPlayer) {
  std::filesystem::remove(dir / "user/prefs.dat.copy");
  const std::string check = good.substr(good.size() - 16);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"the check's tag one bit off", good.substr(0, good.size() - 15) + char(good[good.size() - 15] ^ 0x20) +
                                          good.substr(good.size() - 14)},
      {"a check record between two players", good.substr(0, layout.spans[2]) + check + good.substr(layout.spans[2])},
      {"a check record with its tag one bit off after the last player",
       good.substr(0, layout.spans[4]) + "CSUL" + check.substr(4) + check},
  };
  for (const auto& c : cases) {
    dir.Write("user/prefs.dat", c.bytes);
    TPrefs p(false, Config(kInstall));
    EXPECT_TRUE(p.LoadWasIncomplete()) << c.name;
    EXPECT_TRUE(p.Sections() == stored) << c.name;
    EXPECT_TRUE(p.LostNames().empty()) << c.name;
  }
}

// The copy one save behind the file, as a kill between writing the file and
// putting its copy in place leaves it: Dmitri made since, and Alice's level
// (and, in one case, Carol's progress) changed since. A bit flipped in
// Carol's records takes from the copy only what it cost: her slot, told as
// restored when the copy holds her as the file did, as set back to an
// earlier save when it does not. Alice and Dmitri, whole in the file, are
// kept as the file holds them.
TEST_F(PrefsCopyTest, ACopyOneSaveOlderFillsInOnlyWhatTheFileLost) {
  const struct {
    const char* name;
    bool carolChanged;
  } cases[] = {{"Carol's progress saved since the copy", true}, {"Carol unchanged since the copy", false}};
  for (const auto& c : cases) {
    std::string older;
    {
      TPrefs p(true, Config(kInstall));
      p.DeleteUser(3);
      p.SetInt("levelId", 7, 0);
      if (c.carolChanged) p.SetString("LocInfoPass", "Carol's earlier progress", 2);
      p.SetInt("curuser", 2, -1, true);
      older = File();
    }
    const TPrefs::Slot carolBefore = Reread()[kInstall][3];
    for (size_t at = layout.spans[2]; at < layout.spans[3]; ++at) {
      const std::string what = std::string(c.name) + ", byte " + std::to_string(at);
      std::string bad = good;
      bad[at] ^= static_cast<char>(1 << (at % 8));
      dir.Write("user/prefs.dat", bad);
      dir.Write("user/prefs.dat.copy", older);
      TPrefs p(false, Config(kInstall));
      ASSERT_TRUE(p.LoadWasIncomplete()) << what;
      // Her slot comes from the copy where the bit cost her a value, and may
      // where it turned her check into a value she never had.
      const bool told = !p.RestoredNames().empty() || !p.OlderNames().empty();
      if (layout.CostsAValue(at)) {
        EXPECT_TRUE(told) << what;
      } else if (layout.KeyAt(at) != "prefs.check" || layout.InTag(at)) {
        EXPECT_FALSE(told) << what;
      }
      std::map<std::string, TPrefs::Section> expected = stored;
      std::vector<std::string> restored, setBack;
      if (told) {
        expected[kInstall][3] = carolBefore;
        (c.carolChanged ? setBack : restored).push_back("Carol");
      }
      EXPECT_TRUE(p.Sections() == expected) << what;
      EXPECT_EQ(p.RestoredNames(), restored) << what;
      EXPECT_EQ(p.OlderNames(), setBack) << what;
      EXPECT_TRUE(p.LostNames().empty()) << what;
    }
    dir.Write("user/prefs.dat", good);
  }
}

// A copy that is not this store's: another install's (another folder, its
// own players), or another store of the same install (other players, one
// of them named Carol too). A bit flipped in Carol's progress costs Carol
// alone, told as lost; nothing of the copy is taken, and its players are
// not written in.
TEST_F(PrefsCopyTest, AnotherStoresCopyIsNotUsed) {
  auto store = [&](const char* install, const std::vector<const char*>& names) {
    std::filesystem::remove(dir / "user/prefs.dat");
    std::filesystem::remove(dir / "user/prefs.dat.copy");
    TPrefs p(true, Config(install));
    for (size_t u = 0; u < names.size(); ++u) {
      p.SetString("name", names[u], static_cast<int>(u));
      p.SetString("LocInfoPass", "someone else's progress", static_cast<int>(u));
    }
    p.SetInt("curuser", 0, -1, true);
    return File();
  };
  const struct {
    const char* name;
    std::string copy;
  } cases[] = {{"another install's copy", store("/home/other/games/quill/", {"Xavier", "Yvonne"})},
               {"another store's copy of this install", store(kInstall, {"Xavier", "Carol"})}};
  std::map<std::string, TPrefs::Section> expected = stored;
  expected[kInstall][3].clear();
  size_t progress = layout.spans[2];
  while (layout.KeyAt(progress) != "LocInfoPass") ++progress;
  for (const auto& c : cases) {
    for (size_t at = progress + 4; layout.KeyAt(at) == "LocInfoPass"; ++at) {
      const std::string what = std::string(c.name) + ", byte " + std::to_string(at);
      std::string bad = good;
      bad[at] ^= static_cast<char>(1 << (at % 8));
      dir.Write("user/prefs.dat", bad);
      dir.Write("user/prefs.dat.copy", c.copy);
      TPrefs p(true, Config(kInstall));
      EXPECT_FALSE(p.RestoredFromCopy()) << what;
      EXPECT_TRUE(p.Sections() == expected) << what;
      EXPECT_EQ(p.LostNames(), std::vector<std::string>{"Carol"}) << what;
      EXPECT_TRUE(p.RestoredNames().empty() && p.OlderNames().empty()) << what;
    }
    // Saved, the file holds this store's players alone.
    {
      TPrefs p(true, Config(kInstall));
      ASSERT_TRUE(p.Save());
    }
    EXPECT_TRUE(Reread() == expected) << c.name;
  }
}

// Bob deleted since the copy was saved: the copy's Bob never comes back,
// and a bit flipped in any player's records names that player alone, by
// name, though everyone after Bob has moved up a place since the copy.
TEST_F(PrefsCopyTest, ACopyFromBeforeADeletionBringsNobodyBack) {
  {
    TPrefs p(true, Config(kInstall));
    p.DeleteUser(1);
    p.SetInt("curuser", 2, -1, true);
  }
  const std::string deleted = File();
  const std::map<std::string, TPrefs::Section> after = Reread();
  const PrefsLayout places(deleted, 3);
  ASSERT_TRUE(places.Found());
  const char* names[] = {"Alice", "Carol", "Dmitri"};
  for (size_t at = places.spans[0]; at < places.spans[3]; ++at) {
    const std::string what = "byte " + std::to_string(at);
    std::string bad = deleted;
    bad[at] ^= static_cast<char>(1 << (at % 8));
    dir.Write("user/prefs.dat", bad);
    dir.Write("user/prefs.dat.copy", good);
    TPrefs p(false, Config(kInstall));
    EXPECT_TRUE(p.Sections() == after) << what;
    const std::vector<std::string> player = {names[places.PlayerAt(at)]};
    if (places.KeyAt(at) == "prefs.check" && !places.InTag(at)) {
      EXPECT_TRUE(p.RestoredNames().empty() || p.RestoredNames() == player) << what;
    } else {
      EXPECT_EQ(p.RestoredNames(), places.CostsAValue(at) ? player : std::vector<std::string>{}) << what;
    }
    EXPECT_TRUE(p.OlderNames().empty() && p.LostNames().empty()) << what;
  }
}

// Without a copy (it could not be written, it is damaged too, or the file
// was saved before copies were kept), one flipped bit anywhere in the
// record naming the players' section keeps all four players whole, in a
// file saved with the players' checks and in one saved before them.
TEST_F(PrefsCopyTest, WithoutACopyEveryBitOfTheSectionRecordKeepsEveryPlayer) {
  std::map<std::string, TPrefs::Section> withoutIds = stored;
  for (TPrefs::Slot& slot : withoutIds[kInstall]) slot.erase("prefs.id");
  const struct {
    const char* name;
    std::string file;
    const std::map<std::string, TPrefs::Section>& players;
    bool checked;
  } cases[] = {{"saved with checks", good, stored, true},
               {"saved before checks", PrefsFileWithoutChecks(stored, kInstall, TStringCipher("abcdefghIJKL", "XYZ")), withoutIds, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(c.file.compare(40, 4, "IKEY"), 0) << c.name;
    ASSERT_EQ(c.file.compare(80, 4, "USER"), 0) << c.name;
    for (const char* copy : {"none", "damaged", "a folder"}) {
      std::filesystem::remove_all(dir / "user/prefs.dat.copy");
      if (copy == std::string("damaged")) dir.Write("user/prefs.dat.copy", c.file.substr(0, c.file.size() / 2));
      if (copy == std::string("a folder")) std::filesystem::create_directories(dir / "user/prefs.dat.copy/x");
      for (size_t at = 40; at < 80; ++at)
        for (int bit = 0; bit < 8; ++bit) {
          const std::string what = std::string(c.name) + ", copy " + copy + ", byte " + std::to_string(at) +
                                   " bit " + std::to_string(bit);
          std::string bad = c.file;
          bad[at] ^= static_cast<char>(1 << bit);
          dir.Write("user/prefs.dat", bad);
          TPrefs p(false, Config(kInstall));
          EXPECT_TRUE(p.LoadWasIncomplete()) << what;
          EXPECT_FALSE(p.RestoredFromCopy()) << what;
          EXPECT_TRUE(p.Sections() == c.players) << what;
          EXPECT_TRUE(p.LostNames().empty()) << what;
          // Only checks show the players whole.
          EXPECT_EQ(p.PlayersAccountedFor(), c.checked) << what;
        }
    }
  }
}

// Without a copy, a bit that costs a player a value, in their progress or
// any other, costs that player alone, told as lost by name; everything
// else is kept as saved.
TEST_F(PrefsCopyTest, WithoutACopyABitInAPlayersValuesLosesOnlyThatPlayer) {
  std::filesystem::remove(dir / "user/prefs.dat.copy");
  for (size_t at = layout.spans[0]; at < layout.spans[4]; ++at) {
    if (!layout.CostsAValue(at)) continue;
    const std::string what = "byte " + std::to_string(at);
    const int u = layout.PlayerAt(at);
    std::string bad = good;
    bad[at] ^= static_cast<char>(1 << (at % 8));
    dir.Write("user/prefs.dat", bad);
    TPrefs p(false, Config(kInstall));
    std::map<std::string, TPrefs::Section> expected = stored;
    expected[kInstall][static_cast<size_t>(u) + 1].clear();
    EXPECT_TRUE(p.Sections() == expected) << what;
    EXPECT_EQ(p.LostNames(), std::vector<std::string>{kNames[u]}) << what;
  }
}

// Damage that runs one slot's records into another's: a record's length
// (one flipped bit can do it) running over whole players' slots to where a
// record ends, so that its bytes decipher and encipher back to themselves;
// Dmitri's "USER" record overwritten, so that his records follow Carol's.
// Every player is read from the file as saved, with a copy beside it and
// without; only the shared values' slot, whose record the length was, comes
// from the copy.
TEST_F(PrefsCopyTest, DamageThatRunsRecordsTogetherCostsNoPlayer) {
  // The shared slot's first value record, and the end of one of Dmitri's
  // value records that its cipher blocks reach: the run's last block is
  // that record's.
  const size_t shared = *layout.starts.upper_bound(80);
  size_t end = 0;
  for (auto at = layout.starts.upper_bound(layout.spans[3] + 10); at != layout.starts.end() && !end; ++at)
    if ((*at - shared - 8) % 8 == 0) end = *at;
  ASSERT_NE(end, 0u);
  std::string runOver = good;
  for (int i = 0; i < 4; ++i) runOver[shared + 4 + i] = static_cast<char>((end - shared - 8) >> (8 * i));
  const std::string userGone = good.substr(0, layout.spans[3]) + std::string(10, '\xff') + good.substr(layout.spans[3] + 10);
  const struct {
    const char* name;
    const std::string& bytes;
  } cases[] = {{"a shared value's length running over three players", runOver},
               {"Dmitri's \"USER\" record overwritten", userGone}};
  for (const auto& c : cases) {
    ExpectRestored(c.bytes, {}, std::string(c.name) + ", with a copy");
    std::filesystem::remove(dir / "user/prefs.dat.copy");
    dir.Write("user/prefs.dat", c.bytes);
    TPrefs p(false, Config(kInstall));
    const TPrefs::Section& read = p.Sections().at(kInstall);
    for (size_t u = 1; u <= 4; ++u)
      EXPECT_TRUE(u < read.size() && read[u] == stored.at(kInstall)[u]) << c.name << ", player " << u;
    EXPECT_TRUE(p.LostNames().empty()) << c.name;
    dir.Write("user/prefs.dat.copy", good);
  }
}

}  // namespace
