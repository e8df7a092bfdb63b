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

 private:
  int fd_ = -1;
};

}  // namespace posixfs
