// imagegen's size argument: only sizes it can really write are taken.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/core/files/tempfolder.h"

namespace {

// The size is quoted so that spaces and signs reach imagegen as one argument; the result is the
// exit code, or -1 when imagegen did not exit normally.
int RunImagegen(const std::string& out, const std::string& size) {
  const std::string cmd = std::string(QX_BINARY_DIR) + "/bin/imagegen '" + out + "' '" + size + "' 2>/dev/null";
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(ImagegenSize, RefusesSizesOutOfRangeOrMalformed) {
  TempFolder dir;
  // 16384 is the largest side accepted. 4294967297 is 2^32+1 and the twenty-digit size overflows
  // 64 bits, so both must be refused, as must signs, spaces, trailing text and missing parts.
  struct Case {
    const char* size;
    bool written;
  } const cases[] = {
      {"3x2", true},          {"16384x1", true},     {"4294967297x1", false}, {"1x4294967297", false},
      {"16385x1", false},     {"0x5", false},        {"-1x2", false},         {"+2x2", false},
      {"2x2junk", false},     {"2x", false},         {"x2", false},           {"2 x2", false},
      {"99999999999999999999x1", false},
  };
  for (const Case& c : cases) {
    const std::string out = dir / "out.png";
    std::filesystem::remove(out);
    const int status = RunImagegen(out, c.size);
    EXPECT_EQ(status == 0, c.written) << c.size << " gave " << status;
    EXPECT_EQ(std::filesystem::exists(out), c.written) << c.size;
  }
}

}  // namespace
