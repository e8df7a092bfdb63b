#pragma once
// An advisory, exclusive lock between cooperating processes (and between
// separate holders in one process), kept while the object lives. The lock
// file is created when missing and left in place.

#include <string>

namespace posixfs {

class FileLock {
 public:
  // Waits up to `timeoutMs` for the lock; Held() tells whether it was had.
  FileLock(const std::string& lockPath, int timeoutMs);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // True when it was not had because another holder kept it all the while
  // (false when the lock file could not be opened at all).
  bool Busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace posixfs
