/*
 * Begin copies a real folder's entries into a vector, and Next then hands them out one per call.
 * The listing ends when the vector runs out or Begin is called again.
 */
#include "core/files/folderiterator.h"

#include "backend/posix/posixfiles.h"

void TFolderIterator::Begin(const std::string* folder) {
  entries_.clear();
  next_ = 0;
  open_ = false;
  if (!folder) return;
  std::string path = *folder;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (!posixfs::IsFolder(path)) return;
  for (posixfs::FolderEntry& e : posixfs::ListFolder(path))
    entries_.push_back(Entry{std::move(e.name), e.isFolder});
  open_ = true;
}

bool TFolderIterator::Next(std::string& name, bool* isFolder) {
  while (open_ && next_ < entries_.size()) {
    const Entry& e = entries_[next_++];
    // With no flag pointer the caller could not tell folders apart, so only non-folders are
    // returned.
    if (!isFolder && e.isFolder) continue;
    name = e.name;
    if (isFolder) *isFolder = e.isFolder;
    return true;
  }
  open_ = false;
  return false;
}
