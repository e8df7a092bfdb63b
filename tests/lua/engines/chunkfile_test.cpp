/*
 * Feeds an in-memory file to ChunkFileReader through a ChunkFileOps read callback that hands out a
 * few bytes per call. The tests check three things. Text mode joins CR LF into LF even when the
 * pair is split across reads or across the reader's own blocks. Binary mode passes bytes
 * unchanged. An error string set by the callback is still there in reader.error() once reading
 * ends.
 */
#include "lua/chunkfile.h"

#include <gtest/gtest.h>

#include <string>

namespace qxlua {
namespace {

// A memory file that hands out at most `step` bytes per read.
struct MemoryFile {
  std::string data;
  size_t pos = 0;
  size_t step = 3;
  bool fail_after = false;
};

// Copies min(n, step, bytes left), so a small step splits the data at arbitrary points. At the end
// of the data it returns 0 and, when fail_after is set, fills in the error, so end of file and the
// error arrive in the same call.
size_t MemRead(void*, void* file, char* buffer, size_t n, std::string* error) {
  auto* f = static_cast<MemoryFile*>(file);
  if (f->pos >= f->data.size()) {
    if (f->fail_after) *error = "device error";
    return 0;
  }
  // With "abc", step 2 and n 512, the calls return 2, then 1, then 0.
  const size_t take = std::min({n, f->step, f->data.size() - f->pos});
  f->data.copy(buffer, take, f->pos);
  f->pos += take;
  return take;
}

std::string ReadAll(const std::string& data, bool text, size_t step) {
  MemoryFile f{data, 0, step};
  ChunkFileOps ops{nullptr, MemRead, nullptr, nullptr};
  ChunkFileReader reader(ops, &f, text);
  std::string out;
  size_t n;
  while (const char* p = reader.Next(&n)) {
    EXPECT_LE(n, 512u);
    out.append(p, n);
  }
  return out;
}

TEST(ChunkFileReader, TextModeTurnsCrLfIntoLfAcrossBlockEnds) {
  // Only a CR directly followed by LF is joined. In "a\r\r\nb\r" the first CR and the trailing CR
  // stay, giving "a\r\nb\r".
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb", "a\rb"},
      {"a\r\r\nb\r", "a\r\nb\r"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    // Steps of 1 and 2 part every CR from its LF across separate reads, which tests the carry-over
    // between calls.
    for (size_t step : {1u, 2u, 3u, 512u}) {
      SCOPED_TRACE(std::to_string(step));
      EXPECT_EQ(ReadAll(in, true, step), out);
      EXPECT_EQ(ReadAll(in, false, step), in);
    }
  }
  // A CR LF split exactly at the 511-byte raw block boundary.
  const std::string big = std::string(510, 'x') + "\r\n" + std::string(700, 'y') + "\r\n";
  // A read step of 4096 delivers the whole file in one call. The CR at offset 510 and the LF at
  // 511 are then parted only by the reader's own blocking.
  EXPECT_EQ(ReadAll(big, true, 4096), std::string(510, 'x') + "\n" + std::string(700, 'y') + "\n");
}

TEST(ChunkFileReader, ReadErrorsAreKept) {
  // A step of 2 returns "ab" and then "c". The next call finds no data left and reports the error.
  MemoryFile f{"abc", 0, 2, true};
  ChunkFileOps ops{nullptr, MemRead, nullptr, nullptr};
  ChunkFileReader reader(ops, &f, true);
  size_t n;
  while (reader.Next(&n)) {
  }
  EXPECT_EQ(reader.error(), "device error");
}

}  // namespace
}  // namespace qxlua
