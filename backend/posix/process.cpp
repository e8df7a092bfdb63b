#include "backend/posix/process.h"

#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace posixprocess {

std::string ProgramPath() {
  std::vector<char> buf(PATH_MAX + 1);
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

namespace {

// Above the largest block the start-up makes (a decoded 2048-square picture
// is 16 MiB), so that all of them come from the heap.
constexpr int kStartupMmapThreshold = 32 << 20;
// Free memory the heap keeps at its top instead of handing it back.
constexpr int kStartupTopPad = 32 << 20;
constexpr int kDefaultTopPad = 128 << 10;
constexpr int kLargeBlock = 1 << 20;

}  // namespace

void KeepFreedMemoryDuringStartup() {
  mallopt(M_MMAP_THRESHOLD, kStartupMmapThreshold);
  mallopt(M_TOP_PAD, kStartupTopPad);
}

// A fixed threshold also stops the allocator from raising it after the
// first large free, which would keep every later picture in the heap.
void SettleHeapAfterStartup() {
  mallopt(M_TOP_PAD, kDefaultTopPad);
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  malloc_trim(0);
}

}  // namespace posixprocess
