// The scripts' memory ceiling as the log names it.
#include <gtest/gtest.h>

#include <string>

#include "core/script/script.h"
#include "core/script/scriptinterrupt.h"
#include "tests/core/runtime/faketime.h"
#include "tests/core/script/scripttesting.h"

namespace {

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
    LogCapture log;
    SetScriptMemoryCeiling(c.ceiling);
    {
      TScript script;
      EXPECT_FALSE(script.DoLuaString("local s = string.rep('x', 4194304)")) << c.named;
    }
    SetScriptMemoryCeiling(0);
    EXPECT_TRUE(log.Contains(c.named)) << log.Text();
  }
}

}  // namespace
