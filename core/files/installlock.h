#pragma once
// One running copy per section of a players' file: a lock file beside it,
// named after the section's install key and held while the object lives.
// Copies that play one section share the lock, whatever their install
// folders; a section of another key has a lock of its own. The system lets
// go of the lock of a copy that was killed.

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
  TInstallLock(const std::string& filePath, const std::string& sectionKey);
  ~TInstallLock();
  TInstallLock(const TInstallLock&) = delete;
  TInstallLock& operator=(const TInstallLock&) = delete;

  State GetState() const { return state_; }
  const std::string& Path() const { return path_; }

  // "<file>.install-<16 hex digits>.lock": the key as the players' file
  // keeps it (lower-cased), hashed, so that any key gives a short, safe name.
  static std::string PathFor(const std::string& filePath, const std::string& sectionKey);

 private:
  std::string path_;
  std::unique_ptr<posixfs::FileLock> lock_;
  State state_ = State::kUnavailable;
};
