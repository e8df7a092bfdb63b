/*
 * Builds the lock file's path from the players' file path and a hash of the lower-cased section
 * key. It tries that lock once, on construction, and records whether it was held, busy or
 * unavailable.
 */
#include "core/files/installlock.h"

#include <cstdint>
#include <cstdio>

#include "backend/posix/filelock.h"
#include "core/files/prefsrecords.h"

TInstallLock::TInstallLock(const std::string& filePath, const std::string& sectionKey)
    : path_(PathFor(filePath, sectionKey)), lock_(std::make_unique<posixfs::FileLock>(path_, 0)) {
  state_ = lock_->Held() ? State::kHeld : lock_->Busy() ? State::kBusy : State::kUnavailable;
}

TInstallLock::~TInstallLock() = default;

std::string TInstallLock::PathFor(const std::string& filePath, const std::string& sectionKey) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  // Hashing the lowered key makes "Main" and "main" share one lock, and gives a fixed-length name
  // whatever bytes the key holds.
  for (unsigned char c : PrefsLowerKey(sectionKey)) hash = (hash ^ c) * 1099511628211ull;
  char name[40];
  // The name is appended straight to filePath, so "prefs.dat" gives
  // "prefs.dat.install-<hash>.lock" beside it.
  std::snprintf(name, sizeof name, ".install-%016llx.lock", static_cast<unsigned long long>(hash));
  return filePath + name;
}
