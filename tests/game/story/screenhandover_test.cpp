#include "game/story/screenhandover.h"
#include "game/startup/gamescriptfunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/startup/gamescriptfunctions.h"
#include "lua/lauxlib.h"
#include "tests/game/story/handovertesting.h"

namespace {

using ScreenHandOver = HandOverTest;

TEST_F(ScreenHandOver, RoutesToTheNextLocationTheMiniGameOrNothing) {
  const struct {
    const char* passed;     // locations already passed
    bool comicsShown;       // the comics of the current level was seen
    bool started;
    const char* transition;  // "" when nothing started
    const char* nextLocation;
    const char* splash;      // name > next script of a comics put first
    int32_t levelAfter;
  } cases[] = {
      {"", true, true, "Leaving > scripts/maingame.lua [bg/x]", "a", "", 1},
      // A comics not yet seen comes first, over the default background.
      {"", false, true, "Leaving > scripts/splashstart.lua [backgrounds/sh1]", "a",
       "splash/intro1.xml > scripts/maingame.lua", 1},
      // A later location's own comics becomes the level's comics.
      {"a", true, true, "Leaving > scripts/splashstart.lua [backgrounds/sh1]", "b",
       "splash/b.xml > scripts/maingame.lua", 1},
      // The finished level's mini-game opens directly, without a comics.
      {"a b", false, true, "Leaving > scripts/mg.lua [backgrounds/sh1]", "c", "", 2},
      {"a b c", true, false, "", "", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passed);
    SetUp();
    script.scripts.clear();
    for (const char* name : {"a", "b", "c"}) {
      if (std::string(c.passed).find(name) != std::string::npos) GetGameProgress().GetLocInfo(name).state = 1;
    }
    if (c.comicsShown) GetGameProgress().AddComicsName("splash/intro1.xml");
    SetNextLocName("");
    if (std::string(c.passed) == "a b c") {
      // The last level: past its last location there is nothing to start.
      GetGameProgress().levelId = 2;
      GetGameProgress().chapterId = 2;
    }
    OpenerBoard window(&notices);
    EXPECT_EQ(StartLocationGame(&window, "Leaving", "bg/x"), c.started);
    EXPECT_EQ(GetGameProgress().levelId, c.started ? c.levelAfter : 3);
    if (!c.started) {
      EXPECT_TRUE(script.scripts.empty());
      EXPECT_EQ(Transition(), " >  []");
      continue;
    }
    EXPECT_EQ(Transition(), c.transition);
    // The map records the puzzle once the story has reached it.
    EXPECT_EQ(GetGameProgress().HasMgName("hedge"), c.levelAfter == 2);
    EXPECT_STREQ(GetNextLocName().CStr(), c.nextLocation);
    EXPECT_TRUE(TShadow::FadingIn);
    const SplashInfo_t& splash = GetSplashInfo();
    EXPECT_EQ(std::string(splash.name.CStr()) + (splash.name.IsEmpty() ? "" : " > ") + splash.nextScript.CStr(),
              c.splash);
    if (!splash.name.IsEmpty()) { EXPECT_STREQ(splash.pictName.CStr(), "comics/p1"); }
    // The sound fade, then the shadow window, both for the leaving window.
    EXPECT_EQ(script.scripts, (std::vector<std::string>{"if(not(StartSoundFade == nil)) then StartSoundFade(); end",
                                                        "DoModal('scripts/shadow.lua')"}));
    EXPECT_EQ(script.pushed.back(), &window);
  }
}

TEST_F(ScreenHandOver, AComicsIsOfferedOnceAndTheCallersBackgroundWaitsForIt) {
  OpenerBoard window(&notices);
  SwitchScreen(&window, "MainMenu", "scripts/maingame.lua", "");
  EXPECT_EQ(Transition(), "MainMenu > scripts/splashstart.lua [backgrounds/sh1]");
  EXPECT_STREQ(GetSplashInfo().nextScript.CStr(), "scripts/maingame.lua");
  // The comics window records its name when it opens.
  GetGameProgress().AddComicsName(GetSplashInfo().name);
  SwitchScreen(&window, "MG01Window", "scripts/mainmenu.lua", "bg/menu");
  EXPECT_EQ(Transition(), "MG01Window > scripts/mainmenu.lua [bg/menu]");
  EXPECT_STREQ(SavedBackground().CStr(), "bg/menu");
  // Past the last level there is no level and so no comics.
  GetGameProgress().levelId = 9;
  SwitchScreen(&window, "MainGame", "scripts/mainmenu.lua", "");
  EXPECT_EQ(Transition(), "MainGame > scripts/mainmenu.lua [backgrounds/sh1]");
}

TEST_F(ScreenHandOver, ScriptFunctionsFillTheTransition) {
  RegisterGameScriptFunctions(L);  // as the game registers them
  const char* code =
      "CSWithSh('Map', 'StartThing()', true, 'bg/map')\n"
      "SetSplashInfo('splash/x.xml', 'comics/x', 'scripts/next.lua')\n";
  ASSERT_EQ(qxlua::luaL_loadbuffer(L, code, strlen(code), "test"), 0);
  ASSERT_EQ(qxlua::lua_pcall(L, 0, 0, 0), 0);
  EXPECT_EQ(Transition(), "Map > StartThing() [bg/map]");
  EXPECT_TRUE(TShadow::RunScriptAsText);
  EXPECT_STREQ(GetSplashInfo().name.CStr(), "splash/x.xml");
  EXPECT_STREQ(GetSplashInfo().pictName.CStr(), "comics/x");
  EXPECT_STREQ(GetSplashInfo().nextScript.CStr(), "scripts/next.lua");
  // Names of any length and with quotes are kept whole.
  const std::string longName(600, 'n');
  CSWithSh(longName.c_str(), nullptr, false, "");
  EXPECT_EQ(TShadow::PopName, longName);
  EXPECT_EQ(TShadow::NextScript, "");
}

}  // namespace
