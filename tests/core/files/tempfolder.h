/*
 * Builds each folder name from the process id and a counter kept for each process, so folders made
 * in one run, or by runs side by side, don't collide. The constructor clears any leftover folder
 * with the same name before creating it, and the destructor removes the folder with the error_code
 * overload, so a failed removal never throws. Write creates parent folders, so nested relative
 * paths can be written directly.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("qxfiles_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& data) const {
    auto p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
  std::string Read(const std::string& rel) const { return ReadFile(path_ + "/" + rel); }

  static std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};
