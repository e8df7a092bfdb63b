#include "backend/posix/process.h"

#include <limits.h>
#include <signal.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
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
// of heap on every start, whatever the game. The pages of the first 13 MiB
// are made ahead, on a helper thread, while the main thread is still
// loading the driver: on a virtual machine every first touch of a 4 KiB page
// costs about 10 us of the main thread's time. Where the system allows, they
// are huge pages. Beyond that (from about 13.3 MiB with the software driver)
// the shader compiler leaves most of its blocks untouched, and pages made
// for them would only be memory.
constexpr size_t kPretouch = 13u << 20;
constexpr uintptr_t kHugePage = 2u << 20;

// A sanitizer's allocator stands in for the system's and does not use the
// heap: nothing here applies to it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSystemHeap = false;
#else
constexpr bool kSystemHeap = true;
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Set between KeepFreedMemoryDuringStartup and SettleHeapAfterStartup.
std::atomic<bool> gStarting{false};

// The span of heap given huge pages (the pages made ahead, large blocks);
// ordinary pages again once the heap settles, so that the system does not
// later gather scattered pages there into huge ones.
std::mutex gAdvisedMutex;
char* gAdvisedBegin = nullptr;
char* gAdvisedEnd = nullptr;

uintptr_t HugeBoundaryAtOrAbove(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
}

// Huge pages for the whole 2 MiB stretches of [begin, end) in the heap.
bool AdviseHugePages(uintptr_t begin, uintptr_t end) {
  begin = HugeBoundaryAtOrAbove(reinterpret_cast<void*>(begin));
  end &= ~(kHugePage - 1);
  if (end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) return false;
  const std::lock_guard<std::mutex> lock(gAdvisedMutex);
  if (!gAdvisedBegin || reinterpret_cast<char*>(begin) < gAdvisedBegin) gAdvisedBegin = reinterpret_cast<char*>(begin);
  if (reinterpret_cast<char*>(end) > gAdvisedEnd) gAdvisedEnd = reinterpret_cast<char*>(end);
  return true;
}

void EndHugePages() {
  const std::lock_guard<std::mutex> lock(gAdvisedMutex);
  if (gAdvisedBegin) madvise(gAdvisedBegin, static_cast<size_t>(gAdvisedEnd - gAdvisedBegin), MADV_NOHUGEPAGE);
  gAdvisedBegin = gAdvisedEnd = nullptr;
}

// The helper's state; it has its own copy of the range it makes.
struct Pretouch {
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
  if (!kSystemHeap || gPretouch.running.load()) return;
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
  const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
  AdviseHugePages(start, start + length);
  gPretouch.stop.store(false);
  gPretouch.running.store(true);
  try {
    std::thread(MakePages, begin, length).detach();
  } catch (const std::system_error&) {
    gPretouch.running.store(false);
  }
}

// A trim while pages are still being made would have them made again.
void EndPretouch() {
  gPretouch.stop.store(true);
  for (int i = 0; i < 1000 && gPretouch.running.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void FailWritesPastFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

void KeepFreedMemoryDuringStartup() {
  mallopt(M_MMAP_THRESHOLD, kStartupMmapThreshold);
  mallopt(M_TOP_PAD, kStartupTopPad);
  PretouchStartupHeap();
  gStarting.store(kSystemHeap);
}

// A fixed threshold also stops the allocator from raising it after the
// first large free, which would keep every later picture in the heap.
void SettleHeapAfterStartup() {
  gStarting.store(false);
  EndPretouch();
  EndHugePages();
  mallopt(M_TOP_PAD, kDefaultTopPad);
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  malloc_trim(0);
}

void* AllocateStartupPixels(size_t bytes) {
  if (!gStarting.load() || bytes < kHugePage) return nullptr;
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  // A block too large for the heap has a mapping of its own, left as it is.
  if (begin + bytes <= reinterpret_cast<uintptr_t>(sbrk(0))) AdviseHugePages(begin, begin + bytes);
  return block;
}

HugePagesForNextBlock::HugePagesForNextBlock(size_t bytes) {
  if (!gStarting.load() || bytes < kHugePage) return;
  char* const end = static_cast<char*>(sbrk(0));
  char* const top = end - mallinfo2().keepcost;  // the free top the next large block is carved from
  const uintptr_t boundary = HugeBoundaryAtOrAbove(top);
  const uintptr_t stop = std::min<uintptr_t>(boundary + bytes + kHugePage - 1, reinterpret_cast<uintptr_t>(end)) & ~(kHugePage - 1);
  if (stop <= boundary || !AdviseHugePages(boundary, stop)) return;
  begin_ = reinterpret_cast<char*>(boundary);
  length_ = stop - boundary;
  // A filler up to the boundary puts the next block's start there, so that
  // all of its whole 2 MiB stretches are huge pages; freed, it is ordinary
  // free memory again, its pages untouched. Each heap chunk starts with a
  // 16-byte header: the filler's, and the next block's just before the boundary.
  constexpr uintptr_t kChunkOverhead = 32;
  if (boundary - reinterpret_cast<uintptr_t>(top) > kChunkOverhead)
    filler_ = std::malloc(boundary - reinterpret_cast<uintptr_t>(top) - kChunkOverhead);
}

// Pages the block did not take stay ordinary pages for whatever comes next.
HugePagesForNextBlock::~HugePagesForNextBlock() {
  if (length_) madvise(begin_, length_, MADV_NOHUGEPAGE);
  std::free(filler_);
}

bool IsProcessRunning(int pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace posixprocess
