#include "core/files/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <iterator>
#include <random>
#include <set>

#include "zlib.h"

#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/prefs_fixture.h"

namespace {

TEST_F(PrefsTest, WritesTheDocumentedBytes) {
  TPrefs p(true, Config());
  p.SetString("name", "Bob", -1, true);
  const unsigned char expected[] = {
      0x49, 0x4B, 0x45, 0x59, 0x10, 0x00, 0x00, 0x00, 0x59, 0xC2, 0xB5, 0x6E, 0xDD, 0x6E, 0xC4, 0x61,
      0x41, 0x30, 0xB4, 0xF1, 0x70, 0x9C, 0x57, 0x47, 0x49, 0x4B, 0x45, 0x59, 0x10, 0x00, 0x00, 0x00,
      0x59, 0xC2, 0xB5, 0x6E, 0xDD, 0x6E, 0xC4, 0x61, 0x41, 0x30, 0xB4, 0xF1, 0x70, 0x9C, 0x57, 0x47,
      0x55, 0x53, 0x45, 0x52, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4B, 0x56, 0x50, 0x52, 0x10, 0x00,
      0x00, 0x00, 0x90, 0xED, 0x64, 0xD9, 0x68, 0x61, 0xAE, 0x4E, 0x75, 0xCB, 0xBB, 0x91, 0x63, 0x33,
      0x0E, 0x3F};
  // The first record's key says, after its NUL, that the file ends in its
  // check; each slot's values end in the check of its other values (the
  // CRC-32 of each key, its NUL, its value's length and the value, in
  // hexadecimal); then the whole-file check: "CSUM", 8, the bytes before it
  // and their CRC-32.
  TStringCipher c("abcdefghIJKL", "XYZ");
  const std::string records = PrefsRecord("IKEY", std::string("/opt/game/\0CSUM", 15), &c) +
                              std::string(reinterpret_cast<const char*>(expected) + 24, sizeof expected - 24) +
                              PrefsRecord("KVPR", std::string("\x0c\0prefs.check\0" "450fbf74\0", 23), &c);
  std::string check = "CSUM";
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(records.data()),
                                                   static_cast<uInt>(records.size())));
  for (uint32_t v : {8u, static_cast<uint32_t>(records.size()), crc})
    for (int i = 0; i < 4; ++i) check.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  EXPECT_EQ(File(), records + check);
  EXPECT_FALSE(std::filesystem::exists(dir / "user/prefs.dat.tmp"));
}

// A save killed before its rename leaves its temporary file; the next start
// removes those whose process is gone and leaves a running save's alone.
TEST_F(PrefsTest, TemporariesOfSavesThatDidNotFinishAreRemovedAtStart) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {"prefs.dat.tmp." + dead + ".3", false},
      {"prefs.dat.tmp." + std::to_string(getpid()) + ".1", false},  // this start has none in flight
      {"prefs.dat.tmp." + alive + ".1", true},
      {"prefs.dat.tmp.x.1", true},
      {"prefs.dat.tmp." + dead, true},
      {"other.dat.tmp." + dead + ".1", true},
      {"prefs.dat.bad", true},
  };
  for (const Case& c : cases) dir.Write("user/" + c.name, "half a save");
  {
    TPrefs reader(false, Config());  // a store that never saves leaves the folder alone
  }
  for (const Case& c : cases) EXPECT_TRUE(std::filesystem::exists(dir / ("user/" + c.name))) << c.name;
  TPrefs p(true, Config());
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir / ("user/" + c.name)), c.kept) << c.name;
}

TEST_F(PrefsTest, UsersRoundTrip) {
  {
    TPrefs p(true, Config());
    p.SetString("name", "Ann", 0);
    p.SetString("name", "Bob", 1);
    p.SetInt("level", 7, 1);
    const unsigned char blob[] = {0, 1, 2, 0xFF};
    p.SetData("blob", blob, 4, -1);
    EXPECT_TRUE(p.Save());
  }
  TPrefs q(true, Config());
  EXPECT_EQ(q.GetUserCount(), 2);
  EXPECT_EQ(Str(q.GetString("name", "?", 0)), "Ann");
  EXPECT_EQ(Str(q.GetString("name", "?", 1)), "Bob");
  EXPECT_EQ(q.GetInt("level", 0, 1), 7);
  EXPECT_EQ(q.GetInt("missing", -3, 1), -3);
  unsigned char back[4];
  EXPECT_EQ(q.GetData("blob", nullptr, 0), 4);
  EXPECT_EQ(q.GetData("blob", back, 4), 0);
  EXPECT_EQ(back[3], 0xFF);
  // Text is stored with its NUL.
  EXPECT_EQ(q.GetData("name", nullptr, 0, 0), 4);
  EXPECT_EQ(q.GetString("name", "", 0).Length(), 3);
  EXPECT_FALSE(q.LoadWasIncomplete());
}

TEST_F(PrefsTest, SlotRules) {
  TPrefs p(false, Config());
  p.SetString("k", "v", 5);
  EXPECT_EQ(p.GetUserCount(), 6);
  for (int u = 0; u < 5; ++u) EXPECT_EQ(p.GetData("k", nullptr, 0, u), -1);
  EXPECT_EQ(Str(p.GetString("k", "", 5)), "v");
  EXPECT_EQ(p.GetData("k", nullptr, 0, 40), -1);  // a user with no slot is not "copied"

  TPrefs q(false, Config("other"));
  q.SetString("g", "global");
  EXPECT_EQ(q.GetUserCount(), 0);
  for (int u = 0; u < 3; ++u) q.SetInt("id", u, u);
  q.DeleteUser(0);
  EXPECT_EQ(q.GetUserCount(), 2);
  EXPECT_EQ(q.GetInt("id", -1, 0), 1);
  q.DeleteUser(-1);  // the global slot is not a user
  q.DeleteUser(2);
  EXPECT_EQ(q.GetUserCount(), 2);
  EXPECT_EQ(Str(q.GetString("g", "")), "global");
  q.SetString("bad", "x", -2);
  EXPECT_EQ(q.GetData("bad", nullptr, 0, -2), -1);
  // A damaged index (the largest there is) neither overflows nor makes
  // billions of slots: reads give the default, writes are refused.
  q.SetString("far", "x", 2147483647);
  EXPECT_EQ(Str(q.GetString("far", "none", 2147483647)), "none");
  EXPECT_EQ(q.GetInt("far", -4, 2147483647), -4);
  EXPECT_EQ(q.GetUserCount(), 2);
}

TEST_F(PrefsTest, InstallKeysStaySeparate) {
  {
    TPrefs a(true, Config("First"));
    a.SetString("v", "one", -1, true);
  }
  {
    TPrefs b(true, Config("second"));
    EXPECT_EQ(Str(b.GetString("v", "none")), "none");
    b.SetString("v", "two", -1, true);
  }
  TPrefs a(true, Config("FIRST"));
  EXPECT_EQ(Str(a.GetString("v", "")), "one");
  a.SetString("w", "x", -1, true);
  TPrefs b(true, Config("second"));
  EXPECT_EQ(Str(b.GetString("v", "")), "two");
  // Each has saved in the file: neither starts there for the first time.
  EXPECT_FALSE(a.LoadFoundOnlyOtherInstalls());
  EXPECT_FALSE(b.LoadFoundOnlyOtherInstalls());
}

TEST_F(PrefsTest, AnInstallNewToASharedFileIsToldFromOneThatLostItsPlayers) {
  {
    TPrefs first(true, Config("first"));
    EXPECT_FALSE(first.LoadFoundOnlyOtherInstalls());  // no file yet
    first.SetString("v", "one", -1, true);
  }
  TPrefs newcomer(true, Config("second"));
  EXPECT_TRUE(newcomer.LoadFoundWholeFile());
  EXPECT_TRUE(newcomer.LoadFoundOnlyOtherInstalls());
}

TEST_F(PrefsTest, InstallFileRules) {
  {
    TPrefs a(true, Config("saved"));
    a.SetString("v", "saved value", -1, true);
  }
  dir.Write("assets/install.txt", "");
  BuildFileIndex(Options());
  TPrefs fromFile(true, Config("setting"));
  EXPECT_EQ(fromFile.GetInstallKey(), "saved");
  EXPECT_EQ(Str(fromFile.GetString("v", "")), "saved value");

  dir.Write("assets/install.txt", "Texted");
  TPrefs fromText(true, Config("setting"));
  EXPECT_EQ(fromText.GetInstallKey(), "texted");

  TPrefsConfig none = Config("");
  std::filesystem::remove(dir / "assets/install.txt");
  ResetFileSystemForTests();
  SetFileRoots(dir / "user", dir / "common", "");
  TPrefs unknown(false, none);
  EXPECT_EQ(unknown.GetInstallKey(), "unknown");
}

// Damaged files load what is whole in them, are kept as prefs.dat.bad and are never lost.
TEST_F(PrefsTest, DamagedFilesAreKeptAside) {
  TStringCipher c("abcdefghIJKL", "XYZ");
  const std::string ikey = PrefsRecord("IKEY", std::string("/opt/game/\0", 11), &c);
  const std::string user0 = PrefsRecord("USER", std::string("\0\0", 2), nullptr);
  const std::string kv = PrefsRecord("KVPR", std::string("\x02\0a\0v\0", 6), &c);
  const std::string good = ikey + ikey + user0 + kv;
  struct Case {
    const char* name;
    std::string bytes;
    bool loadsA;
  };
  const Case cases[] = {
      {"user first", user0 + kv, false},
      {"K before U", ikey + ikey + kv + user0 + kv, true},
      {"USER length 1", ikey + ikey + PrefsRecord("USER", "\0", nullptr) + kv, false},
      {"USER index too high", ikey + ikey + PrefsRecord("USER", "\x01\x04", nullptr) + kv, false},
      {"KVPR n zero", ikey + ikey + user0 + PrefsRecord("KVPR", std::string("\0\0a\0v\0", 6), &c), false},
      {"KVPR n too long", ikey + ikey + user0 + PrefsRecord("KVPR", std::string("\x40\0a\0v\0", 6), &c), false},
      {"truncated after good", good + kv.substr(0, 10), true},
      {"huge length", good + "KVPR\xFF\xFF\xFF\x7F", true},
      {"zero length", good + std::string("KVPR\0\0\0\0", 8), true},
      {"unknown tag", good + PrefsRecord("ZZZZ", "x", &c), true},
      {"undecipherable", good + PrefsRecord("KVPR", std::string(16, '\x55'), nullptr), true},
  };
  for (const Case& cs : cases) {
    std::filesystem::remove(dir / "user/prefs.dat.bad");
    std::filesystem::remove(dir / "user/prefs.dat.copy");  // the reader alone
    dir.Write("user/prefs.dat", cs.bytes);
    {
      TPrefs p(true, Config());
      EXPECT_TRUE(p.LoadWasIncomplete()) << cs.name;
      EXPECT_EQ(Str(p.GetString("a", "none")), cs.loadsA ? "v" : "none") << cs.name;
      EXPECT_EQ(File(), cs.bytes) << cs.name;  // not touched by loading
      p.SetString("new", "1", -1, true);
      EXPECT_EQ(dir.Read("user/prefs.dat.bad"), cs.bytes) << cs.name;
    }
    TPrefs again(true, Config());
    EXPECT_FALSE(again.LoadWasIncomplete()) << cs.name;
    EXPECT_EQ(Str(again.GetString("new", "")), "1") << cs.name;
  }
}

// The check covers the whole file: one flipped bit anywhere, in a record
// that still reads as whole (an enciphered install key, a value) as much as
// in framing, is found, and the file is kept aside as it was.
TEST_F(PrefsTest, AFlippedBitAnywhereIsFound) {
  {
    TPrefs p(true, Config());
    p.SetString("name", "Ann", 0);
    p.SetString("name", "Bob", 1);
    p.SetInt("curuser", 1, -1, true);
  }
  const std::string good = File();
  {
    TPrefs whole(false, Config());
    EXPECT_FALSE(whole.LoadWasIncomplete());
    EXPECT_EQ(whole.GetUserCount(), 2);
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] ^= static_cast<char>(1 << (at % 8));
    dir.Write("user/prefs.dat", bad);
    TPrefs p(false, Config());
    EXPECT_TRUE(p.LoadWasIncomplete()) << "byte " << at;
  }
}

// A file saved with the check and cut short, even right at a record's end,
// is found damaged; a file from before the check, which has none, loads.
TEST_F(PrefsTest, AFileCutAtARecordsEndIsFound) {
  {
    TPrefs p(true, Config());
    for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) p.SetString("name", name, p.GetUserCount());
    p.SetInt("curuser", 3, -1, true);
  }
  const std::string good = File();
  // Each record's end, the check's start last.
  std::vector<size_t> ends;
  for (size_t pos = 0; pos + 8 <= good.size() && good.compare(pos, 4, "CSUM") != 0;) {
    pos += 8 + (uint32_t(uint8_t(good[pos + 4])) | uint32_t(uint8_t(good[pos + 5])) << 8 |
                uint32_t(uint8_t(good[pos + 6])) << 16 | uint32_t(uint8_t(good[pos + 7])) << 24);
    ends.push_back(pos);
  }
  ASSERT_GT(ends.size(), 8u);
  for (size_t end : ends) {
    dir.Write("user/prefs.dat", good.substr(0, end));
    TPrefs cut(false, Config());
    EXPECT_TRUE(cut.LoadWasIncomplete()) << "cut at " << end << " of " << good.size();
  }
  // The same players as a file from before the check: no mark after the
  // first key, no check at the end.
  TStringCipher c("abcdefghIJKL", "XYZ");
  const std::string ikey = PrefsRecord("IKEY", std::string("/opt/game/\0", 11), &c);
  std::string older = ikey + ikey + PrefsRecord("USER", std::string("\0\0", 2), nullptr) +
                      PrefsRecord("KVPR", std::string("\x08\0curuser\0" "3\0", 12), &c);
  const char* names[] = {"Ann", "Bob", "Cid", "Dee"};
  for (int u = 0; u < 4; ++u)
    older += PrefsRecord("USER", std::string(1, char(u + 1)) + '\0', nullptr) +
             PrefsRecord("KVPR", std::string("\x05\0name\0", 7) + names[u] + '\0', &c);
  dir.Write("user/prefs.dat", older);
  TPrefs before(false, Config());
  EXPECT_FALSE(before.LoadWasIncomplete());
  EXPECT_EQ(before.GetUserCount(), 4);
  EXPECT_EQ(Str(before.GetString("name", "", 3)), "Dee");
  EXPECT_EQ(before.GetInt("curuser", -1), 3);
}

// Without a copy, one flipped bit in one player's records costs that player
// at most: the players before and after it are read whole, and the lost
// player is named where its name could be read.
TEST_F(PrefsTest, AFlippedBitCostsOnlyThePlayerItLiesIn) {
  {
    TPrefs p(true, Config());
    const char* names[] = {"Ann", "Bob", "Cid"};
    for (int u = 0; u < 3; ++u) {
      p.SetString("name", names[u], u);
      p.SetString("LocInfoPass", (std::string(names[u]) + "'s progress, long enough for a few blocks").c_str(), u);
      p.SetInt("levelId", u + 1, u);
    }
    p.SetInt("curuser", 2, -1, true);
  }
  const std::string good = File();
  std::filesystem::remove(dir / "user/prefs.dat.copy");  // the reader alone
  // Bob's records: from his "USER" (slot 2) to Cid's.
  const std::string bobUser = PrefsRecord("USER", std::string("\x02\0", 2), nullptr);
  const std::string cidUser = PrefsRecord("USER", std::string("\x03\0", 2), nullptr);
  const size_t from = good.find(bobUser), to = good.find(cidUser);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // His last record holds his name ("name" is his last key).
  size_t nameRecord = from;
  for (size_t pos = from; pos < to;) {
    nameRecord = pos;
    pos += 8 + (uint32_t(uint8_t(good[pos + 4])) | uint32_t(uint8_t(good[pos + 5])) << 8);
  }
  for (size_t at = from; at < to; ++at) {
    std::string bad = good;
    bad[at] ^= static_cast<char>(1 << (at % 8));
    dir.Write("user/prefs.dat", bad);
    TPrefs p(false, Config());
    EXPECT_TRUE(p.LoadWasIncomplete()) << "byte " << at;
    EXPECT_EQ(p.GetInt("curuser", -1), 2) << "byte " << at;
    EXPECT_EQ(Str(p.GetString("name", "", 0)), "Ann") << "byte " << at;
    EXPECT_EQ(p.GetInt("levelId", 0, 0), 1) << "byte " << at;
    EXPECT_EQ(Str(p.GetString("name", "", 2)), "Cid") << "byte " << at;
    EXPECT_EQ(Str(p.GetString("LocInfoPass", "", 2)), "Cid's progress, long enough for a few blocks") << "byte " << at;
    EXPECT_EQ(p.GetInt("levelId", 0, 2), 3) << "byte " << at;
    // Bob is whole (the bit changed a value without breaking its record)
    // or left out; never half there.
    const std::string bob = Str(p.GetString("name", "", 1));
    if (bob.empty()) {
      EXPECT_EQ(p.GetInt("levelId", 0, 1), 0) << "byte " << at;
      // Damage outside his name's record leaves the name to tell.
      if (at < nameRecord) {
        EXPECT_EQ(p.LostNames(), std::vector<std::string>{"Bob"}) << "byte " << at;
      }
    } else {
      EXPECT_TRUE(p.LostNames().empty()) << "byte " << at;
    }
  }
  // The first record only names the install that saved last: damage there
  // costs no player.
  for (size_t at = 0; at < 8 + size_t(uint8_t(good[4])); ++at) {
    std::string bad = good;
    bad[at] ^= static_cast<char>(1 << (at % 8));
    dir.Write("user/prefs.dat", bad);
    TPrefs p(false, Config());
    EXPECT_TRUE(p.LoadWasIncomplete()) << "byte " << at;
    EXPECT_EQ(p.GetUserCount(), 3) << "byte " << at;
    EXPECT_EQ(Str(p.GetString("name", "", 1)), "Bob") << "byte " << at;
    EXPECT_EQ(p.GetInt("levelId", 0, 2), 3) << "byte " << at;
  }
}

// A damaged file is set aside by renaming it, whatever its size: the kept
// copy is the very file (a link stays a link and is not followed).
TEST_F(PrefsTest, ADamagedFileIsRenamedAsideNotCopied) {
  dir.Write("user/prefs.dat", std::string(3 << 20, 'Q'));
  const auto inode = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto before = inode(dir / "user/prefs.dat");
  {
    TPrefs p(true, Config());
    EXPECT_TRUE(p.LoadWasIncomplete());
    EXPECT_TRUE(p.Save());
  }
  EXPECT_EQ(inode(dir / "user/prefs.dat.bad"), before);
  EXPECT_NE(inode(dir / "user/prefs.dat"), before);

  // A link out of the user folder is not read through; the link itself goes aside.
  dir.Write("elsewhere", "not the game's");
  std::filesystem::remove(dir / "user/prefs.dat");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "user/prefs.dat");
  TPrefs linked(true, Config());
  EXPECT_TRUE(linked.LoadWasIncomplete());
  EXPECT_TRUE(linked.Save());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "user/prefs.dat.bad.1"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "user/prefs.dat"));
  EXPECT_EQ(dir.Read("elsewhere"), "not the game's");
}

// Saves that fail are counted, so that the game can tell the player.
TEST_F(PrefsTest, FailedSavesAreCounted) {
  dir.Write("blocker", "a file where the user folder should be");
  SetFileRoots(dir / "blocker/user", dir / "common", dir / "desktop");
  TPrefs p(true, Config());
  EXPECT_EQ(p.FailedSaves(), 0);
  testing::internal::CaptureStderr();
  p.SetString("name", "Ann", 0, true);
  p.SetString("name", "Bea", 0, true);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.FailedSaves(), 2);
  TPrefs off(false, Config());
  EXPECT_FALSE(off.Save());
  EXPECT_EQ(off.FailedSaves(), 0);  // saving switched off is no failure
}

// Players past the file's last slot index cannot be stored: said, not silently dropped.
TEST_F(PrefsTest, PlayersPastTheLastSlotAreLoggedWhenSaved) {
  TPrefs p(true, Config());
  for (int u = 0; u <= static_cast<int>(TPrefs::kMaxUserIndex); u += 512) p.SetString("name", "x", u);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(p.Save());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("are not saved"), std::string::npos) << err;
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideNotOverwritten) {
  dir.Write("user/prefs.dat", "old content");
  std::filesystem::create_directories(dir / "user/prefs.dat.d");
  // A folder in the file's place cannot be read as a file either.
  std::filesystem::remove(dir / "user/prefs.dat");
  std::filesystem::rename(dir / "user/prefs.dat.d", dir / "user/prefs.dat");
  dir.Write("user/prefs.dat/keep", "x");
  TPrefs p(true, Config());
  EXPECT_TRUE(p.LoadWasIncomplete());
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(dir.Read("user/prefs.dat.bad/keep"), "x");
  TPrefs q(true, Config());
  EXPECT_FALSE(q.LoadWasIncomplete());
}

std::string OlderForm(const std::string& inner, const TStringCipher& c, uint32_t check, bool signedCheck) {
  std::vector<char> text(static_cast<size_t>(c.Encrypt(inner.data(), static_cast<int>(inner.size() + 1), nullptr, 0, true)));
  c.Encrypt(inner.data(), static_cast<int>(inner.size() + 1), text.data(), static_cast<int>(text.size()), true);
  TXmlNode root;
  root.CreateChild("data1")->SetAttribute("data", text.data());
  std::string value = signedCheck ? std::to_string(static_cast<int32_t>(check)) : std::to_string(check);
  root.CreateChild("data2")->SetAttribute("data", value.c_str());
  return Str(root.ToString());
}

TEST_F(PrefsTest, OlderXmlFormIsConvertedOrKeptAside) {
  TStringCipher c("abcdefghIJKL", "XYZ");
  const std::string inner =
      "<install qxinstallkey=\"/OPT/GAME/\"><slot name=\"global\"/><u name=\"Ann \xC3\xA9\"/></install>"
      "<install qxinstallkey=\"other\"><g x=\"1\"/></install>";
  for (bool signedCheck : {false, true}) {
    std::string file = OlderForm(inner, c, PrefsCheckValue(inner), signedCheck);
    ASSERT_EQ(file.substr(0, 2), "<>");
    dir.Write("user/prefs.dat", file);
    TPrefs p(true, Config());
    EXPECT_FALSE(p.LoadWasIncomplete());
    EXPECT_EQ(Str(p.GetString("name", "")), "global");
    EXPECT_EQ(Str(p.GetString("name", "", 0)), "Ann \xC3\xA9");
    EXPECT_NE(File().substr(0, 4), "<>");  // rewritten in the record form
    TPrefs again(true, Config("other"));
    EXPECT_EQ(again.GetInt("x", 0), 1);
  }
  const std::string bad = OlderForm(inner, c, PrefsCheckValue(inner) ^ 1, false);
  dir.Write("user/prefs.dat", bad);
  TPrefs p(true, Config());
  EXPECT_TRUE(p.LoadWasIncomplete());
  EXPECT_EQ(dir.Read("user/prefs.dat.bad"), bad);

  // Without a key the file is the inner XML itself.
  dir.Write("user/prefs.dat", "<><install qxinstallkey=\"k\"><s a=\"b\"/></install></>");
  TPrefsConfig plain = Config("k");
  plain.encryptionKey = "";
  TPrefs q(true, plain);
  EXPECT_EQ(Str(q.GetString("a", "")), "b");
}

// A save killed at any moment leaves the old or the new file, never less,
// and never a torn copy.
TEST_F(PrefsTest, SaveSurvivesBeingKilled) {
  {
    TPrefs p(true, Config());
    p.SetString("gen", "0", -1, true);
  }
  // The child rewrites a sizeable store and tells the parent, through a pipe,
  // just before it saves; round 1 runs to the end to time the save.
  int fds[2] = {-1, -1};
  auto runChild = [&](int round) {
    if (pipe(fds) != 0) return pid_t(-1);
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      TPrefs p(true, Config());
      std::string big(2000 + round * 13, 'x');
      for (int i = 0; i < 4; ++i) p.SetString(("pad" + std::to_string(i)).c_str(), big.c_str());
      p.SetInt("gen", round);
      if (write(fds[1], "s", 1) != 1) _exit(1);
      p.Save();
      _exit(0);
    }
    close(fds[1]);
    char c;
    if (read(fds[0], &c, 1) != 1) c = 0;
    close(fds[0]);
    return child;
  };
  int status = 0;
  pid_t first = runChild(1);
  ASSERT_GT(first, 0);
  auto start = std::chrono::steady_clock::now();
  waitpid(first, &status, 0);
  const int fullRunUs = 1 + static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - start).count());
  std::mt19937 rng(12345);
  int last = 1;
  for (int round = 2; round <= 201; ++round) {
    pid_t child = runChild(round);
    ASSERT_GT(child, 0);
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, fullRunUs * 3 / 2)(rng)));
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    TPrefs check(false, Config());
    ASSERT_FALSE(check.LoadWasIncomplete()) << "round " << round;
    // The copy, when the kill left one, is whole as well.
    if (std::filesystem::exists(dir / "user/prefs.dat.copy")) {
      TPrefsConfig copy = Config();
      copy.path = "user:prefs.dat.copy";
      ASSERT_FALSE(TPrefs(false, copy).LoadWasIncomplete()) << "round " << round;
    }
    int gen = check.GetInt("gen", -1);
    // Either the new content whole, or the last complete one whole.
    ASSERT_TRUE(gen == round || gen == last) << "round " << round << " gen " << gen;
    if (gen >= 1) {
      ASSERT_EQ(check.GetData("pad3", nullptr, 0), 2000 + gen * 13 + 1);
    }
    last = gen;
  }
}

// A typo that loses the key, then its repair: every player is still there.
// Without a key the store works in memory and never writes.
TEST_F(PrefsTest, MissingKeyThenRepairKeepsEveryPlayer) {
  {
    TPrefs p(true, Config());
    p.SetString("name", "Ann", 0);
    p.SetString("name", "Bob", 1, true);
  }
  const std::string saved = File();
  TPrefsConfig noKey = Config();
  noKey.encryptionKey = "";
  for (int start = 0; start < 2; ++start) {  // the typo survives a restart too
    TPrefs p(true, noKey);
    // Not read at all: a whole file is not taken for a damaged one.
    EXPECT_FALSE(p.LoadWasIncomplete());
    EXPECT_EQ(p.GetUserCount(), 0);
    p.SetString("name", "Cid", p.GetUserCount(), true);
    EXPECT_EQ(Str(p.GetString("name", "", p.GetUserCount() - 1)), "Cid");  // in memory
    EXPECT_FALSE(p.Save());
  }
  EXPECT_EQ(File(), saved);
  EXPECT_FALSE(std::filesystem::exists(dir / "user/prefs.dat.bad"));
  TPrefs repaired(true, Config());
  EXPECT_FALSE(repaired.LoadWasIncomplete());
  EXPECT_EQ(repaired.GetUserCount(), 2);
  EXPECT_EQ(Str(repaired.GetString("name", "", 0)), "Ann");
  EXPECT_EQ(Str(repaired.GetString("name", "", 1)), "Bob");
}

// A second damaged file never replaces the copy kept of the first.
TEST_F(PrefsTest, KeptCopiesAreNumberedNeverOverwritten) {
  const std::string damaged[] = {"first damage", std::string(), "third damage"};
  for (const std::string& bytes : damaged) {
    dir.Write("user/prefs.dat", bytes);
    TPrefs p(true, Config());
    EXPECT_TRUE(p.LoadWasIncomplete()) << "an empty file is no new install";
    EXPECT_TRUE(p.Save());
  }
  EXPECT_EQ(dir.Read("user/prefs.dat.bad"), damaged[0]);
  EXPECT_TRUE(std::filesystem::exists(dir / "user/prefs.dat.bad.1"));
  EXPECT_EQ(dir.Read("user/prefs.dat.bad.1"), damaged[1]);
  EXPECT_EQ(dir.Read("user/prefs.dat.bad.2"), damaged[2]);
  TPrefs q(true, Config());
  EXPECT_FALSE(q.LoadWasIncomplete());
}

// Two installs share one user folder and save in a loop: the file is never
// torn or empty, and neither loses the other's players.
TEST_F(PrefsTest, TwoProcessesSavingTogetherNeverTearTheFile) {
  constexpr int kRounds = 150;
  auto writer = [&](const char* installKey) {
    pid_t child = fork();
    if (child != 0) return child;
    TPrefs p(true, Config(installKey));
    std::string pad(3000, installKey[0]);
    for (int i = 0; i < kRounds; ++i) {
      p.SetString("pad", pad.c_str(), 0);
      p.SetInt("round", i, 0);
      if (!p.Save()) _exit(2);
    }
    _exit(0);
  };
  const pid_t a = writer("a"), b = writer("b");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Read all along while they write.
  int reads = 0, status = 0;
  bool aDone = false, bDone = false;
  while (!aDone || !bDone) {
    if (std::filesystem::exists(dir / "user/prefs.dat")) {
      TPrefs check(false, Config("a"));
      ASSERT_FALSE(check.LoadWasIncomplete()) << "read " << reads;
      ++reads;
    }
    if (!aDone && waitpid(a, &status, WNOHANG) == a) {
      aDone = true;
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    if (!bDone && waitpid(b, &status, WNOHANG) == b) {
      bDone = true;
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
  EXPECT_GT(reads, 0);
  for (const char* key : {"a", "b"}) {
    TPrefs end(false, Config(key));
    EXPECT_FALSE(end.LoadWasIncomplete());
    EXPECT_EQ(end.GetInt("round", -1, 0), kRounds - 1) << key;
  }
  // No temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir / "user"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// With the log unwritable, a failed save still reaches standard error.
TEST_F(PrefsTest, SaveFailuresReachStandardError) {
  dir.Write("blocker", "a file where the user folder should be");
  SetFileRoots(dir / "blocker/user", dir / "common", dir / "desktop");
  TPrefs p(true, Config());
  SetLogFolder(nullptr);  // lines to the log are dropped
  testing::internal::CaptureStderr();
  p.SetString("name", "Ann", 0);
  EXPECT_FALSE(p.Save());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Preferences"), std::string::npos) << err;
  EXPECT_EQ(Str(p.GetString("name", "", 0)), "Ann");  // play goes on
}

}  // namespace
