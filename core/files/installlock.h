#pragma once
// One running copy of an install per players' file: a lock file beside it,
// named after the install key and held while the object lives. Another
// install sharing the file has a lock of its own, and the system lets go of
// the lock of a copy that was killed.

#include <memory>
#include <string>

namespace posixfs {
class FileLock;
}

class TInstallLock {
 public:
  enum class State { kHeld, kBusy, kUnavailable };

  // Never waits: kBusy while another copy holds it; kUnavailable when the
  // lock file cannot be made or opened (no folder, a read-only one).
  TInstallLock(const std::string& filePath, const std::string& installKey);
  ~TInstallLock();
  TInstallLock(const TInstallLock&) = delete;
  TInstallLock& operator=(const TInstallLock&) = delete;

  State GetState() const { return state_; }
  const std::string& Path() const { return path_; }

  // "<file>.install-<16 hex digits>.lock": the key as the players' file
  // keeps it (lower-cased), hashed, so that any key gives a short, safe name.
  static std::string PathFor(const std::string& filePath, const std::string& installKey);

 private:
  std::string path_;
  std::unique_ptr<posixfs::FileLock> lock_;
  State state_ = State::kUnavailable;
};
