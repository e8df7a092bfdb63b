/*
 * Pipes input to the built cheatcode tool and checks that it prints what DeriveCheatCode gives for
 * the same arguments, and that it prints its usage and its missing-key message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/runtime/cheatcode.h"

namespace {

std::string RunTool(const std::string& args, const std::string& input = "") {
  // printf turns the escaped \n in the input into a real newline.
  const std::string command =
      "printf '" + input + "' | " + std::string(QX_BINARY_DIR) + "/bin/cheatcode " + args + " 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

TEST(CheatCodeTool, PrintsTheCodeTheGameAccepts) {
  EXPECT_EQ(RunTool("0123456789ABCDEF", "k3y\\n"), DeriveCheatCode("0123456789ABCDEF", "k3y") + "\n");
  EXPECT_NE(RunTool("--help").find("usage: cheatcode"), std::string::npos);
  EXPECT_NE(RunTool("ID").find("no encryption key"), std::string::npos);
}

}  // namespace
