// The heap policy around start-up: freed blocks stay for the next block
// while the program starts, and go back to the system once it has settled.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "backend/posix/process.h"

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

}  // namespace
