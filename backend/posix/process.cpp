#include "backend/posix/process.h"

#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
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

// The window, the GL context and the first shader program fill about 14 MiB
// of heap on every start, whatever the game. The pages of the first 12 MiB
// are made ahead, on a helper thread, while the main thread is still
// loading the driver: on a virtual machine every first touch of a 4 KiB page
// costs about 10 us of the main thread's time. Where the system allows, they
// are huge pages. Beyond that the driver's shader compiler leaves most of
// its blocks untouched, and pages made for them would only be memory.
constexpr size_t kPretouch = 12u << 20;
constexpr uintptr_t kHugePage = 2u << 20;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The range being made, and the helper's state; the helper has its own copy
// of the range.
struct Pretouch {
  char* begin = nullptr;
  size_t length = 0;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
};
Pretouch gPretouch;

// Fresh heap pages are zero, as made pages are: the helper never changes
// what the main thread reads, whichever of them touches a page first.
void MakePages(char* begin, size_t length) {
  for (size_t done = 0; done < length && !gPretouch.stop.load(); done += kHugePage) {
    const size_t n = std::min<size_t>(kHugePage, length - done);
    if (madvise(begin + done, n, MADV_POPULATE_WRITE) != 0) break;  // older kernels: no harm done
  }
  gPretouch.running.store(false);
}

void PretouchStartupHeap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return;  // the sanitizer's allocator does not use the heap
#else
  if (gPretouch.running.load()) return;
  // Grow the heap by its new pad now, so the pages ahead exist to be made.
  char* const before = static_cast<char*>(sbrk(0));
  void* volatile grow = std::malloc(mallinfo2().keepcost + (1u << 20));
  std::free(grow);
  char* const after = static_cast<char*>(sbrk(0));
  if (before == reinterpret_cast<char*>(-1)) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  char* const begin = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(before) + page - 1) & ~(page - 1));
  if (after <= begin) return;
  const size_t length = std::min(kPretouch, static_cast<size_t>(after - begin));
  madvise(begin, length, MADV_HUGEPAGE);
  gPretouch.begin = begin;
  gPretouch.length = length;
  gPretouch.stop.store(false);
  gPretouch.running.store(true);
  try {
    std::thread(MakePages, begin, length).detach();
  } catch (const std::system_error&) {
    gPretouch.running.store(false);
  }
#endif
}

void EndPretouch() {
  if (!gPretouch.length) return;
  gPretouch.stop.store(true);
  // A trim while pages are still being made would have them made again.
  for (int i = 0; i < 1000 && gPretouch.running.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Later frees and allocations in this range are ordinary pages again.
  madvise(gPretouch.begin, gPretouch.length, MADV_NOHUGEPAGE);
  gPretouch.length = 0;
}

}  // namespace

void KeepFreedMemoryDuringStartup() {
  mallopt(M_MMAP_THRESHOLD, kStartupMmapThreshold);
  mallopt(M_TOP_PAD, kStartupTopPad);
  PretouchStartupHeap();
}

// A fixed threshold also stops the allocator from raising it after the
// first large free, which would keep every later picture in the heap.
void SettleHeapAfterStartup() {
  EndPretouch();
  mallopt(M_TOP_PAD, kDefaultTopPad);
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  malloc_trim(0);
}

}  // namespace posixprocess
