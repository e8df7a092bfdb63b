/*
 * TTempFolder makes a unique folder under the system temp directory with mkdtemp and removes it
 * with everything inside when destroyed; Write creates any missing subfolders and returns the path
 * it wrote.
 */
#pragma once
// Shared pieces of the host tests: a temporary folder and the log's lines.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/core/files/logcapture.h"

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qxhost-XXXXXX").string();
    // If mkdtemp fails, mPath stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) mPath = pattern;
  }
  ~TTempFolder() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  const std::string& Path() const { return mPath; }
  std::string Write(const std::string& name, const std::string& data = "x") const {
    const std::filesystem::path p = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
    return p.string();
  }

 private:
  std::string mPath;
};
