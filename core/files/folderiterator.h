#pragma once
// Lists a real folder, one entry at a time, in name order.

#include <string>
#include <vector>

class TFolderIterator {
 public:
  TFolderIterator() = default;
  explicit TFolderIterator(const std::string& folder) { Begin(&folder); }
  // Closes any listing; with a folder, begins a new one.
  void Begin(const std::string* folder);
  // The next entry other than "." and ".."; with no folder flag asked for,
  // folders are skipped. False when the listing has run out.
  bool Next(std::string& name, bool* isFolder = nullptr);

 private:
  struct Entry {
    std::string name;
    bool isFolder;
  };
  std::vector<Entry> entries_;
  size_t next_ = 0;
  bool open_ = false;
};
