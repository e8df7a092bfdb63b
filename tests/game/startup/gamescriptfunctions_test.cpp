// The 22 game script functions as the game registers them at start-up,
// each called from script text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/prefs.h"
#include "core/script/luastackguard.h"
#include "core/script/script.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "game/minigames/minigamelevel.h"
#include "game/play/maingame.h"
#include "game/story/infowin.h"
#include "game/story/screenhandover.h"
#include "game/story/shadow.h"
#include "game/startup/gamescriptfunctions.h"
#include "game/story/infowin.h"
#include "game/story/shadow.h"
#include "tests/game/support/gamedatafixture.h"

namespace {

// The 22 names RegisterGameScriptFunctions must bind; AllAreRegistered checks that each one is a
// script function.
const char* const kFunctions[] = {
    "CSWithSh",         "TestLocName",     "SetNextLocName",   "AddLocInfoPassBefore",  "IsNeedStartComics",
    "SetNameInfosToRun", "SetGameMode",    "GetGameMode",      "SetisFemale",           "GetisFemale",
    "SetgameIntroDone", "GetgameIntroDone", "SetLevelChapter", "GetLIComicsName",       "GetLIComicsPictName",
    "GetNeedGoFromGame2Map", "GetGameFinMsgId", "StatUrl",     "IsNameInUse",           "SetSplashInfo",
    "AddArt",           "SelectEnteredMGLevel"};

class GameFunctions : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    GetGameProgress().Reset();
    RegisterGameScriptFunctions(script.GetState());
  }
  void TearDown() override {
    // Clears the globals these tests touch, the finish message and the selected mini-game level,
    // so later tests start from their defaults.
    SetGameFinMsgId("");
    SelectedMiniGameLevel = 0;
    DestroyPlayerProfiles();
    GetGameProgress().Reset();
    GameDataTest::TearDown();
  }
  // Returns "<nil>", "<true>", "<false>", the value's text, or "<other>" when lua_tostring gives
  // null, for example for a table.
  std::string Eval(const std::string& expression) {
    EXPECT_TRUE(script.DoLuaString(("result = " + expression).c_str())) << expression;
    qxlua::lua_State* L = script.GetState();
    LuaStackGuard guard(L);
    qxlua::lua_getglobal(L, "result");
    if (qxlua::lua_isnil(L, -1)) return "<nil>";
    if (qxlua::lua_isboolean(L, -1)) return qxlua::lua_toboolean(L, -1) ? "<true>" : "<false>";
    const char* text = qxlua::lua_tostring(L, -1);
    return text ? text : "<other>";
  }
  bool Run(const std::string& text) { return script.DoLuaString(text.c_str()); }
  static TPrefsConfig Config() {
    TPrefsConfig c;
    c.encryptionKey = "abcdefghIJKL";
    c.installKey = "test";
    return c;
  }
  TScript script;
};

TEST_F(GameFunctions, AllAreRegistered) {
  // type(name) yields "function" only for a bound function; an unbound name gives "nil", reported
  // with the name.
  for (const char* name : kFunctions) EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
}

TEST_F(GameFunctions, DataAndProgress) {
  EXPECT_EQ(Eval("TestLocName('garden')"), "<true>");
  EXPECT_EQ(Eval("TestLocName('tower')"), "<false>");
  EXPECT_TRUE(Run("SetNextLocName('attic')"));
  EXPECT_EQ(std::string(GetNextLocName().CStr()), "attic");
  EXPECT_EQ(Eval("IsNeedStartComics()"), "1");
  // Without profiles the setters and getters still round-trip: each value set is the value read
  // back.
  EXPECT_TRUE(Run("SetGameMode(1) SetisFemale(0) SetgameIntroDone(1)"));
  EXPECT_EQ(Eval("GetGameMode()"), "1");
  EXPECT_EQ(Eval("GetisFemale()"), "0");
  EXPECT_EQ(Eval("GetgameIntroDone()"), "1");
  EXPECT_EQ(Eval("GetNeedGoFromGame2Map()"), "<false>");
  GetGameProgress().levelId = 1;
  EXPECT_EQ(Eval("GetLIComicsName()"), "comics1");
  EXPECT_EQ(Eval("GetLIComicsPictName()"), "comics1.jpg");
  // After the last level the current level names no level at all.
  GetGameProgress().gameFinished = 1;
  GetGameProgress().levelId = 3;
  EXPECT_EQ(Eval("GetLIComicsName()"), "");
  EXPECT_EQ(Eval("GetLIComicsPictName()"), "");
  EXPECT_TRUE(Run("AddLocInfoPassBefore('attic') AddArt('painting')"));
  // Chapter 2 comes from AddLocInfoPassBefore('attic').
  EXPECT_EQ(GetGameProgress().chapterId, 2);
  EXPECT_EQ(GetGameProgress().artNames.size(), 1u);
}

TEST_F(GameFunctions, SetLevelChapter) {
  struct Case {
    const char* text;
    int32_t level, chapter;
  };
  // Only text of two comma-separated integers, optionally padded by spaces, changes progress; for
  // example "3,2x" and "3,2,1" leave level and chapter at 1, 1.
  const Case cases[] = {
      {"3,2", 3, 2},   {"  3,2  ", 3, 2}, {"4, 5", 4, 5}, {"x", 1, 1}, {"3", 1, 1},
      {"3,2,1", 1, 1}, {"", 1, 1},        {"3,2x", 1, 1},
  };
  for (const Case& c : cases) {
    // Both are reset to 1 on each round so that a rejected text shows as 1, 1.
    GetGameProgress().levelId = 1;
    GetGameProgress().chapterId = 1;
    EXPECT_TRUE(Run(std::string("SetLevelChapter('") + c.text + "')")) << c.text;
    EXPECT_EQ(GetGameProgress().levelId, c.level) << c.text;
    EXPECT_EQ(GetGameProgress().chapterId, c.chapter) << c.text;
  }
  GetGameProgress().levelId = 1;
  // 100 spaces before "3,2" make the text too long for the reader, so the level stays 1 even
  // though the numbers are valid.
  EXPECT_TRUE(Run("SetLevelChapter(string.rep(' ', 100) .. '3,2')"));  // too long for the reader
  EXPECT_EQ(GetGameProgress().levelId, 1);
}

TEST_F(GameFunctions, HandOversToLaterScreens) {
  // The third argument true runs the script as a chunk at full shadow.
  EXPECT_TRUE(Run("CSWithSh('MainMenu', 'scripts/maingame.lua', true, 12)"));
  // The four handover values are joined with "|" so that one comparison checks them all; the
  // number 12 arrives as the background text.
  EXPECT_EQ(TShadow::PopName + "|" + TShadow::NextScript + "|" + (TShadow::RunScriptAsText ? "text" : "file") + "|" +
                TShadow::Background.CStr(),
            "MainMenu|scripts/maingame.lua|text|12");
  // With only a name, the script is empty, it runs as a file, and the background falls back to
  // backgrounds/sh1.
  EXPECT_TRUE(Run("CSWithSh('Diary')"));
  EXPECT_EQ(TShadow::PopName + "|" + TShadow::NextScript + "|" + (TShadow::RunScriptAsText ? "text" : "file") + "|" +
                TShadow::Background.CStr(),
            "Diary||file|backgrounds/sh1");
  EXPECT_TRUE(Run("SetNameInfosToRun('info1,info2')"));
  EXPECT_EQ(std::string(GetNameInfosToRun().CStr()), "info1,info2");
  EXPECT_TRUE(Run("SetSplashInfo('splash', 'pic', 3)"));
  // The third argument, 3, lands in nextScript as text.
  EXPECT_EQ(std::string(GetSplashInfo().nextScript.CStr()), "3");
  EXPECT_TRUE(Run("SelectEnteredMGLevel(2.7)"));
  // 2.7 is truncated to level 2.
  EXPECT_EQ(SelectedMiniGameLevel, 2);
  EXPECT_EQ(Eval("GetGameFinMsgId()"), "");  // before any win
  SetGameFinMsgId("finmsg_garden");
  EXPECT_EQ(Eval("GetGameFinMsgId()"), "finmsg_garden");
  EXPECT_TRUE(Run("StatUrl('site')"));  // no platform: nothing opens, nothing fails
}

TEST_F(GameFunctions, IsNameInUseTakesTheExcludeFlag) {
  CreatePlayerProfiles(Config());
  GetPlayerProfiles()->CreateNewUser("Ann");
  GetPlayerProfiles()->CreateNewUser("Bob");
  GetPlayerProfiles()->SetCurrentUser(0, false);
  // Registering after the profiles exist means the game's IsNameInUse is the one bound to that
  // name, taking the second argument as an exclude flag.
  RegisterGameScriptFunctions(script.GetState());  // after the profile manager's own, as at start-up
  EXPECT_EQ(Eval("IsNameInUse('ANN')"), "<true>");
  // With exclude true, "ann" matches only the current user Ann and so is not in use, while Bob,
  // who is not current, still is.
  EXPECT_EQ(Eval("IsNameInUse('ann', true)"), "<false>");
  EXPECT_EQ(Eval("IsNameInUse('Bob', true)"), "<true>");
  EXPECT_EQ(Eval("IsNameInUse('Cid', false)"), "<false>");
}

}  // namespace
