#pragma once
// One running copy per program file: a lock file held for the life of the
// process, and a Unix socket on which a second copy asks the first to come to
// the front.

#include <string>

class TSingleInstance {
 public:
  enum Result { kFirst, kAlreadyRunning, kFailed };

  TSingleInstance() = default;
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;
  ~TSingleInstance();

  // The program's path, lower-cased, without "/" and ":"; long paths end in a
  // hash so that socket paths stay short.
  static std::string InstanceName(const std::string& programPath);
  // The folder for the lock files: $XDG_RUNTIME_DIR, else a private folder
  // under the system's temporary folder.
  static std::string DefaultFolder();

  // Takes "<name>_MUTEX" in folder. When another process holds it, sends that
  // process a raise request on "<name>_WNDCLASS" and answers kAlreadyRunning.
  Result Acquire(const std::string& folder, const std::string& name);
  // True once for every raise request that arrived; never blocks.
  bool PollRaiseRequest();

 private:
  int mLockFd = -1;
  int mListenFd = -1;
  std::string mSocketPath;
};
