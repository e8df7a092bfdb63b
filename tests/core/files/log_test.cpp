/*
 * Checks the log written by LogPrintf and the failure reporters. Each test points the log at its
 * own temporary folder, where lines go to logfile.txt as a time stamp, ": ", the message and a
 * newline. Pointing the log at a folder again starts a fresh file, and a null folder stops
 * logging. The __MEMORYMAX__= string sets a memory limit and leaves the log where it was. Long
 * messages are cut. Once the file is past kLogWrapAt bytes, writing starts again at kLogWrapTo
 * behind a banner.
 */
#include "core/files/log.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/core/files/tempfolder.h"

namespace {

// Every line is a 24-character time stamp, ": ", the message and "\n".
constexpr size_t kLineOverhead = 24 + 2 + 1;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLogFolder(dir.path().c_str()); }
  // With a null folder on teardown, no later line lands in this test's folder.
  void TearDown() override { SetLogFolder(nullptr); }
  std::string Log() const { return dir.Read("logfile.txt"); }
  TempFolder dir;
};

// Setting the same folder again deletes the existing log. The new line is the overhead plus the 12
// bytes of "second run 7".
TEST_F(LogTest, SetFolderDeletesOldFileAndStartsAtZero) {
  LogPrintf("first run");
  SetLogFolder(dir.path().c_str());
  EXPECT_FALSE(std::filesystem::exists(dir / "logfile.txt"));
  LogPrintf("second run %d", 7);
  std::string log = Log();
  ASSERT_EQ(log.size(), kLineOverhead + 12);
  EXPECT_EQ(log.substr(24), ": second run 7\n");
  EXPECT_EQ(GetLogPath(), dir / "logfile.txt");
}

// Text containing % must arrive as written and never be parsed as a format. ReportAt lays its line
// out as name(line): message.
TEST_F(LogTest, MessageArgumentsAreNotFormattedTwice) {
  LogPrintf("%s", "100%d done");
  TFailure().ReportAt("bad value", 12, "foo");
  GetFailure().Report("50% off");
  std::string log = Log();
  EXPECT_NE(log.find(": 100%d done\n"), std::string::npos);
  EXPECT_NE(log.find(": foo(12): bad value\n"), std::string::npos);
  EXPECT_NE(log.find(": 50% off\n"), std::string::npos);
}

TEST_F(LogTest, AHugeMessageIsCutAtTheLineLimit) {
  constexpr size_t kLogLineLimit = 4096;  // the longest message a line keeps
  const struct {
    const char* name;
    std::string message;
    size_t kept;
  } cases[] = {
      {"exactly the limit", std::string(kLogLineLimit, 'a'), kLogLineLimit},
      {"one byte more", std::string(kLogLineLimit + 1, 'a'), kLogLineLimit},
      {"100 MB", std::string(100u << 20, 'a'), kLogLineLimit},
      // A two-byte character across the limit is left out whole.
      {"character across the limit", std::string(kLogLineLimit - 1, 'a') + "\xc3\xa9" + "b", kLogLineLimit - 1},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh log file.
    SetLogFolder(dir.path().c_str());
    LogPrintf("%s", c.message.c_str());
    const std::string log = Log();
    ASSERT_GE(log.size(), kLineOverhead + c.kept) << c.name;
    // The message lies between the 26-byte prefix and the closing newline, so 27 bytes are taken
    // off.
    const std::string message = log.substr(26, log.size() - 27);
    EXPECT_EQ(message.substr(0, c.kept), c.message.substr(0, c.kept)) << c.name;
    const std::string rest = message.substr(c.kept);
    if (c.kept == c.message.size()) {
      EXPECT_EQ(rest, "") << c.name;
    } else {
      // A cut message ends with a count of the bytes left out. In the last case the two-byte
      // character and the b make 3 more bytes.
      EXPECT_EQ(rest, " ... (" + std::to_string(c.message.size() - c.kept) + " more bytes)") << c.name;
    }
  }
}

TEST_F(LogTest, NullFolderDropsLinesAndMemoryMaxLeavesLogAlone) {
  // The value 256 becomes the memory limit, and the log keeps its folder, so "kept" is still its
  // only line.
  SetLogFolder("__MEMORYMAX__=256");
  LogPrintf("kept");
  EXPECT_EQ(GetMemoryMax(), 256);
  EXPECT_EQ(Log().size(), kLineOverhead + 4);
  SetLogFolder(nullptr);
  LogPrintf("dropped");
  EXPECT_EQ(GetLogPath(), "");
  EXPECT_EQ(Log().size(), kLineOverhead + 4);
  EXPECT_EQ(GetMemoryInUse(), 0);
  EXPECT_EQ(GetMemoryPeak(), 0);
}

// Fills the log to exactly `offset` bytes with lines of the same length.
void FillTo(size_t offset) {
  // Writes 1000-byte lines until at most 2000 bytes remain, then splits the rest over two lines.
  // For 5001, four lines leave 1001, written as 500 and 501. The offset must leave each half at
  // least the 27-byte overhead.
  const size_t line = 1000;
  size_t written = 0;
  while (offset - written > 2 * line) {
    LogPrintf("%s", std::string(line - kLineOverhead, 'a').c_str());
    written += line;
  }
  size_t rest = offset - written;
  size_t first = rest / 2;
  LogPrintf("%s", std::string(first - kLineOverhead, 'b').c_str());
  LogPrintf("%s", std::string(rest - first - kLineOverhead, 'c').c_str());
}

// A file of exactly kLogWrapAt bytes is not past the limit, so the next line is appended and no
// banner appears.
TEST_F(LogTest, OffsetOfExactlyTheLimitStillAppends) {
  FillTo(kLogWrapAt);
  ASSERT_EQ(Log().size(), kLogWrapAt);
  LogPrintf("next");
  std::string log = Log();
  EXPECT_EQ(log.size(), kLogWrapAt + kLineOverhead + 4);
  EXPECT_EQ(log.find("LOG WRAP AROUND"), std::string::npos);
}

// One byte past the limit makes the next line start at kLogWrapTo, behind the banner. Older bytes
// beyond the new text stay, so the size is unchanged.
TEST_F(LogTest, OffsetPastTheLimitWrapsWithBanner) {
  FillTo(kLogWrapAt + 1);
  std::string before = Log();
  LogPrintf("wrapped");
  std::string log = Log();
  const std::string banner =
      "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
  EXPECT_EQ(log.size(), before.size());  // never shortened
  EXPECT_EQ(log.substr(0, kLogWrapTo), before.substr(0, kLogWrapTo));
  EXPECT_EQ(log.substr(kLogWrapTo, banner.size()), banner);
  EXPECT_EQ(log.substr(kLogWrapTo + banner.size() + 24, 10), ": wrapped\n");
  // The next line follows directly, without a second banner.
  LogPrintf("again");
  log = Log();
  // The "wrapped" line takes 27 + 7 bytes, so "again" starts right after it.
  EXPECT_EQ(log.substr(kLogWrapTo + banner.size() + kLineOverhead + 7 + 24, 8), ": again\n");
  EXPECT_EQ(log.find("LOG WRAP", kLogWrapTo + banner.size()), std::string::npos);
}

// Two threads write 6000 lines of 67 bytes each, enough to make the log wrap. Every line before
// kLogWrapTo must be whole and hold only one thread's letter.
TEST_F(LogTest, TwoThreadsKeepEveryLineWhole) {
  auto writer = [](char c) {
    for (int i = 0; i < 3000; ++i) LogPrintf("%s", std::string(40, c).c_str());
  };
  std::thread a(writer, 'x'), b(writer, 'y');
  a.join();
  b.join();
  std::string log = Log();
  // The first 51200 bytes hold whole lines; after the banner, whole lines too.
  size_t lines = 0, pos = 0;
  const size_t len = kLineOverhead + 40;
  while (pos + len <= kLogWrapTo) {
    ASSERT_EQ(log[pos + len - 1], '\n') << "at " << pos;
    std::string msg = log.substr(pos + 26, 40);
    ASSERT_TRUE(msg == std::string(40, 'x') || msg == std::string(40, 'y'));
    pos += len;
    ++lines;
  }
  EXPECT_GT(lines, 100u);
  EXPECT_NE(log.find("LOG WRAP AROUND", kLogWrapTo - 10), std::string::npos);
}

}  // namespace
