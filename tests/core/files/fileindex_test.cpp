/*
 * Tests the file index built over the assets, user and common folders and packs. The cases cover
 * the name lists in final.txt and firstpeek.txt that hide assets, folder keys and case, listing
 * mapped keys, a built-in file, sorted folder iteration and where the data folders come from. Each
 * case resets the file system before building the index again.
 */
#include "core/files/fileindex.h"

#include <gtest/gtest.h>

#include "core/files/folderiterator.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

using IndexTest = FileSystemTest;

TEST_F(IndexTest, ExclusionListHidesAssetsButNotPackEntries) {
  dir.Write("assets/levels/level9.xml", "9");
  dir.Write("assets/levels/level8.xml", "8");
  // The listed name differs in case from the file, yet it still hides it.
  dir.Write("final.txt", "Levels/Level9.xml\n");
  BuildFileIndex(Options());
  EXPECT_FALSE(FileExists("levels/level9.xml"));
  EXPECT_TRUE(FileExists("levels/level8.xml"));

  ResetFileSystemForTests();
  WritePack("assets/p.qxp", {{"levels/level9.xml", "packed"}});
  BuildFileIndex(Options());
  // A pack entry with the hidden name stays readable.
  EXPECT_EQ(ReadPath("levels/level9.xml"), "packed");
}

TEST_F(IndexTest, ListFileRules) {
  struct Case {
    const char* name;
    std::string finalTxt, firstPeekTxt;
    bool firstPeek;
    bool aVisible, bVisible;
  };
  const Case cases[] = {
      {"reset token", "a.png -* b.png", "", false, true, false},
      {"tabs and CRs", "a.png\r\n\tB.PNG", "", false, false, false},
      {"too large", "a.png b.png" + std::string(100000, ' '), "", false, true, true},
      {"just below the limit", "a.png" + std::string(99990, ' '), "", false, false, true},
      {"empty", "", "", false, true, true},
      {"first peek", "a.png", "b.png", true, true, false},
  };
  // "-*" drops the names listed before it, and tabs and CRs separate names, which match in any
  // case. A list past the size limit is ignored whole, while one of 99,995 bytes is read. With
  // firstPeek the names come from firstpeek.txt and final.txt is not used.
  for (const Case& c : cases) {
    ResetFileSystemForTests();
    dir.Write("assets/a.png", "a");
    dir.Write("assets/b.png", "b");
    dir.Write("final.txt", c.finalTxt);
    dir.Write("firstpeek.txt", c.firstPeekTxt);
    TFileIndexOptions o = Options();
    o.firstPeek = c.firstPeek;
    BuildFileIndex(o);
    EXPECT_EQ(FileExists("a.png"), c.aVisible) << c.name;
    EXPECT_EQ(FileExists("b.png"), c.bVisible) << c.name;
  }
}

TEST_F(IndexTest, FolderKeysSvnAndCase) {
  dir.Write("assets/levels/a.xml", "a");
  dir.Write("assets/other/.svn/entries", "svn");
  dir.Write("assets/other/Keep.TXT", "keep");
  dir.Write("assets/dup/X.txt", "upper");
  dir.Write("assets/dup/x.txt", "lower");
  // A folder name in the list hides everything under it.
  dir.Write("final.txt", "levels");
  BuildFileIndex(Options());
  EXPECT_FALSE(FileExists("levels/a.xml"));
  EXPECT_FALSE(FileExists("other/.svn/entries"));
  // Keys are lower-case, but translation returns the name as spelt on disk.
  EXPECT_EQ(TranslatePath("other/keep.txt", true).path, dir / "assets/other/Keep.TXT");
  // "x.txt" sorts after "X.txt": the later name wins, every time.
  EXPECT_EQ(ReadPath("dup/x.txt"), "lower");
}

TEST_F(IndexTest, ListingMappedFiles) {
  dir.Write("user/a.dat", "a");
  dir.Write("user/strings_b.xml", "b");
  dir.Write("user/sub/b.dat", "b");
  dir.Write("common/c.dat", "c");
  dir.Write("assets/top.txt", "t");
  dir.Write("assets/levels/l.xml", "l");
  BuildFileIndex(Options());

  // FindNextMappedFile takes the last key it returned as the cursor and returns false after the
  // last match.
  auto list = [](const std::string& folder, bool recursive) {
    std::vector<std::string> keys;
    std::string current;
    while (FindNextMappedFile(folder, current, recursive)) keys.push_back(current);
    return keys;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(list("user:", false), (V{"user:a.dat", "user:strings_b.xml"}));
  // The root prefix matches in any case, and only a recursive listing reaches sub/.
  EXPECT_EQ(list("USER:", true), (V{"user:a.dat", "user:strings_b.xml", "user:sub/b.dat"}));
  EXPECT_EQ(list("levels", false), (V{"levels/l.xml"}));
  // An empty folder lists the top-level keys of every root, sorted, without levels/l.xml.
  EXPECT_EQ(list("", false), (V{"common:c.dat", "top.txt", "user:a.dat", "user:strings_b.xml"}));
  EXPECT_EQ(list("nothing/", true), V{});
}

TEST_F(IndexTest, ActiveXIndexesAssetsOnly) {
  dir.Write("user/x", "x");
  TFileIndexOptions o = Options();
  o.activeX = true;
  BuildFileIndex(o);
  std::string current;
  // With activeX only assets are indexed, so user: lists nothing.
  EXPECT_FALSE(FindNextMappedFile("user:", current, true));
  EXPECT_EQ(ReadPath("user:x"), "x");  // still reached by translation
}

TEST_F(IndexTest, BuiltinFileIsRegisteredUnlessPresent) {
  static const char kCursor[] = "builtin";
  TFileIndexOptions o = Options();
  o.builtinName = "cursor.png";
  o.builtinData = kCursor;
  o.builtinSize = 7;
  BuildFileIndex(o);
  EXPECT_EQ(ReadPath("cursor.png"), "builtin");
  ResetFileSystemForTests();
  dir.Write("cursor.png", "disk");
  // An entry already in the path map keeps the built-in data from being registered.
  GetPathMap()["cursor.png"] = TFileTarget::Disk(dir / "cursor.png");
  BuildFileIndex(o);
  EXPECT_EQ(ReadPath("cursor.png"), "disk");
}

TEST_F(IndexTest, FolderIteratorSortsAndSkipsFolders) {
  dir.Write("it/b", "");
  dir.Write("it/A", "");
  dir.Write("it/sub/c", "");
  TFolderIterator it(dir / "it/");
  std::string name;
  bool isFolder;
  std::vector<std::string> all;
  while (it.Next(name, &isFolder)) all.push_back(name + (isFolder ? "/" : ""));
  // Names come back sorted, and folders are flagged.
  EXPECT_EQ(all, (std::vector<std::string>{"A", "b", "sub/"}));
  EXPECT_FALSE(it.Next(name, &isFolder));
  std::string d = dir / "it";
  it.Begin(&d);
  all.clear();
  while (it.Next(name)) all.push_back(name);
  // Without the folder flag, Next skips folders; Begin restarts the listing, and the trailing
  // slash is optional.
  EXPECT_EQ(all, (std::vector<std::string>{"A", "b"}));
  std::string missing = dir / "none";
  it.Begin(&missing);
  EXPECT_FALSE(it.Next(name));
}

TEST(DataFolders, OverridesAndFallbacks) {
  TempFolder dir;
  const char* oldXdg = getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  unsetenv("QX_USER_FOLDER");
  unsetenv("QX_COMMON_FOLDER");
  EXPECT_EQ(GetUserDataFolder(false, "Product", "Maker"), dir / "Maker/Product");
  // An empty maker falls back to a fixed folder name, and "../" parts are dropped from both names.
  EXPECT_EQ(GetUserDataFolder(false, "Product", ""), dir / "Kestrune/Product");
  EXPECT_EQ(GetUserDataFolder(false, "../Product", "../x"), dir / "x/Product");
  // The common folder is a "common" subfolder, created when missing.
  EXPECT_EQ(GetUserDataFolder(true, "Product", "Maker"), dir / "Maker/Product/common");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Maker/Product/common"));
  // An explicit folder wins over the default and loses its trailing slash.
  EXPECT_EQ(GetUserDataFolder(false, "Product", "Maker", dir / "set/"), dir / "set");
  setenv("QX_USER_FOLDER", (dir / "env").c_str(), 1);
  setenv("QX_COMMON_FOLDER", (dir / "envc").c_str(), 1);
  // The environment variables override both folders.
  EXPECT_EQ(GetUserDataFolder(false, "Product", "Maker"), dir / "env");
  EXPECT_EQ(GetUserDataFolder(true, "Product", "Maker"), dir / "envc");
  unsetenv("QX_USER_FOLDER");
  unsetenv("QX_COMMON_FOLDER");
  EXPECT_EQ(GetDesktopFolder(dir.path()), dir.path());
  EXPECT_FALSE(GetProgramFolder().empty());
  // XDG_DATA_HOME is put back as it was, so later tests see the same environment.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
