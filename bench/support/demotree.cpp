/*
 * Mirrors a directory tree as real directories holding a symbolic link to each file, recursing
 * into subdirectories.
 */
#include "bench/support/demotree.h"

namespace fs = std::filesystem;

void LinkTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory())
      LinkTree(entry.path(), target);
    else
      fs::create_symlink(entry.path(), target);
  }
}
