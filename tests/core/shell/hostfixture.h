#pragma once
// Shared pieces of the host tests: a temporary folder and the log's lines.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files/log.h"

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qxhost-XXXXXX").string();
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

// Sends the log to a fresh file in the folder; Text() reads it back.
class TLogCapture {
 public:
  explicit TLogCapture(const TTempFolder& folder) : mFolder(folder.Path() + "/log") {
    SetLogFolder(mFolder.c_str());
  }
  ~TLogCapture() { SetLogFolder(nullptr); }
  std::string Text() const {
    std::ifstream in(GetLogPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Count(const std::string& needle) const {
    const std::string text = Text();
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  std::string mFolder;
};
