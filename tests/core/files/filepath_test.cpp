/*
 * Checks how framework paths resolve to disk files, pack entries and memory blocks, and how the
 * handles they open read, write, seek and delete. Each test runs in the FileSystemTest tree, so
 * assets/, user/ and common/ exist under the current folder and the file layer starts empty. Tests
 * that need packs or asset files write them first and only then call BuildFileIndex, so the index
 * sees them. Paths come as bare asset names, as names behind a root such as user: or common:, or
 * behind :: for the current folder.
 */
#include <gtest/gtest.h>

#include "core/files/packfile.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

using PathTest = FileSystemTest;

// Each row gives a path, whether it is opened for reading, and the expected target kind; disk rows
// also give the exact disk path. Bare names match files under assets/ whatever their case or slash
// direction, with or without the assets/ prefix. A prefix that only starts like assets (assetsx)
// finds nothing.
TEST_F(PathTest, TranslationTable) {
  dir.Write("assets/Levels/Level1.XML", "L1");
  dir.Write("user/Profile.dat", "P");
  dir.Write("common/shared.xml", "S");
  dir.Write("loose.txt", "cwd");
  WritePack("assets/data.qxp", {{"packed/Entry.txt", "E"}});
  static const char kMemory[] = "mem";
  // The block is registered under a mixed-case name, and later rows look it up in other cases and
  // with a backslash.
  RegisterMemoryFile("Mem/Block.bin", kMemory, 3);
  BuildFileIndex(Options());

  struct Case {
    const char* path;
    bool forRead;
    TFileTarget::Kind kind;
    std::string diskPath;  // for disk targets
  };
  // Names behind a root find existing files in any case, but a missing one is kNone for reading.
  // For writing it maps to the path as spelled (New/File.dat). Any .. component, with either
  // slash, is refused, while .. inside a name (a..b.dat) is kept. A :: path gives a path relative
  // to the current folder, and writing a new file through :: is refused.
  const Case cases[] = {
      {"levels/level1.xml", true, TFileTarget::kDisk, dir / "assets/Levels/Level1.XML"},
      {"Levels/Level1.XML", true, TFileTarget::kDisk, dir / "assets/Levels/Level1.XML"},
      {"LEVELS\\level1.xml", true, TFileTarget::kDisk, dir / "assets/Levels/Level1.XML"},
      {"assets/levels/level1.xml", true, TFileTarget::kDisk, dir / "assets/Levels/Level1.XML"},
      {"Assets\\Levels\\Level1.xml", true, TFileTarget::kDisk, dir / "assets/Levels/Level1.XML"},
      {"assetsx/levels/level1.xml", true, TFileTarget::kNone, ""},
      {"levels/missing.xml", true, TFileTarget::kNone, ""},
      {"user:profile.dat", true, TFileTarget::kDisk, dir / "user/Profile.dat"},
      {"USER:Profile.dat", true, TFileTarget::kDisk, dir / "user/Profile.dat"},
      {"user:new/file.dat", true, TFileTarget::kNone, ""},
      {"user:New/File.dat", false, TFileTarget::kDisk, dir / "user/New/File.dat"},
      {"user:../escape.dat", false, TFileTarget::kNone, ""},
      {"user:a/..\\..\\escape.dat", false, TFileTarget::kNone, ""},
      {"common:../x", false, TFileTarget::kNone, ""},
      {"desktop:..", false, TFileTarget::kNone, ""},
      {"user:a..b.dat", false, TFileTarget::kDisk, dir / "user/a..b.dat"},
      {"common:shared.xml", true, TFileTarget::kDisk, dir / "common/shared.xml"},
      {"::loose.txt", true, TFileTarget::kDisk, "loose.txt"},
      {"::missing.txt", false, TFileTarget::kNone, ""},
      {"packed/entry.txt", true, TFileTarget::kPack, ""},
      {"assets/Packed/Entry.TXT", true, TFileTarget::kPack, ""},
      {"mem/block.bin", true, TFileTarget::kMemory, ""},
      {"MEM\\BLOCK.BIN", true, TFileTarget::kMemory, ""},
  };
  for (const Case& c : cases) {
    TFileTarget t = TranslatePath(c.path, c.forRead);
    EXPECT_EQ(t.kind, c.kind) << c.path;
    // Pack and memory targets carry no disk path, so only their kind is compared.
    if (c.kind == TFileTarget::kDisk) {
      EXPECT_EQ(t.path, c.diskPath) << c.path;
    }
  }
}

TEST_F(PathTest, FileNamedLikeATargetIsOnlyAFile) {
  // A file whose name looks like a pack range or memory address reads as itself.
  dir.Write("&12345678,100", "plain");
  dir.Write("@0:0,99999", "plain too");
  EXPECT_EQ(ReadPath("::&12345678,100"), "plain");
  EXPECT_EQ(ReadPath("::@0:0,99999"), "plain too");
}

// The exclusion list hides the file from FileExists, yet opening it for writing still succeeds.
TEST_F(PathTest, ExcludedPathsAreAbsentForReadingOnly) {
  dir.Write("user/hidden.dat", "h");
  ParseExclusionList("user:hidden.dat");
  EXPECT_FALSE(FileExists("user:hidden.dat"));
  TFile* f = FileOpen("user:hidden.dat", kFileWriteBinary);
  ASSERT_NE(f, nullptr);
  FileClose(f);
}

// saves/deep does not exist before the open; writing creates both folders under user/, and a later
// read that spells the name in another case finds the same file.
TEST_F(PathTest, WritingCreatesFoldersBelowTheRoot) {
  TFile* f = FileOpen("user:saves/deep/game.dat", kFileWriteBinary);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileWrite(f, "abc", 3), 3);
  FileClose(f);
  EXPECT_EQ(dir.Read("user/saves/deep/game.dat"), "abc");
  EXPECT_EQ(ReadPath("user:Saves/Deep/Game.dat"), "abc");
}

TEST_F(PathTest, ReadOnlyUserFileDoesNotCountAsExisting) {
  // Root can write to a read-only file anyway, so the expectation only holds for other users.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
  dir.Write("user/ro.dat", "x");
  chmod((dir / "user/ro.dat").c_str(), 0444);
  // A user file that cannot be written is reported as not existing.
  EXPECT_FALSE(FileExists("user:ro.dat"));
}

TEST_F(PathTest, APlayersFileRemovedBehindTheLayerStopsExisting) {
  for (const char* path : {"user:saves/gone.dat", "common:gone.dat"}) {
    SCOPED_TRACE(path);
    TFile* f = FileOpen(path, kFileWriteBinary);
    ASSERT_NE(f, nullptr);
    FileClose(f);
    ASSERT_TRUE(FileExists(path));
    // The disk path for reading is the file to remove directly, bypassing the file layer.
    const std::string disk = TranslatePath(path, true).path;
    std::filesystem::remove(disk);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(ReadPath(path), "<absent>");
    // Written again, it exists again.
    f = FileOpen(path, kFileWriteBinary);
    ASSERT_NE(f, nullptr);
    FileWrite(f, "back", 4);
    FileClose(f);
    EXPECT_EQ(ReadPath(path), "back");
  }
}

// Opening a FIFO blocks until the other end is opened. Every path form must instead fail at once,
// for reading and for writing: the asset name, the assets-prefixed name, the user root and the
// current folder.
TEST_F(PathTest, NamedPipesAreRefusedNotWaitedFor) {
  ASSERT_EQ(mkfifo((dir / "assets/scene.xml").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "user/prefs.dat").c_str(), 0600), 0);
  BuildFileIndex(Options());
  for (const char* path : {"scene.xml", "assets/scene.xml", "user:prefs.dat", "::assets/scene.xml"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadPath(path), "<absent>");
    EXPECT_EQ(FileOpen(path, kFileWriteBinary), nullptr);
  }
}

// Deletion is refused for asset files, for paths that climb out of a root, for pack entries and
// for :: paths. A memory file can be deleted, and a user file is removed from disk by a name in
// any case.
TEST_F(PathTest, DeleteRules) {
  dir.Write("assets/x", "x");
  dir.Write("user/x", "x");
  dir.Write("x", "x");
  WritePack("assets/p.qxp", {{"packed.txt", "p"}});
  static const char kBlock[] = "abc";
  RegisterMemoryFile("memfile", kBlock, 3);
  BuildFileIndex(Options());

  EXPECT_FALSE(FileDelete("assets/x"));
  EXPECT_FALSE(FileDelete("user:../x"));
  EXPECT_FALSE(FileDelete("packed.txt"));
  EXPECT_FALSE(FileDelete("::x"));
  EXPECT_TRUE(FileExists("packed.txt"));
  EXPECT_TRUE(FileDelete("MemFile"));
  EXPECT_FALSE(FileExists("memfile"));
  // Deleting the memory file leaves the caller's block untouched.
  EXPECT_EQ(std::string(kBlock), "abc");
  ASSERT_TRUE(FileExists("user:x"));
  EXPECT_TRUE(FileDelete("user:X"));
  EXPECT_FALSE(FileExists("user:x"));
  EXPECT_FALSE(std::filesystem::exists(dir / "user/x"));
}

TEST_F(PathTest, GetcGetsAndSeek) {
  dir.Write("user/lines.txt", "abcdef\r\nxy");
  TFile* f = FileOpen("user:lines.txt", kFileReadBinary);
  ASSERT_NE(f, nullptr);
  char buf[5];
  // With a 5-byte buffer FileGets keeps at most 4 characters plus the terminator.
  ASSERT_NE(FileGets(f, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "abcd");
  // The second call ends at the line break and holds ef\r without the newline.
  ASSERT_NE(FileGets(f, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "ef\r");
  FileSeek(f, 0, kSeekStart);
  EXPECT_EQ(FileTell(f), 0);
  EXPECT_EQ(FileGetc(f), 'a');
  FileUnget(f);
  EXPECT_EQ(FileGetc(f), 'a');
  // Seeking -1 from the end lands on the last byte, y. The read after it returns -1 and sets the
  // end flag, and later reads keep returning -1.
  FileSeek(f, -1, kSeekEnd);
  EXPECT_EQ(FileGetc(f), 'y');
  EXPECT_EQ(FileGetc(f), -1);
  EXPECT_TRUE(FileEof(f));
  EXPECT_EQ(FileGetc(f), -1);
  EXPECT_EQ(FileNotOpen(f), 0);
  FileClose(f);

  // A default-constructed TFile has nothing behind it: Tell is -1, it counts as at the end, its
  // length is 0 and reads give nothing. The free functions also accept a null handle.
  TFile empty;
  EXPECT_EQ(empty.Tell(), -1);
  EXPECT_TRUE(empty.IsEof());
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.Read(buf, 1), 0);
  EXPECT_EQ(FileNotOpen(nullptr), 1);
  EXPECT_EQ(FileGetc(nullptr), -1);
}

TEST_F(PathTest, TextModeDropsCarriageReturns) {
  dir.Write("user/crlf.txt", "a\r\nb\r\n\r\r\rc");
  // Text mode drops every carriage return, not only those before a newline, so the three lone
  // returns vanish too; binary mode keeps every byte.
  EXPECT_EQ(ReadPath("user:crlf.txt", kFileReadText), "a\nb\nc");
  EXPECT_EQ(ReadPath("user:crlf.txt", kFileReadBinary), "a\r\nb\r\n\r\r\rc");
}

TEST_F(PathTest, CurrentFolderPathsAreReadableOrAbsent) {
  std::filesystem::create_directories(dir / "assets");
  dir.Write("assets/settings.xml", "<s/>");
  EXPECT_EQ(ReadPath("::assets/settings.xml"), "<s/>");
  // A file that does not exist in the current folder can neither be created through :: nor be
  // reported as existing.
  EXPECT_EQ(FileOpen("::assets/other.xml", kFileWriteBinary), nullptr);
  EXPECT_FALSE(FileExists("::assets/other.xml"));
}

}  // namespace
