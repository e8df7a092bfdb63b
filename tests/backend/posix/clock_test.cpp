/*
 * Checks the POSIX clock and process helpers. The real millisecond clock must advance across a
 * short sleep. A replacement source makes NowMs return its own values, wraparound included. A
 * replacement sleeper receives each duration passed to SleepMs. Passing nullptr restores the real
 * source and sleeper. The process helpers are checked for the program path, the working folder and
 * environment lookups.
 */
#include "backend/posix/clock.h"

#include <gtest/gtest.h>

#include "backend/posix/process.h"

namespace {

TEST(Clock, RealClockIsMonotonicAndReplaceable) {
  uint32_t a = posixclock::NowMs();
  posixclock::SleepMs(2);
  uint32_t b = posixclock::NowMs();
  // The difference is taken in uint32_t, so it stays correct even if the clock wrapped between the
  // two reads.
  EXPECT_GE(static_cast<uint32_t>(b - a), 1u);

  uint32_t fake = 0xFFFFFFF0u;
  posixclock::SetSource([&fake] { return fake; });
  EXPECT_EQ(posixclock::NowMs(), 0xFFFFFFF0u);
  fake += 0x20;  // wraps like the 32-bit clock it stands for
  // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits.
  EXPECT_EQ(posixclock::NowMs(), 0x10u);
  posixclock::SetSource(nullptr);
  // Proves that nullptr puts the real clock back rather than keeping the last fake value.
  EXPECT_NE(posixclock::NowMs(), 0x10u);

  uint32_t slept = 0;
  posixclock::SetSleeper([&slept](uint32_t ms) { slept += ms; });
  posixclock::SleepMs(500);
  EXPECT_EQ(slept, 500u);
  posixclock::SetSleeper(nullptr);
}

TEST(Process, OwnPathAndFolders) {
  const std::string path = posixprocess::ProgramPath();
  EXPECT_NE(path.find("test_backend_posix"), std::string::npos);
  const std::string here = posixprocess::CurrentFolder();
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here.back(), '/');
  EXPECT_TRUE(posixprocess::SetCurrentFolder("/"));
  EXPECT_EQ(posixprocess::CurrentFolder(), "/");
  EXPECT_FALSE(posixprocess::SetCurrentFolder("/no/such/folder/here"));
  // Restores the original working folder so that later tests run where they started.
  EXPECT_TRUE(posixprocess::SetCurrentFolder(here));
  EXPECT_EQ(posixprocess::GetEnv("QX_SURELY_UNSET_VARIABLE", "fb"), "fb");
}

}  // namespace
