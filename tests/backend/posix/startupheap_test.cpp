// The heap policy around start-up: freed blocks stay for the next block
// while the program starts, and go back to the system once it has settled.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* const heapEnd = static_cast<char*>(sbrk(0));
  posixprocess::KeepFreedMemoryDuringStartup();
  // Blocks written at once, while the helper may be at work on their pages.
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < 64; ++i) {
    auto* block = static_cast<unsigned char*>(std::malloc(64 << 10));
    ASSERT_NE(block, nullptr);
    std::memset(block, i + 1, 64 << 10);
    blocks.push_back(block);
  }
  char* const ahead = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(heapEnd) + page - 1) & ~(page - 1));
  const size_t length = 8u << 20;  // well inside what is made
  ASSERT_GE(static_cast<char*>(sbrk(0)), ahead + length) << "the heap did not grow by its start-up pad";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ResidentPages(ahead, length) < length / page && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ResidentPages(ahead, length), length / page);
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

}  // namespace
