// The stored "LocInfoPass" record: its exact bytes, round trips through the
// real preferences store, and damaged records.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/prefs.h"
#include "game/data/gameprogress.h"
#include "game/data/progressstore.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/game/support/gamedatafixture.h"

namespace {

// A small progress with every list filled once, and its record written out by hand.
GameProgress_t SmallProgress() {
  // Every stored list gets one item, so any list the encoder skipped or misordered changes the
  // bytes of kSmallRecord.
  GameProgress_t p;
  p.carriedTools = {{"key", 1}};
  p.miniGameNames = {"mg"};
  p.spareNames = {"s"};
  // GetLocInfo hands back a record reached by name, and for a new name it creates one, which is
  // how both locations here come to exist.
  LocInfo_t& a = p.GetLocInfo("ab");
  a.state = 1;
  a.firstEntry = 0;
  a.tutorialMark = 2;
  a.accessibleCount = 3;
  a.removedPictures = {4};
  // The entry is written as index 5, instance count 2, then its found-instance list: count 2
  // followed by 0 and 1.
  a.listEntries = {{5, 2, {0, 1}}};
  a.usedTools = {{"key", 2}};
  a.toolInfo = {{"lamp", 1}};
  // An empty name still gets its own record, written as a zero length and then the fresh values,
  // so the encoder must not skip nameless records.
  p.GetLocInfo("");  // a new record with an empty name
  return p;
}

// Every integer in the record is 32-bit little-endian, each string is its length followed by its
// bytes with no terminator, and each list is its count followed by its items, after the tag 12.
// The second location shows a fresh record's values: state and freeItemsDone 0, firstEntry and
// listDone 1, both marks -1, waitingPortals 0 and accessibleCount 1. Counting along the labels,
// the tool count starts at offset 4, the first string length at 8, the location count at 42 and
// the first found-instance count at 104.
const unsigned char kSmallRecord[] = {
    12, 0, 0, 0,                                   // tag
    1, 0, 0, 0, 3, 0, 0, 0, 'k', 'e', 'y', 1, 0, 0, 0,  // carried tools: "key" state 1
    1, 0, 0, 0, 2, 0, 0, 0, 'm', 'g',              // mini-game names
    0, 0, 0, 0,                                    // shown comics
    1, 0, 0, 0, 1, 0, 0, 0, 's',                   // spare names
    2, 0, 0, 0,                                    // locations
    2, 0, 0, 0, 'a', 'b',                          // "ab"
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  // state, freeItemsDone, firstEntry, listDone
    2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3, 0, 0, 0,  // marks, portals, accessible
    1, 0, 0, 0, 4, 0, 0, 0,                        // removed pictures
    1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  // list entries
    1, 0, 0, 0, 3, 0, 0, 0, 'k', 'e', 'y', 2, 0, 0, 0,      // used tools
    1, 0, 0, 0, 4, 0, 0, 0, 'l', 'a', 'm', 'p', 1, 0, 0, 0,  // tool infos
    0, 0, 0, 0,                                    // "" (length 0)
    0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // a new record's values
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // four empty lists
};

// The length is passed explicitly so the many zero bytes stay inside the string; built from a C
// string it would stop at the first zero.
std::string SmallRecord() { return std::string(reinterpret_cast<const char*>(kSmallRecord), sizeof kSmallRecord); }

// Only the fields the record carries are compared, so unstored fields such as artName and
// hintCharge may differ without failing.
void ExpectSameStored(const GameProgress_t& a, const GameProgress_t& b) {
  ASSERT_EQ(a.carriedTools.size(), b.carriedTools.size());
  for (size_t i = 0; i < a.carriedTools.size(); ++i) {
    EXPECT_EQ(a.carriedTools[i].name, b.carriedTools[i].name);
    EXPECT_EQ(a.carriedTools[i].state, b.carriedTools[i].state);
  }
  EXPECT_EQ(a.miniGameNames, b.miniGameNames);
  EXPECT_EQ(a.shownComics, b.shownComics);
  EXPECT_EQ(a.spareNames, b.spareNames);
  // The size check must stop the test before the loop, because x advances alongside y and would
  // run past a shorter list.
  ASSERT_EQ(a.locations.size(), b.locations.size());
  auto x = a.locations.begin();
  for (auto y = b.locations.begin(); y != b.locations.end(); ++x, ++y) {
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(x->state, y->state);
    EXPECT_EQ(x->freeItemsDone, y->freeItemsDone);
    EXPECT_EQ(x->firstEntry, y->firstEntry);
    EXPECT_EQ(x->listDone, y->listDone);
    EXPECT_EQ(x->tutorialMark, y->tutorialMark);
    EXPECT_EQ(x->reminderMark, y->reminderMark);
    EXPECT_EQ(x->waitingPortals, y->waitingPortals);
    EXPECT_EQ(x->accessibleCount, y->accessibleCount);
    EXPECT_EQ(x->removedPictures, y->removedPictures);
    ASSERT_EQ(x->listEntries.size(), y->listEntries.size());
    for (size_t i = 0; i < x->listEntries.size(); ++i) {
      EXPECT_EQ(x->listEntries[i].entryIndex, y->listEntries[i].entryIndex);
      EXPECT_EQ(x->listEntries[i].instanceCount, y->listEntries[i].instanceCount);
      EXPECT_EQ(x->listEntries[i].foundInstances, y->listEntries[i].foundInstances);
    }
    ASSERT_EQ(x->usedTools.size(), y->usedTools.size());
    for (size_t i = 0; i < x->usedTools.size(); ++i) {
      EXPECT_EQ(x->usedTools[i].toolId, y->usedTools[i].toolId);
      EXPECT_EQ(x->usedTools[i].screenId, y->usedTools[i].screenId);
    }
    ASSERT_EQ(x->toolInfo.size(), y->toolInfo.size());
    for (size_t i = 0; i < x->toolInfo.size(); ++i) {
      EXPECT_EQ(x->toolInfo[i].toolId, y->toolInfo[i].toolId);
      EXPECT_EQ(x->toolInfo[i].flag, y->toolInfo[i].flag);
    }
  }
}

// Adapts a byte string to the pointer-and-length form DecodeLocInfoPass takes.
bool Decode(const std::string& bytes, GameProgress_t& p) {
  return DecodeLocInfoPass(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), p);
}

// A byte-for-byte comparison, so any change in field order, width or defaults fails here first.
TEST(LocInfoPass, WritesTheDocumentedBytes) { EXPECT_EQ(EncodeLocInfoPass(SmallProgress()), SmallRecord()); }

TEST(LocInfoPass, ReadsTheDocumentedBytes) {
  GameProgress_t read;
  ASSERT_TRUE(Decode(SmallRecord(), read));
  ExpectSameStored(read, SmallProgress());
  // The nameless location must decode as an empty name, not be dropped or merged.
  EXPECT_EQ(Str(read.locations.back().name), "");
}

// Decoding appends to lists already present: "first" stays ahead of the decoded "s", so a caller
// wanting a clean load must clear the lists first.
TEST(LocInfoPass, AppendsToListsAlreadyThere) {
  GameProgress_t read;
  read.spareNames = {"first"};
  ASSERT_TRUE(Decode(SmallRecord(), read));
  EXPECT_EQ(read.spareNames, (std::vector<TSharedString>{"first", "s"}));
}

// Every prefix from 0 to one byte short must fail, and the lists must stay empty, so a failed
// decode leaves no partly read items behind.
TEST(LocInfoPass, EveryTruncationIsRejectedWhole) {
  const std::string full = SmallRecord();
  for (size_t n = 0; n < full.size(); ++n) {
    GameProgress_t read;
    EXPECT_FALSE(Decode(full.substr(0, n), read)) << n;
    EXPECT_TRUE(read.carriedTools.empty() && read.miniGameNames.empty() && read.spareNames.empty() &&
                read.locations.empty())
        << n;
  }
}

TEST(LocInfoPass, DamagedRecordsAreRejected) {
  // Overwrites the record from offset at with the given bytes, one per position.
  auto patched = [](size_t at, std::initializer_list<unsigned char> bytes) {
    std::string s = SmallRecord();
    for (unsigned char b : bytes) s[at++] = static_cast<char>(b);
    return s;
  };
  // Read as little-endian counts: at 4, 0xFFFFFFFF is -1 and 0x7FFFFFFF is 2147483647 tools; at 8,
  // 0x00001000 is a 4096-byte string and 0xFFFFFFFE is -2; at 42, 0x00010000 is 65536 locations;
  // at 104, 0x40000000 found instances. Tag 11 stands in place of 12.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"foreign tag", patched(0, {11})},
      {"negative tool count", patched(4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge tool count", patched(4, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"string longer than the record", patched(8, {0x00, 0x10, 0x00, 0x00})},
      {"negative string length", patched(8, {0xFE, 0xFF, 0xFF, 0xFF})},
      {"huge location count", patched(42, {0x00, 0x00, 0x01, 0x00})},
      {"huge found-instance count", patched(104, {0x00, 0x00, 0x00, 0x40})},
  };
  for (const Case& c : cases) {
    GameProgress_t read;
    EXPECT_FALSE(Decode(c.bytes, read)) << c.name;
    EXPECT_TRUE(read.carriedTools.empty() && read.locations.empty()) << c.name;
  }
  GameProgress_t read;
  // A valid record followed by extra bytes still decodes, so the length given is an upper bound
  // rather than an exact size.
  EXPECT_TRUE(Decode(SmallRecord() + "tail", read));  // bytes past the end are ignored
}

class ProgressStore : public GameDataTest {
 protected:
  // Both keys go into the store's configuration; the test reuses this configuration for every
  // store it opens on the same file.
  TPrefsConfig Config() {
    TPrefsConfig c;
    c.encryptionKey = "abcdefghIJKL";
    c.installKey = "test";
    return c;
  }
};

TEST_F(ProgressStore, SaveThenLoadGivesBackEveryStoredField) {
  GameProgress_t saved = SmallProgress();
  saved.levelId = 7;
  saved.chapterId = 8;
  saved.firstRun = 0;
  saved.gameIntroDone = 1;
  saved.gameFinished = 1;
  saved.isFemale = 1;
  saved.isTimedGame = 0;
  saved.lastMinigame = "mg06";
  saved.needTestFinished = true;
  saved.sheetCount = 4;
  saved.lastDiaryLocation = "hall";
  saved.lastNotCompletedLocation = "attic";
  saved.itemMessOnEnterLoc = "msg";
  saved.lastNotPlayedVideo = "video";
  // Not stored: these come back empty.
  saved.artNames = {"art"};
  saved.levelSelect = true;
  saved.locations.front().artName = "art";
  saved.locations.front().hintCharge = 0.5f;
  {
    // The block ends this store before the second one opens, so the checks below see what reached
    // the file.
    TPrefs prefs(true, Config());
    // Another key in slot 0, checked at the end to show that saving progress leaves it in place.
    prefs.SetString("name", "p0", 0);
    SaveProgressTo(prefs, 0, saved);
  }
  TPrefs prefs(true, Config());  // read back from the file
  GameProgress_t loaded;
  // A stale value in an unstored field shows that loading clears it rather than keeping what was
  // there.
  loaded.artNames = {"stale"};
  LoadProgressFrom(prefs, 0, loaded);
  EXPECT_EQ(loaded.levelId, 7);
  EXPECT_EQ(loaded.chapterId, 8);
  EXPECT_EQ(loaded.firstRun, 0);
  EXPECT_EQ(loaded.gameIntroDone, 1);
  EXPECT_EQ(loaded.gameFinished, 1);
  EXPECT_EQ(loaded.isFemale, 1);
  EXPECT_EQ(loaded.isTimedGame, 0);
  EXPECT_EQ(Str(loaded.lastMinigame), "mg06");
  EXPECT_TRUE(loaded.needTestFinished);
  EXPECT_EQ(loaded.sheetCount, 4);
  EXPECT_EQ(Str(loaded.lastDiaryLocation), "hall");
  EXPECT_EQ(Str(loaded.lastNotCompletedLocation), "attic");
  EXPECT_EQ(Str(loaded.itemMessOnEnterLoc), "msg");
  EXPECT_EQ(Str(loaded.lastNotPlayedVideo), "video");
  ExpectSameStored(loaded, saved);
  EXPECT_TRUE(loaded.artNames.empty());
  EXPECT_FALSE(loaded.levelSelect);
  EXPECT_EQ(Str(loaded.locations.front().artName), "");
  EXPECT_EQ(loaded.locations.front().hintCharge, 0.0f);
  EXPECT_EQ(loaded.hintShowingTime, 30);  // from main.xml's Common, not stored

  // The stored value is exactly the record.
  std::vector<char> raw(sizeof kSmallRecord);
  // The buffer is exactly the record's size; the test expects GetData to return 0 and the bytes to
  // match kSmallRecord, since the extra fields set above live under their own keys.
  ASSERT_EQ(prefs.GetData("LocInfoPass", raw.data(), static_cast<int>(raw.size()), 0), 0);
  EXPECT_EQ(std::string(raw.data(), raw.size()), SmallRecord());
  // needTestFinished is kept as the integer 1 under its own key, not inside the record.
  EXPECT_EQ(prefs.GetInt("IsNeedTestFinished", -1, 0), 1);
  EXPECT_EQ(Str(prefs.GetString("name", "", 0)), "p0");  // other keys of the slot stay
}

TEST_F(ProgressStore, MissingKeysGiveTheDefaults) {
  TPrefs prefs(true, Config());
  prefs.SetString("name", "p0", 0);
  prefs.SetInt("IsNeedTestFinished", 2, 0);  // only 1 means true
  GameProgress_t loaded;
  // With no record stored, loading must still empty the lists rather than leave stale tools.
  loaded.carriedTools = {{"stale", 1}};
  LoadProgressFrom(prefs, 0, loaded);
  // The defaults when nothing is stored: levelId, chapterId and firstRun 1, isFemale and
  // isTimedGame 2.
  EXPECT_EQ(loaded.levelId, 1);
  EXPECT_EQ(loaded.chapterId, 1);
  EXPECT_EQ(loaded.firstRun, 1);
  EXPECT_EQ(loaded.isFemale, 2);
  EXPECT_EQ(loaded.isTimedGame, 2);
  EXPECT_FALSE(loaded.needTestFinished);
  EXPECT_TRUE(loaded.carriedTools.empty());
  EXPECT_TRUE(loaded.locations.empty());
}

TEST_F(ProgressStore, ForeignRecordLeavesTheListsEmpty) {
  TPrefs prefs(true, Config());
  std::string foreign = SmallRecord();
  // Tag 13 instead of 12, which makes the decoder refuse the whole record.
  foreign[0] = 13;
  prefs.SetData("LocInfoPass", foreign.data(), static_cast<int>(foreign.size()), 0);
  // levelId is read separately, so a refused record empties only the lists.
  prefs.SetInt("levelId", 5, 0);
  GameProgress_t loaded;
  LoadProgressFrom(prefs, 0, loaded);
  EXPECT_EQ(loaded.levelId, 5);
  EXPECT_TRUE(loaded.carriedTools.empty());
  EXPECT_TRUE(loaded.locations.empty());
}

TEST_F(ProgressStore, LargeProgressRoundTripsWhole) {
  GameProgress_t saved;
  for (int l = 0; l < 100; ++l) {
    LocInfo_t& info = saved.GetLocInfo(TSharedString::Printf("location_%03d", l));
    info.state = l % 3;
    // 100 locations with 40 entries each, which pushes the encoded record well past 24576 bytes.
    for (int e = 0; e < 40; ++e) info.listEntries.push_back({e, 2, {0, e}});
  }
  const std::string record = EncodeLocInfoPass(saved);
  // Makes sure the round trip below really carries a value larger than 24576 bytes.
  EXPECT_GT(record.size(), 24576u);
  {
    TPrefs prefs(true, Config());
    SaveProgressTo(prefs, 0, saved);
  }
  TPrefs prefs(true, Config());
  GameProgress_t loaded;
  LoadProgressFrom(prefs, 0, loaded);
  ExpectSameStored(loaded, saved);
}

}  // namespace
