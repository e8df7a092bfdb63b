// The animation library on a bare script state whose sprite functions are
// script stand-ins recording their calls; waits yield the coroutine.
#include "core/graphics/animationscript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

using namespace qxlua;

namespace {

const char kStandIns[] = R"lua(
events = ""
local function note(s) events = events .. s .. ";" end
function SetCurrentFrame(f) note("frame " .. f) end
function WaitLuaNextFrame(ms) note("wait " .. (ms or "-")) coroutine.yield() end
function SetAlpha(a) note(string.format("alpha %.3f", a)) end
function Die() note("die") end
function Pause(p, d) note("pause " .. tostring(p) .. " " .. d) end
function IsPlaying(d) note("playing " .. d) return true end
function Random(a, b) return a end
loaded = {}
function Load(name, image, mask)
  note("load " .. name .. "|" .. image .. "|" .. mask)
  return name == "other"
end
function GetScript() return "function Spin() frames{4} end" end
function Play(f)
  local co = coroutine.create(f)
  local ok, err = coroutine.resume(co)
  while ok and coroutine.status(co) == "suspended" do ok, err = coroutine.resume(co) end
  if not ok then note("error " .. err) end
end
)lua";

class AnimationScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    luaopen_base(L);
    luaopen_table(L);
    luaopen_string(L);
    lua_settop(L, 0);
    ASSERT_EQ(Run(kAnimationScriptSource, kAnimationScriptName), "");
    ASSERT_EQ(Run(kStandIns, "standins"), "");
  }
  void TearDown() override { lua_close(L); }
  // Runs a chunk; the error text, empty on success.
  std::string Run(const char* text, const char* name = "test") {
    std::string error;
    // A load or run failure leaves its message on top of the stack.
    if (luaL_loadbuffer(L, text, std::strlen(text), name) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    }
    lua_settop(L, 0);
    return error;
  }
  // Returns the recorded calls and clears them for the next check.
  std::string Events() {
    lua_getglobal(L, "events");
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    Run("events = ''");
    return s;
  }

  lua_State* L = nullptr;
};

TEST_F(AnimationScriptTest, FramesWaitTheFrameDelay) {
  ASSERT_EQ(Run("Play(function() frames{1, 3} end)"), "");
  // Script frames count from 1 and the sprite's from 0; without delay() each wait is 16.
  EXPECT_EQ(Events(), "frame 0;wait 16;frame 2;wait 16;");
  ASSERT_EQ(Run("Play(function() delay(60); frames{2}; showFrame(); pause(5) end)"), "");
  // showFrame waits without setting a frame; pause(5) waits 5.
  EXPECT_EQ(Events(), "frame 1;wait 60;wait 60;wait 5;");
  ASSERT_EQ(Run("Play(function() loop(2, {1}) end)"), "");
  // The delay of 60 set by the previous Play still holds.
  EXPECT_EQ(Events(), "frame 0;wait 60;frame 0;wait 60;");
}

TEST_F(AnimationScriptTest, FadesStepTheAlphaPerFrame) {
  ASSERT_EQ(Run("Play(function() fadeout(3); frames{1, 2, 3, 4} end)"), "");
  // fadeout(3) lowers alpha by a third on each of the next three frames; the fourth sets none.
  EXPECT_EQ(Events(),
            "alpha 0.667;frame 0;wait 16;alpha 0.333;frame 1;wait 16;alpha 0.000;frame 2;wait 16;"
            "frame 3;wait 16;");
  ASSERT_EQ(Run("Play(function() fadein(2); frames{1, 1} end)"), "");
  // fadein(2) raises it by a half per frame.
  EXPECT_EQ(Events(), "alpha 0.500;frame 0;wait 16;alpha 1.000;frame 0;wait 16;");
  ASSERT_EQ(Run("Play(function() setAlpha(0.25) end)"), "");
  EXPECT_EQ(Events(), "alpha 0.250;");
}

TEST_F(AnimationScriptTest, ControlFunctionsPassTheirDefaults) {
  ASSERT_EQ(Run("Play(function() halt(); stop(); stop(2); isPlaying(); isPlaying(0); die() end)"), "");
  // halt() and stop() both pause with -1, and isPlaying() also asks about -1.
  EXPECT_EQ(Events(), "pause true -1;pause true -1;pause true 2;playing -1;playing 0;die;");
  ASSERT_EQ(Run("r = random(5, 6); endReferences()"), "");
  lua_getglobal(L, "r");
  EXPECT_EQ(lua_tonumber(L, -1), 5);
  lua_settop(L, 0);
}

TEST_F(AnimationScriptTest, RunLoadsAnotherAnimationAndPlaysItsFunction) {
  ASSERT_EQ(Run("Play(function() run{'other', image = 'i.png', anim = 'Spin'} end)"), "");
  // run loads "other" with image i.png and no mask, then plays its Spin: frames{4} sets frame 3.
  EXPECT_EQ(Events(), "load other|i.png|;frame 3;wait 16;");
  ASSERT_EQ(Run("Play(function() run{'missing'} end)"), "");
  // A failed load plays nothing.
  EXPECT_EQ(Events(), "load missing||;");
}

}  // namespace
