// Opening files for the file layer: only regular files open, and nothing
// else at a path (a named pipe above all) makes the caller wait.
#include "backend/posix/posixfiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/core/files/tempfolder.h"

namespace {

TEST(OpenRegularFile, OnlyRegularFilesOpenAndNothingBlocks) {
  TempFolder dir;
  dir.Write("plain.txt", "abc");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  std::filesystem::create_symlink(dir / "plain.txt", dir / "link.txt");
  std::filesystem::create_symlink(dir / "pipe", dir / "pipelink");
  struct Case {
    const char* name;
    const char* mode;
    bool opens;
    const char* why;
  } cases[] = {
      {"plain.txt", "rb", true, ""},
      {"plain.txt", "r+b", true, ""},
      {"plain.txt", "ab", true, ""},
      {"link.txt", "rb", true, ""},
      {"new.txt", "wb", true, ""},
      {"missing.txt", "rb", false, ""},
      {"pipe", "rb", false, "not a regular file"},
      {"pipe", "r+b", false, "not a regular file"},
      {"pipe", "wb", false, "not a regular file"},
      {"pipe", "ab", false, "not a regular file"},
      {"pipelink", "rb", false, "not a regular file"},
      {"folder", "rb", false, "not a regular file"},
      {"plain.txt", "rt", false, ""},  // not a mode the layer uses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode);
    std::string why = "unset";
    std::FILE* f = posixfs::OpenRegularFile(dir / c.name, c.mode, &why);
    EXPECT_EQ(f != nullptr, c.opens);
    EXPECT_EQ(why, c.why);
    if (f) std::fclose(f);
  }
  // The stream reads and writes as fopen's would.
  std::FILE* f = posixfs::OpenRegularFile(dir / "plain.txt", "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("def", f);
  std::fclose(f);
  f = posixfs::OpenRegularFile(dir / "plain.txt", "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
  std::fclose(f);
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(dir.Read("new.txt"), "");
}

}  // namespace
