// The scripts' memory ceiling as the settings give it and as the log names
// it, and a script state that cannot be made: the program ends with a
// message rather than run on a null state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/script/script.h"
#include "core/script/scriptcode.h"
#include "core/script/scriptinterrupt.h"
#include "core/script/scriptmemorysetting.h"
#include "core/script/scriptstate.h"
#include "tests/core/runtime/faketime.h"
#include "tests/core/script/scripttesting.h"

namespace {

// Each case runs the setting text through ReadScriptMemorySetting and checks both the bytes kept
// and the log line. Empty text and "0" give the default ceiling. Digits with surrounding blanks
// are taken. Values below the floor are raised to the floor and say so. Any other character (a
// unit, a sign, an exponent, a hex prefix, inner spaces) falls back to the default. Digits too
// long for size_t stop at SIZE_MAX.
TEST(ScriptMemorySetting, OnlyWholeBytesAtOrAboveTheFloorAreTaken) {
  // Shared tail of the two refusal lines, so each case only names the rejected value.
  const std::string notBytes = " is not a whole number of bytes; each script state may hold 256 MB (the default)";
  const std::string belowFloor = " is below the 512 KB the game's scripts need to start; each script state may hold 512 KB";
  const struct {
    const char* value;
    size_t bytes;
    std::string line;
  } cases[] = {
      {"", kScriptMemoryCeiling, "Scripts: each script state may hold 256 MB (the default)"},
      {"0", kScriptMemoryCeiling, "Scripts: each script state may hold 256 MB (the default)"},
      {"33554432", 33554432, "Scripts: each script state may hold 32 MB"},
      {" \n 33554432\t", 33554432, "Scripts: each script state may hold 32 MB"},
      {"524288", kScriptMemoryFloor, "Scripts: each script state may hold 512 KB"},
      {"1000000", 1000000, "Scripts: each script state may hold 1000000 bytes"},
      {"524287", kScriptMemoryFloor, "scriptmemorymax 524287" + belowFloor},
      {"1", kScriptMemoryFloor, "scriptmemorymax 1" + belowFloor},
      {"16MB", kScriptMemoryCeiling, "scriptmemorymax '16MB'" + notBytes},
      {"plenty", kScriptMemoryCeiling, "scriptmemorymax 'plenty'" + notBytes},
      {"-5", kScriptMemoryCeiling, "scriptmemorymax '-5'" + notBytes},
      {"1.5e7", kScriptMemoryCeiling, "scriptmemorymax '1.5e7'" + notBytes},
      {"0x1000000", kScriptMemoryCeiling, "scriptmemorymax '0x1000000'" + notBytes},
      {"16 777 216", kScriptMemoryCeiling, "scriptmemorymax '16 777 216'" + notBytes},
      {"99999999999999999999999", SIZE_MAX,
       "Scripts: each script state may hold " + std::to_string(SIZE_MAX) + " bytes"},
  };
  // Each failure message carries the value in quotes, so a case with blank text can still be told
  // apart.
  for (const auto& c : cases) {
    const TScriptMemorySetting setting = ReadScriptMemorySetting(c.value);
    EXPECT_EQ(setting.bytes, c.bytes) << "'" << c.value << "'";
    EXPECT_EQ(setting.line, c.line) << "'" << c.value << "'";
  }
  // A missing setting (null pointer) is read like an empty one.
  EXPECT_EQ(ReadScriptMemorySetting(nullptr).bytes, kScriptMemoryCeiling);
}

// The ceiling is named in whole MB when it divides by 1048576, in KB when it divides by 1024, else
// in bytes. For example, 1536 << 10 is 1.5 MB, so it is named as 1536 KB, and 700000 is not a
// multiple of 1024, so it is named in bytes.
TEST(ScriptMemoryCeiling, TheRefusalNamesACeilingUnderAMegabyteTruly) {
  const struct {
    size_t ceiling;
    const char* named;
  } cases[] = {
      {size_t(600) << 10, "The scripts' memory ceiling of 600 KB refused"},
      {700000, "The scripts' memory ceiling of 700000 bytes refused"},
      {size_t(3) << 20, "The scripts' memory ceiling of 3 MB refused"},
      {size_t(1536) << 10, "The scripts' memory ceiling of 1536 KB refused"},
  };
  FakeTime time;
  for (const auto& c : cases) {
    // Past the quiet time after the last refusal line.
    time.Advance(60000);
    // A fresh capture per case, so one case's refusal line cannot satisfy the next case's check.
    LogCapture log;
    // Set before the script is built, so its state is made under this ceiling.
    SetScriptMemoryCeiling(c.ceiling);
    {
      TScript script;
      // A 4 MB string is larger than every ceiling in the table (at most 3 MB), so the allocation
      // is refused and the run fails.
      EXPECT_FALSE(script.DoLuaString("local s = string.rep('x', 4194304)")) << c.named;
    }
    // The script is already destroyed in the block above. Resetting to 0 keeps later tests from
    // running under the small ceiling.
    SetScriptMemoryCeiling(0);
    EXPECT_TRUE(log.Contains(c.named)) << log.Text();
  }
}

// A ceiling below what a bare state holds: no state can be made under it.
constexpr size_t kBelowABareState = 16;

TEST(ScriptStateDeathTest, AStateThatCannotBeMadeEndsTheProgramWithAMessage) {
  // EXPECT_EXIT matches standard error as a regular expression, so the parentheses and the full
  // stops are escaped. The message names the 16-byte ceiling set below.
  const std::string told = "a script state could not be made \\(each may hold 16 bytes, or the machine is out of "
                           "memory\\)\\. The program ends\\.";
  // The lambdas capture nothing, so each converts to a plain function pointer. Both makers create
  // a script state: one through a TScript, the other through loading code.
  const struct {
    const char* name;
    void (*make)();
  } makers[] = {
      {"a script", [] { TScript script; }},
      {"a script's code", [] {
         // The memory file must be registered before TScriptCode::Get asks for code.lua.
         ScriptFiles files;
         files.Add("code.lua", "return 1");
         TScriptCode::Get("code.lua", "", nullptr);
       }},
  };
  for (const auto& m : makers) {
    // Without a notice standard error is told; with one, the notice is.
    EXPECT_EXIT(
        {
          SetScriptMemoryCeiling(kBelowABareState);
          m.make();
        },
        ::testing::ExitedWithCode(1), "The game cannot go on: " + told)
        << m.name;
    // A death test runs its statement in a child process, so the notice installed here does not
    // carry over to the parent or to the next maker.
    EXPECT_EXIT(
        {
          SetScriptStateFailureNotice([](const std::string& text) { std::fprintf(stderr, "notice: %s\n", text.c_str()); });
          SetScriptMemoryCeiling(kBelowABareState);
          m.make();
        },
        ::testing::ExitedWithCode(1), "notice: The game cannot go on: " + told)
        << m.name;
  }
}

}  // namespace
