#include "core/files/packfile.h"

#include <gtest/gtest.h>

#include "core/files/log.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

using PackTest = FileSystemTest;

TEST_F(PackTest, MatchesTheDocumentedBytes) {
  std::string bytes, error;
  ASSERT_TRUE(BuildPack({{"a.txt", "hi"}}, bytes, error));
  const unsigned char expected[] = {0x51, 0x58, 0x50, 0x4B, 0x01, 0x00, 0x00, 0x00, 0x05, 0x61, 0x2E, 0x74,
                                    0x78, 0x74, 0x16, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69};
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  std::vector<TPackListing> listing;
  ASSERT_TRUE(ListPack(bytes, listing, error));
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing[0].offset, 22u);
  EXPECT_FALSE(BuildPack({{std::string(256, 'n'), ""}}, bytes, error));
}

TEST_F(PackTest, PrecedenceOfPacksAndLooseFiles) {
  WritePack("assets/b.qxp", {{"same.txt", "from b"}, {"Levels/A.xml", "packed"}, {"dup", "1"}, {"DUP", "2"}});
  WritePack("assets/a.qxp", {{"same.txt", "from a"}, {"only_a.txt", "a"}});
  WritePack("assets/DATA.QXP", {{"upper.txt", "never"}});
  dir.Write("assets/levels/a.xml", "loose");
  BuildFileIndex(Options());
  EXPECT_EQ(ReadPath("same.txt"), "from b");
  EXPECT_EQ(ReadPath("only_a.txt"), "a");
  EXPECT_EQ(ReadPath("levels/a.xml"), "loose");
  EXPECT_EQ(ReadPath("dup"), "2");
  EXPECT_EQ(ReadPath("upper.txt"), "<absent>");
}

TEST_F(PackTest, TextModeAndEndFlag) {
  WritePack("assets/t.qxp", {{"crlf.txt", "a\r\nb\r\n"}});
  BuildFileIndex(Options());
  EXPECT_EQ(ReadPath("crlf.txt", kFileReadText), "a\nb\n");

  TFile* f = FileOpen("crlf.txt", kFileReadBinary);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetLength(), 6);
  char buf[6];
  EXPECT_EQ(FileRead(f, buf, 6), 6);
  EXPECT_FALSE(FileEof(f));  // the end shows only after a read that hits it
  EXPECT_EQ(FileRead(f, buf, 1), 0);
  EXPECT_TRUE(FileEof(f));
  FileSeek(f, 1, kSeekStart);
  EXPECT_FALSE(FileEof(f));
  EXPECT_EQ(FileGetc(f), '\r');
  FileSeek(f, 100, kSeekCurrent);  // past the end: clamped, end flag unchanged
  EXPECT_EQ(FileTell(f), 6);
  FileSeek(f, -100, kSeekCurrent);  // before the start: clamped to 0
  EXPECT_EQ(FileTell(f), 0);
  FileUnget(f);
  EXPECT_EQ(FileTell(f), 0);
  EXPECT_EQ(FileWrite(f, "x", 1), 0);
  FileClose(f);
}

TEST_F(PackTest, MemoryFiles) {
  static const char kBlock[] = {'x', '\r', 'y'};
  RegisterMemoryFile("mem.bin", kBlock, 3);
  TFile* f = FileOpen("MEM.BIN", kFileReadBinary);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(FileEof(f));
    EXPECT_EQ(FileGetc(f), static_cast<unsigned char>(kBlock[i]));
  }
  EXPECT_TRUE(FileEof(f));  // already at the end after the last byte
  FileSeek(f, -10, kSeekCurrent);
  EXPECT_EQ(FileTell(f), 0);
  FileUnget(f);
  EXPECT_EQ(FileTell(f), 0);
  FileClose(f);
  EXPECT_EQ(ReadPath("mem.bin", kFileReadText), "xy");
  EXPECT_EQ(FileOpen("mem.bin", kFileWriteBinary), nullptr);
  RegisterMemoryFile("Mem.Bin", nullptr, 0);
  EXPECT_FALSE(FileExists("mem.bin"));
}

// Damaged packs: every complete entry that lies inside the file is kept,
// the rest is logged and left out; nothing reads outside the file.
TEST_F(PackTest, DamagedPacksAreBoundsChecked) {
  std::string good, error;
  ASSERT_TRUE(BuildPack({{"one", "1111"}, {"two", "22"}}, good, error));
  struct Case {
    const char* name;
    std::string bytes;
    bool oneReadable, twoReadable;
  };
  std::string hugeCount = good;
  hugeCount[4] = '\xFF';
  hugeCount[5] = '\xFF';
  std::string outside = good;
  outside[8 + 1 + 3 + 4] = '\x7F';  // size of "one" far beyond the file
  std::string wrapping = good;
  for (int i = 0; i < 4; ++i) wrapping[8 + 1 + 3 + i] = '\xFF';  // offset 0xFFFFFFFF
  const Case cases[] = {
      {"empty", "", false, false},
      {"three bytes", "QXP", false, false},
      {"magic only", "QXPK", false, false},
      {"foreign magic", "ZXML" + good.substr(4), false, false},
      {"truncated directory", good.substr(0, 8 + 12 + 5), false, false},
      {"huge count", hugeCount, true, true},
      {"entry outside", outside, false, true},
      {"offset wraps", wrapping, false, true},
  };
  for (const Case& c : cases) {
    ResetFileSystemForTests();
    SetFileRoots(dir / "user", dir / "common", "");
    dir.Write("assets/p.qxp", c.bytes);
    BuildFileIndex(Options());
    std::string one = ReadPath("one"), two = ReadPath("two");
    EXPECT_EQ(one, c.oneReadable ? "1111" : "<absent>") << c.name;
    EXPECT_EQ(two, c.twoReadable ? "22" : "<absent>") << c.name;
  }
}

TEST_F(PackTest, ReopenedPackKeepsItsNumberAndChecksOldEntries) {
  WritePack("assets/p.qxp", {{"big", std::string(1000, 'b')}});
  OpenPackFile(GetPathMap(), dir / "assets/p.qxp");
  WritePack("assets/p.qxp", {{"small", "s"}});
  OpenPackFile(GetPathMap(), dir / "assets/p.qxp");
  EXPECT_EQ(GetPackList().size(), 1u);
  EXPECT_EQ(ReadPath("small"), "s");
  EXPECT_EQ(ReadPath("big"), "<absent>");  // its range no longer lies inside the pack
}

// A pack written byte by byte, so that names the pack tool refuses can be made.
std::string RawPack(const std::vector<TPackEntry>& entries) {
  auto u32 = [](std::string& s, size_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  size_t offset = 8;
  for (const TPackEntry& e : entries) offset += 9 + e.name.size();
  std::string out = "QXPK";
  u32(out, entries.size());
  for (const TPackEntry& e : entries) {
    out.push_back(static_cast<char>(e.name.size()));
    out += e.name;
    u32(out, offset);
    u32(out, e.data.size());
    offset += e.data.size();
  }
  for (const TPackEntry& e : entries) out += e.data;
  return out;
}

// Entry names that would hang the listing or shadow real files are refused;
// the pack's other entries still load and the player's files stay reachable.
TEST_F(PackTest, RefusesEmptyRootedAndParentNames) {
  const char* refused[] = {"",          "user:prefs.dat", "USER:Prefs.dat", "common:x.txt",
                           "desktop:d", "::etc/x",        "../x.txt",       "a/../b.txt",
                           "a\\..\\b", ".."};
  for (const char* name : refused) {
    ResetFileSystemForTests();
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    std::filesystem::remove(dir / "user/new.dat");
    dir.Write("user/prefs.dat", "real");
    dir.Write("assets/p.qxp", RawPack({{name, "packed"}, {"good.txt", "ok"}}));
    BuildFileIndex(Options());
    EXPECT_EQ(ReadPath("good.txt"), "ok") << name;
    EXPECT_NE(ReadPath(name), "packed") << name;
    EXPECT_EQ(ReadPath("user:prefs.dat"), "real") << name;
    // Writing a new player file reaches the disk.
    TFile* f = FileOpen("user:new.dat", kFileWriteBinary);
    ASSERT_NE(f, nullptr) << name;
    FileWrite(f, "n", 1);
    FileClose(f);
    EXPECT_EQ(dir.Read("user/new.dat"), "n") << name;
    // Listing every key ends; no key leads into the pack but good.txt.
    std::string current;
    int listed = 0;
    while (FindNextMappedFile("", current, true) && listed < 1000) {
      if (current != "good.txt") {
        EXPECT_NE(GetPathMap()[current].kind, TFileTarget::kPack) << current;
      }
      ++listed;
    }
    EXPECT_LT(listed, 1000) << name;
  }
}

// Even a rooted key forced into the map is not trusted over the real folder,
// and an empty key cannot stall a listing.
TEST_F(PackTest, RootedKeysResolveBeforeTheIndex) {
  static const char kBlock[] = "fake";
  dir.Write("user/prefs.dat", "real");
  GetPathMap()["user:prefs.dat"] = TFileTarget::Memory(kBlock, 4);
  GetPathMap()[""] = TFileTarget::Memory(kBlock, 4);
  GetPathMap()["a.txt"] = TFileTarget::Memory(kBlock, 4);
  EXPECT_EQ(ReadPath("user:prefs.dat"), "real");
  std::string current;
  ASSERT_TRUE(FindNextMappedFile("", current, true));
  EXPECT_EQ(current, "a.txt");
  ASSERT_TRUE(FindNextMappedFile("", current, true));
  EXPECT_EQ(current, "user:prefs.dat");
  EXPECT_FALSE(FindNextMappedFile("", current, true));
}

}  // namespace
