// The heap policy around start-up: freed blocks stay for the next block
// while the program starts, and go back to the system once it has settled.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "backend/posix/process.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kBlock = 4u << 20;  // a decoded 1024-square picture

void* Touched(size_t size) {
  void* block = std::malloc(size);
  if (block) std::memset(block, 0x5A, size);
  return block;
}

TEST(StartupHeap, FreedBlocksStayForReuseUntilTheHeapSettles) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
#else
  posixprocess::KeepFreedMemoryDuringStartup();
  const size_t mappedBefore = mallinfo2().hblkhd;
  void* picture = Touched(kBlock);
  ASSERT_NE(picture, nullptr);
  // A large block comes from the heap, not a mapping of its own...
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
  std::free(picture);
  // ...and stays there, free, for the next one.
  EXPECT_GE(mallinfo2().fordblks, kBlock);

  posixprocess::SettleHeapAfterStartup();
  // The heap handed its free top back.
  EXPECT_LT(mallinfo2().keepcost, size_t(1) << 20);
  // Large blocks now have mappings of their own, returned on free.
  const size_t mappedSettled = mallinfo2().hblkhd;
  picture = Touched(kBlock);
  ASSERT_NE(picture, nullptr);
  EXPECT_GE(mallinfo2().hblkhd, mappedSettled + kBlock);
  std::free(picture);
  EXPECT_EQ(mallinfo2().hblkhd, mappedSettled);
#endif
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Resident pages of [begin, begin + length), a page-aligned range.
size_t ResidentPages(char* begin, size_t length) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(length / page);
  if (mincore(begin, length, in.data()) != 0) return 0;
  size_t resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return resident;
}

char* PageAtOrAbove(const void* p) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1));
}

// Waits (up to 10 s) until every page of the page-aligned range is resident.
bool BecomesResident(char* begin, size_t length) {
  const size_t pages = length / static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ResidentPages(begin, length) < pages && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return ResidentPages(begin, length) == pages;
}

// Fills a block with `value` and reads every byte back.
bool KeepsWhatIsWritten(unsigned char* block, size_t size, unsigned char value) {
  std::memset(block, value, size);
  bool intact = true;
  for (size_t i = 0; i < size; ++i) intact &= block[i] == value;
  return intact;
}
#endif

// While the program starts, a helper makes the pages ahead of the heap's
// used part, without changing a byte the program has written meanwhile.
TEST(StartupHeap, PagesAheadAreMadeWithoutTouchingWhatIsWritten) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
#else
  void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool canMake = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
  munmap(probe, 4096);
  if (!canMake) GTEST_SKIP() << "this kernel cannot make pages ahead";

  char* const ahead = PageAtOrAbove(sbrk(0));
  posixprocess::KeepFreedMemoryDuringStartup();
  // Blocks written at once, while the helper may be at work on their pages.
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < 64; ++i) {
    auto* block = static_cast<unsigned char*>(std::malloc(64 << 10));
    ASSERT_NE(block, nullptr);
    std::memset(block, i + 1, 64 << 10);
    blocks.push_back(block);
  }
  const size_t length = 8u << 20;  // well inside what is made
  ASSERT_GE(static_cast<char*>(sbrk(0)), ahead + length) << "the heap did not grow by its start-up pad";
  EXPECT_TRUE(BecomesResident(ahead, length));
  for (int i = 0; i < 64; ++i) {
    const unsigned char* block = blocks[i];
    bool intact = true;
    for (size_t b = 0; b < (64u << 10); ++b) intact &= block[b] == static_cast<unsigned char>(i + 1);
    EXPECT_TRUE(intact) << "block " << i;
    std::free(blocks[i]);
  }
  posixprocess::SettleHeapAfterStartup();
#endif
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr uintptr_t kHuge = 2u << 20;

// True when the system makes a huge page on the first touch of a stretch
// that asks for one (transparent huge pages on, and a huge page to be had).
bool SystemGivesHugePages() {
  const size_t length = 2 * kHuge;
  void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  char* const stretch = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(map) + kHuge - 1) & ~(kHuge - 1));
  bool huge = madvise(stretch, kHuge, MADV_HUGEPAGE) == 0;
  if (huge) {
    *static_cast<volatile char*>(stretch) = 1;
    huge = ResidentPages(stretch, kHuge) == kHuge / static_cast<size_t>(sysconf(_SC_PAGESIZE));
  }
  munmap(map, length);
  return huge;
}

// Starts the start-up heap policy and waits for its helper to make its
// pages; then moves the heap's free top well past them, so that what is
// resident there is made by the touch under test. A huge page asked for
// while the helper still makes pages may come as small ones.
void* StartPastThePagesMadeAhead() {
  char* const ahead = PageAtOrAbove(sbrk(0));
  posixprocess::KeepFreedMemoryDuringStartup();
  BecomesResident(ahead, 12u << 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return std::malloc(24u << 20);
}

// Touching one byte of a huge page makes all of the 2 MiB stretch it lies in.
bool OnHugePage(unsigned char* byte) {
  *static_cast<volatile unsigned char*>(byte) = 1;
  char* const stretch = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(byte) & ~(kHuge - 1));
  return ResidentPages(stretch, kHuge) == kHuge / static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

#endif

// While the program starts, large pixel blocks lie on 2 MiB boundaries, made
// of huge pages; small ones, and every one before or after, are the
// caller's to allocate as usual.
TEST(StartupHeap, LargePixelBlocksAreHugePagesOnlyWhileStarting) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
#else
  EXPECT_EQ(posixprocess::AllocateStartupPixels(kBlock), nullptr) << "before the start";
  void* const skip = StartPastThePagesMadeAhead();
  EXPECT_EQ(posixprocess::AllocateStartupPixels(1u << 20), nullptr) << "a small block";
  auto* const block = static_cast<unsigned char*>(posixprocess::AllocateStartupPixels(kBlock + 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHuge, 0u);
  if (SystemGivesHugePages()) {
    EXPECT_TRUE(OnHugePage(block));
    EXPECT_TRUE(OnHugePage(block + kHuge));
  }
  // Every byte is the caller's, the part past the last whole stretch too.
  EXPECT_TRUE(KeepsWhatIsWritten(block, kBlock + 4096, 0xA5));
  std::free(block);
  std::free(skip);
  posixprocess::SettleHeapAfterStartup();
  EXPECT_EQ(posixprocess::AllocateStartupPixels(kBlock), nullptr) << "once settled";
#endif
}

// A block another library carves from the heap's top while the guard lives
// (a driver's picture storage, cleared as it is made) starts on a 2 MiB
// boundary, on huge pages.
TEST(StartupHeap, NextBlockFromTheTopIsHugePagesWhileTheGuardLives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
#else
  void* const skip = StartPastThePagesMadeAhead();
  const bool huge = SystemGivesHugePages();
  unsigned char* storage = nullptr;
  {
    const posixprocess::HugePagesForNextBlock guard(kBlock);
    storage = static_cast<unsigned char*>(std::malloc(kBlock));
    ASSERT_NE(storage, nullptr);
    // The filler before it leaves no more than a chunk's header.
    EXPECT_LT(reinterpret_cast<uintptr_t>(storage) % kHuge, 64u);
    if (huge) {
      EXPECT_TRUE(OnHugePage(storage));
      EXPECT_TRUE(OnHugePage(storage + kHuge));
    }
  }
  EXPECT_TRUE(KeepsWhatIsWritten(storage, kBlock, 0x3C));
  std::free(storage);
  std::free(skip);
  posixprocess::SettleHeapAfterStartup();
#endif
}

}  // namespace
