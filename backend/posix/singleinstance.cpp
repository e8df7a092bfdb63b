/*
 * Keeps one copy running per instance name. Acquire takes an exclusive non-blocking flock on
 * "<name>_MUTEX"; the holder then listens on a non-blocking Unix socket "<name>_WNDCLASS", while a
 * copy that finds the lock taken connects there once to ask for a raise. The owner drains that
 * socket with PollRaiseRequest, and the destructor closes it, unlinks its path and drops the lock.
 */
#include "backend/posix/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxNameLength = 64;
constexpr char kRaiseRequest[] = "raise\n";

// False when the path and its closing zero do not fit sun_path.
bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Best effort: when the first copy cannot be reached, nothing is reported.
void SendRaiseRequest(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ssize_t written = write(fd, kRaiseRequest, sizeof kRaiseRequest - 1);
    (void)written;
  }
  close(fd);
}

}  // namespace

TSingleInstance::~TSingleInstance() {
  if (mListenFd >= 0) {
    close(mListenFd);
    unlink(mSocketPath.c_str());
  }
  if (mLockFd >= 0) close(mLockFd);  // releases the lock
}

std::string TSingleInstance::InstanceName(const std::string& programPath) {
  std::string name;
  for (char c : programPath) {
    if (c == '/' || c == '\\' || c == ':') continue;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Example: a 100-character name keeps its last 47 characters, then "-" and 16 hex digits hashed
  // over all 100, which makes 64 in all.
  if (name.size() > kMaxNameLength) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the full name
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(hash));
    name = name.substr(name.size() - (kMaxNameLength - 17)) + "-" + suffix;
  }
  return name;
}

std::string TSingleInstance::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/qx-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  return folder;
}

TSingleInstance::Result TSingleInstance::Acquire(const std::string& folder, const std::string& name) {
  if (mLockFd >= 0 || name.empty()) return kFailed;
  std::string base = folder + "/" + name;
  int fd = open((base + "_MUTEX").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return kFailed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another holder; any other error is kFailed, with no raise request
    // sent.
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    if (!busy) return kFailed;
    SendRaiseRequest(base + "_WNDCLASS");
    return kAlreadyRunning;
  }
  mLockFd = fd;

  // The lock makes this the only owner of the socket name: an old socket left
  // by a crashed copy is removed.
  mSocketPath = base + "_WNDCLASS";
  sockaddr_un address;
  // Every failure from here still answers kFirst: the lock alone decides ownership, and only the
  // raise requests are lost.
  if (!FillAddress(mSocketPath, address)) return kFirst;
  unlink(mSocketPath.c_str());
  // Non-blocking, so accept4 in PollRaiseRequest returns at once when nobody waits.
  int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return kFirst;
  if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd, 8) != 0) {
    close(listenFd);
    return kFirst;
  }
  mListenFd = listenFd;
  return kFirst;
}

bool TSingleInstance::PollRaiseRequest() {
  if (mListenFd < 0) return false;
  bool raised = false;
  // Accepts every waiting connection, so several requests since the last poll give one true.
  for (;;) {
    int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    // Any connection counts; the text is read only to be polite to the sender.
    char buffer[16];
    ssize_t got = read(fd, buffer, sizeof buffer);
    (void)got;
    close(fd);
    raised = true;
  }
  return raised;
}
