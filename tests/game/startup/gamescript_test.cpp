// The game's data, progress and profile script functions called from script
// text on a real script state.

#include <gtest/gtest.h>

#include "core/files/prefs.h"
#include "core/script/luastackguard.h"
#include "core/script/script.h"
#include "game/startup/gamescriptfunctions.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "tests/game/support/gamedatafixture.h"

namespace {

// Exposes the test's script state through GetScriptState; state stays null until SetUp copies it
// in.
class ScriptHost : public RecordingHost {
 public:
  qxlua::lua_State* GetScriptState() override { return state; }
  qxlua::lua_State* state = nullptr;
};

class GameScript : public GameDataTest {
 protected:
  // The host is installed and given the script's state before any function is registered, and
  // progress is reset so level and chapter start from the same values in every test.
  void SetUp() override {
    GameDataTest::SetUp();
    SetGameHost(&scriptHost);
    scriptHost.strings.AddFile("strings.xml");
    scriptHost.state = script.GetState();
    GetGameProgress().Reset();
  }
  void TearDown() override {
    // Profiles are destroyed before the host is cleared, the reverse of the order the tests set
    // them up in.
    DestroyPlayerProfiles();
    SetGameHost(nullptr);
    GameDataTest::TearDown();
  }
  // The value of a script expression as text ("<nil>", "<true>", "<false>" or the text).
  std::string Eval(const std::string& expression) {
    // Assigning the expression to the global result lets any value, including nil, be read back
    // from the stack.
    EXPECT_TRUE(script.DoLuaString(("result = " + expression).c_str())) << expression;
    // The guard restores the stack height when Eval returns, so the pushed global does not pile up
    // across calls.
    LuaStackGuard guard(L());
    qxlua::lua_getglobal(L(), "result");
    if (qxlua::lua_isnil(L(), -1)) return "<nil>";
    // Booleans are tested before lua_tostring, which gives null for them; numbers come back as
    // text, which is why counts compare to "1" or "2".
    if (qxlua::lua_isboolean(L(), -1)) return qxlua::lua_toboolean(L(), -1) ? "<true>" : "<false>";
    const char* text = qxlua::lua_tostring(L(), -1);
    return text ? text : "<other>";
  }
  bool Run(const std::string& text) { return script.DoLuaString(text.c_str()); }
  qxlua::lua_State* L() { return script.GetState(); }
  static TPrefsConfig Config() {
    TPrefsConfig c;
    c.encryptionKey = "abcdefghIJKL";
    c.installKey = "test";
    return c;
  }

  TScript script;
  ScriptHost scriptHost;
};

TEST_F(GameScript, DataFunctions) {
  RegisterGameScriptFunctions(L());  // as the game registers them
  EXPECT_EQ(Eval("TestLocName('garden')"), "<true>");
  EXPECT_EQ(Eval("TestLocName('tower')"), "<false>");
  EXPECT_EQ(Eval("IsNeedStartComics()"), "1");
  EXPECT_TRUE(Run("SetNextLocName('attic')"));
  EXPECT_EQ(std::string(GetNextLocName().CStr()), "attic");
  SetNeedGoFromGame2Map(true);
  EXPECT_EQ(Eval("GetNeedGoFromGame2Map()"), "<true>");
  SetNeedGoFromGame2Map(false);
}

TEST_F(GameScript, ProgressFunctionsOfAFreshPlayerAndTheirSaves) {
  RegisterGameScriptFunctions(L());
  CreatePlayerProfiles(Config());
  GetPlayerProfiles()->CreateNewUser("Ann");
  // A fresh player reports mode 2, isFemale 2 and intro 0 before any setter runs.
  EXPECT_EQ(Eval("GetGameMode()"), "2");
  EXPECT_EQ(Eval("GetisFemale()"), "2");
  EXPECT_EQ(Eval("GetgameIntroDone()"), "0");
  EXPECT_TRUE(Run("SetGameMode(1) SetisFemale(0) SetgameIntroDone(1)"));
  // A second prefs reader with the same config sees the new values, so the setters saved them;
  // SetGameMode(1) is stored under isTimedGame.
  TPrefs file(false, Config());
  EXPECT_EQ(file.GetInt("isTimedGame", -1, 0), 1);
  EXPECT_EQ(file.GetInt("isFemale", -1, 0), 0);
  EXPECT_EQ(file.GetInt("gameIntroDone", -1, 0), 1);

  GetGameProgress().levelId = 1;
  EXPECT_EQ(Eval("GetLIComicsName()"), "comics1");
  EXPECT_EQ(Eval("GetLIComicsPictName()"), "comics1.jpg");
  GetGameProgress().levelId = 77;
  // Level 77 has no comics entry, so the name comes back empty.
  EXPECT_EQ(Eval("GetLIComicsName()"), "");
  EXPECT_TRUE(Run("AddLocInfoPassBefore('attic') AddArt('painting')"));
  // AddLocInfoPassBefore('attic') moves progress to level 1, chapter 2, and AddArt stores one art
  // name.
  EXPECT_EQ(GetGameProgress().levelId, 1);
  EXPECT_EQ(GetGameProgress().chapterId, 2);
  EXPECT_EQ(GetGameProgress().artNames.size(), 1u);
}

TEST_F(GameScript, ProfileFunctionsAreBoundWhileTheManagerLives) {
  // RegisterGameScriptFunctions is not called here, so every function used comes from the profile
  // manager's own registration.
  CreatePlayerProfiles(Config());
  EXPECT_EQ(Eval("GetNumUsers()"), "0");
  EXPECT_TRUE(Run("CreateNewUser('Ann') CreateNewUser('Bob')"));
  EXPECT_EQ(Eval("GetNumUsers()"), "2");
  EXPECT_EQ(Eval("IsNameInUse('ANN')"), "<true>");
  // A quote makes a name invalid, while the leading and trailing spaces on the next line do not.
  EXPECT_EQ(Eval("IsNameValid(\"O'Neil\")"), "<false>");
  EXPECT_EQ(Eval("IsNameValid(' a ')"), "<true>");
  EXPECT_TRUE(Run("SetCurrentUser(0, false) ChangeCurrentUserName('Anna')"));
  EXPECT_EQ(std::string(GetPlayerProfiles()->GetUserName(0).CStr()), "Anna");
  EXPECT_TRUE(Run("SetCurrentGameMode(1)"));
  EXPECT_EQ(GetPlayerProfiles()->GetCurrentGameMode(), 1);
  // A negative mode is ignored and the previous mode 1 is kept.
  EXPECT_TRUE(Run("SetCurrentGameMode(-1)"));
  EXPECT_EQ(GetPlayerProfiles()->GetCurrentGameMode(), 1);
  scriptHost.fullScreen = false;
  EXPECT_EQ(Eval("ToggleFullScreen()"), "<true>");
  EXPECT_TRUE(scriptHost.fullScreen);
  EXPECT_TRUE(Run("ToggleSoundMute() ToggleCustomCursor() QuitToMainMenu()"));
  EXPECT_EQ(scriptHost.mute, 1);
  EXPECT_EQ(scriptHost.calls.back(), "closemodals");
  EXPECT_TRUE(Run("DeleteUser(1)"));
  EXPECT_EQ(Eval("GetNumUsers()"), "1");

  DestroyPlayerProfiles();
  // After destruction these globals are nil, so reading one gives "<nil>" and calling one fails as
  // a script error.
  EXPECT_EQ(Eval("GetNumUsers"), "<nil>");
  EXPECT_EQ(Eval("ToggleFullScreen"), "<nil>");
  EXPECT_FALSE(Run("GetNumUsers()"));  // an error in the script, not a call into a deleted manager
}

}  // namespace
