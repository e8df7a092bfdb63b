#pragma once
// A temporary tree with assets/, user/ and common/ folders, the current folder
// set to its top and the file layer reset around each test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/file.h"
#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/packwriter.h"
#include "tests/core/files/tempfolder.h"

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFileSystemForTests();
    char buf[4096];
    oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "user");
    std::filesystem::create_directories(dir / "common");
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
  }
  void TearDown() override {
    ResetFileSystemForTests();
    if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot restore the current folder";
  }

  TFileIndexOptions Options() const {
    TFileIndexOptions o;
    o.assetsFolder = dir / "assets";
    return o;
  }

  void WritePack(const std::string& rel, const std::vector<TPackEntry>& entries) {
    std::string bytes, error;
    ASSERT_TRUE(BuildPack(entries, bytes, error)) << error;
    dir.Write(rel, bytes);
  }

  // The whole content of a framework path, read in `mode`; "<absent>" when it cannot open.
  static std::string ReadPath(const std::string& path, int mode = kFileReadBinary) {
    TFile* f = FileOpen(path, mode);
    if (!f) return "<absent>";
    std::string out;
    char buf[7];
    int32_t n;
    while ((n = FileRead(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    FileClose(f);
    return out;
  }

  TempFolder dir;

 private:
  std::string oldCwd_;
};
