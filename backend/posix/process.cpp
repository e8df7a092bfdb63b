/*
 * Answers the running process's questions about itself through plain POSIX calls: the executable's
 * path, the current folder, the environment and whether a process id is alive.
 */
#include "backend/posix/process.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace posixprocess {

std::string ProgramPath() {
  std::vector<char> buf(PATH_MAX + 1);
  // readlink writes no closing zero, so the string is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string CurrentFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!getcwd(buf.data(), buf.size())) return {};
  std::string folder(buf.data());
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool SetCurrentFolder(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

std::string GetEnv(const std::string& name, const std::string& fallback) {
  const char* v = getenv(name.c_str());
  return v ? std::string(v) : fallback;
}

void FailWritesPastFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

bool IsProcessRunning(int pid) {
  if (pid <= 0) return false;
  // Signal 0 only checks the target, and EPERM means it exists under another user; ids of zero and
  // below are refused because kill would address process groups.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace posixprocess
