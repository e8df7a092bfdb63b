/*
 * Checks the shared TMiniGameWidget behaviour through TestGame: the layout PostInit builds, how a
 * game starts, pause on losing the foreground, the skip and menu dialogs, the win message, the
 * close routes, the level choice, the script functions, the cheat, the cursor, particles and
 * music. Outcomes are read from the shared events log and the widget's getters. Each case calls
 * Make again, which replaces the previous window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/mersennetwister.h"
#include "core/text/textblock.h"
#include "game/data/gamedata.h"
#include "game/story/shadow.h"
#include "game/particles/particlessystem.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// With the default settings, skip stays hidden and start shows until the game starts, and the hint
// is disabled. Constructing the window records its name as lastMinigame.
TEST_F(MiniGameTest, PostInitBuildsTheCommonLayout) {
  TestGame& g = Make();
  ASSERT_NE(g.GetMenuButton(), nullptr);
  ASSERT_NE(g.GetSkipButton(), nullptr);
  ASSERT_NE(g.GetStartButton(), nullptr);
  ASSERT_NE(g.GetHintButton(), nullptr);
  EXPECT_FALSE(g.GetSkipButton()->IsVisible());
  EXPECT_TRUE(g.GetStartButton()->IsVisible());
  EXPECT_TRUE(g.GetHintButton()->IsDisabled());
  EXPECT_NE(g.GetPane(), nullptr);
  EXPECT_STREQ(g.GetExitShadowTexture().CStr(), "pics/exit");
  EXPECT_FALSE(g.IsStarted());
  EXPECT_STREQ(GetGameProgress().lastMinigame.CStr(), "MG01Window");
}

// An empty settings root leaves the buttons null; pressing, updating, drawing and closing must
// still work without them.
TEST_F(MiniGameTest, MissingRequiredElementsLeaveNullButtonsThatNothingUses) {
  WriteFile("scripts/minigame.xml", "<minigame/>");
  TestGame& g = Make();
  EXPECT_FALSE(g.GetSettings().complete);
  EXPECT_EQ(g.GetSkipButton(), nullptr);
  EXPECT_EQ(g.GetStartButton(), nullptr);
  Press("butstart");
  EXPECT_TRUE(g.IsStarted());
  for (int i = 0; i < 3; ++i) g.Update();
  g.DrawCommon(true);
  g.CloseGame();
  EXPECT_TRUE(Has("location MG01Window [pics/exit]"));
}

// The button starts in either mode, while a field click at (100,100) and the tutor's end start
// only when startOnTutorEnd is set. A click at (900,100) is on the pane, so it never starts the
// game.
TEST_F(MiniGameTest, ThreeWaysToStartOnlyWhileWaitingAndAllowed) {
  struct Case {
    const char* how;
    bool startOnTutorEnd;
    bool started;
  };
  const Case cases[] = {
      {"button", false, true},        {"button", true, true},      {"field click", true, true},
      {"field click", false, false},  {"pane click", true, false}, {"tutor end", true, true},
      {"tutor end", false, false},
  };
  for (const Case& c : cases) {
    events.clear();
    TestGame& g = Make(true, c.startOnTutorEnd);
    const std::string how = c.how;
    if (how == "button") Press("butstart");
    if (how == "field click") g.OnMouseDown({100, 100});
    if (how == "pane click") g.OnMouseDown({900, 100});
    if (how == "tutor end") g.OnTutorFinished();
    EXPECT_EQ(g.IsStarted(), c.started) << c.how << " " << c.startOnTutorEnd;
    // Every start goes through RestartGame, so its presence in the log marks a start.
    EXPECT_EQ(Has("RestartGame"), c.started) << c.how;
    if (c.started) {
      EXPECT_FALSE(g.GetStartButton()->IsVisible()) << c.how;
    }
    // The tutor end never finishes a step; the button and the click do.
    EXPECT_EQ(Has("tutor finish step"), c.started && how != "tutor end") << c.how;
  }
}

// Once started, neither the tutor's end nor a field click restarts the game.
TEST_F(MiniGameTest, AStartedGameIgnoresFurtherStarts) {
  TestGame& g = Make(true, true);
  Press("butstart");
  events.clear();
  g.OnTutorFinished();
  g.OnMouseDown({100, 100});
  EXPECT_FALSE(Has("RestartGame"));
}

// With waitForStart false the game starts during construction. A saved tutorialMark of 0 counts as
// started without a RestartGame, and skip shows at once because swopTime defaults to 0.
TEST_F(MiniGameTest, NoWaitStartsAtOnceAndSavedTutorProgressCountsAsStarted) {
  TestGame& quick = Make(false, false);
  EXPECT_TRUE(quick.IsStarted());
  EXPECT_TRUE(Has("RestartGame"));

  events.clear();
  GetGameProgress().GetLocInfo("MG01Window").tutorialMark = 0;
  TestGame& seen = Make(true, true);
  EXPECT_TRUE(seen.IsStarted());
  EXPECT_FALSE(seen.GetStartButton()->IsVisible());
  EXPECT_TRUE(seen.GetSkipButton()->IsVisible());  // swopTime 0
  EXPECT_FALSE(Has("RestartGame"));
}

TEST_F(MiniGameTest, SwopTimeRevealsTheSkipButtonAfterTheStart) {
  struct Case {
    const char* extra;
    int updatesBeforeVisible;
  };
  // An absent or zero swopTime shows skip right after the start, while 0.1 takes 7 updates.
  const Case cases[] = {{"", 0}, {"<SwopButtons swopTime='0'/>", 0}, {"<SwopButtons swopTime='0.1'/>", 7}};
  for (const Case& c : cases) {
    WriteSettings(c.extra);
    TestGame& g = Make();
    Press("butstart");
    int updates = 0;
    while (!g.GetSkipButton()->IsVisible() && updates < 100) {
      g.Update();
      ++updates;
    }
    EXPECT_EQ(updates, c.updatesBeforeVisible) << c.extra;
  }
}

// Losing the foreground pauses the game while Update keeps returning true. Down and move events
// are swallowed. The button-up at (900,500), on the start button, only resumes the game and logs
// nothing.
TEST_F(MiniGameTest, LosingTheForegroundPausesUntilTheNextButtonUp) {
  TestGame& g = Make(false, false);
  shelf.draws.clear();
  SetAppActive(false);
  EXPECT_TRUE(g.Update());  // the animation task must live on
  EXPECT_TRUE(g.IsPaused());
  SetAppActive(true);
  EXPECT_TRUE(g.Update());
  EXPECT_TRUE(g.IsPaused());  // only a button-up resumes
  EXPECT_NE(g.GetPauseText(), nullptr);
  EXPECT_FALSE(g.OnMouseDown({900, 600}));
  EXPECT_FALSE(g.OnMouseMove({900, 600}));
  events.clear();
  EXPECT_FALSE(g.OnMouseUp({900, 500}));  // on the start button: not a click
  EXPECT_FALSE(g.IsPaused());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(g.Update());
}

TEST_F(MiniGameTest, SkipDialogAnswers) {
  struct Case {
    int32_t answer;
    bool won;
    bool cursorRestored;
  };
  // In the YesNo dialog, answer 1 wins: skip state 1 becomes SetGameWin and state 2 on the next
  // Update. Answers 2 and 5 restore the cursor, 3 does neither, and none of them goes to the main
  // menu.
  const Case cases[] = {{1, true, false}, {2, false, true}, {5, false, true}, {3, false, false}};
  for (const Case& c : cases) {
    events.clear();
    TestGame& g = Make(false, false);
    Press("butskip");
    Answer("YesNo", c.answer);
    g.Update();
    EXPECT_EQ(Has("SetGameWin"), c.won) << c.answer;
    EXPECT_EQ(g.GetSkipState(), c.won ? 2 : 0) << c.answer;
    EXPECT_EQ(Has("RestoreCursor"), c.cursorRestored) << c.answer;
    EXPECT_FALSE(Has("switch MG01Window scripts/mainmenu.lua []")) << c.answer;
  }
}

TEST_F(MiniGameTest, MainMenuFromTheMenuClearsOrSavesTheTutorProgress) {
  struct Case {
    bool started;
    const char* dialog;
    int32_t answer;
    bool leaves;
  };
  const Case cases[] = {
      {false, "LocMenuMiniGame", 6, true}, {true, "LocMenuMiniGame", 6, true}, {false, "YesNo", 1, true},
      {true, "LocMenuMiniGame", 5, false},
  };
  for (const Case& c : cases) {
    events.clear();
    // The static shadow fields and the script log outlive a window, so each case clears them.
    TShadow::PopName.clear();
    TShadow::NextScript.clear();
    script.scripts.clear();
    // Saved tutor progress makes the game count as started.
    GetGameProgress().GetLocInfo("MG01Window").tutorialMark = c.started ? 2 : -1;
    TestGame& g = Make(true, true);
    ASSERT_EQ(g.IsStarted(), c.started);
    GetGameProgress().GetLocInfo("MG01Window").tutorialMark = 4;
    Press("menu");
    EXPECT_TRUE(g.IsMenuOpen());
    Answer(c.dialog, c.answer);
    EXPECT_FALSE(g.IsMenuOpen());
    const auto shadows = std::count(script.scripts.begin(), script.scripts.end(), "DoModal('scripts/shadow.lua')");
    EXPECT_EQ(shadows, c.leaves ? 1 : 0) << c.answer;
    if (c.leaves) {
      EXPECT_EQ(TShadow::PopName + " " + TShadow::NextScript, "MG01Window scripts/mainmenu.lua");
      EXPECT_EQ(GetGameProgress().GetLocInfo("MG01Window").tutorialMark, c.started ? 4 : -1) << c.started;
      EXPECT_EQ(Has("tutor save"), c.started);
    }
    EXPECT_EQ(g.GetSkipState(), 0);
  }
}

// The win message is refused while the overlay hides, and again while the tutor waits, which tells
// it OnAllItemsFound. Once lit and not waiting, it sends OnLevelEnd, routes the win label and
// restores the arrow cursor.
TEST_F(MiniGameTest, WinMessageWaitsForTheOverlayAndTheTutor) {
  TestGame& g = Make(false, false);
  g.GetOverlay()->StartHiding();
  EXPECT_FALSE(g.ShowWinMessage("minigameWinMsg1_1"));
  g.GetOverlay()->StartLighting();
  g.GetOverlay()->Update(1.0f);
  lastTutor->waiting = true;
  EXPECT_FALSE(g.ShowWinMessage("minigameWinMsg1_1"));
  EXPECT_TRUE(Has("tutor event OnAllItemsFound"));
  lastTutor->waiting = false;
  events.clear();
  script.scripts.clear();
  EXPECT_TRUE(g.ShowWinMessage("minigameWinMsg1_1"));
  EXPECT_FALSE(Has("tutor event OnAllItemsFound"));  // told once
  EXPECT_TRUE(Has("tutor event OnLevelEnd"));
  EXPECT_EQ(lastTutor->lastEvent.number, 1);  // the event carries the number 1 and no value
  EXPECT_TRUE(lastTutor->lastEvent.value.empty());
  EXPECT_TRUE(Has("win minigameWinMsg1_1"));
  EXPECT_STREQ(g.GetCurrentCursorName().CStr(), "cursor/cursor");
}

TEST_F(MiniGameTest, CloseGameRoutes) {
  struct Case {
    const char* section;
    bool gameFinished;
    bool hasLocation;
    std::vector<std::string> expected;
  };
  // The routes in order: the location game; the main menu when no location starts; the own diary
  // sheet then diarywin; another window's diary is ignored; and a finished game goes straight to
  // the main menu.
  const Case cases[] = {
      {"", false, true, {"location MG01Window [pics/exit]"}},
      {"", false, false, {"location MG01Window [pics/exit]", "switch MG01Window scripts/mainmenu.lua []"}},
      {"<MG01Window DiarySheetNameAfterDone='sheet2'/>", false, true,
       {"diary sheet2", "switch MG01Window scripts/diarywin.lua []"}},
      {"<MG02Window DiarySheetNameAfterDone='sheet2'/>", false, true, {"location MG01Window [pics/exit]"}},
      {"", true, true, {"switch MG01Window scripts/mainmenu.lua []"}},
  };
  for (const Case& c : cases) {
    WriteSettings(c.section);
    GetGameProgress().Reset();
    // levelId is set before Make so the last case can check it survives.
    GetGameProgress().levelId = 5;
    TestGame& g = Make(false, false);
    // gameFinished is set after Make, so only CloseGame sees it.
    GetGameProgress().gameFinished = c.gameFinished ? 1 : 0;
    routes.hasLocation = c.hasLocation;
    events.clear();
    g.CloseGame();
    g.CloseGame();  // the games call it on every update after the message
    EXPECT_EQ(events, c.expected) << c.section << c.gameFinished;
    EXPECT_TRUE(GetGameProgress().lastMinigame.IsEmpty());
    if (c.gameFinished) {
      // Still finished, so the main menu shows the credits before a new game.
      EXPECT_EQ(GetGameProgress().gameFinished, 1);
      EXPECT_EQ(GetGameProgress().levelId, 5);
    }
  }
}

// A game chosen on the map goes back to the map, however far the story is,
// and leaves the story's own unfinished mini-game to "play"; the map's errand
// ends with the window, so a later story game goes on with the story.
TEST_F(MiniGameTest, AGameChosenOnTheMapGoesBackThereAndLeavesTheStoryAlone) {
  // A map-chosen game shadows back to the map without touching the story's lastMinigame or
  // gameFinished. The map flag stays set until the window is destroyed.
  for (const bool gameFinished : {false, true}) {
    GetGameProgress().Reset();
    GetGameProgress().lastMinigame = "scripts/mg02.lua";
    GetGameProgress().gameFinished = gameFinished ? 1 : 0;
    SetNeedGoFromGame2Map(true);
    TestGame& g = Make(false, false, "MG10Window");
    EXPECT_TRUE(g.IsFromMap());
    events.clear();
    g.CloseGame();
    g.CloseGame();
    EXPECT_EQ(events, (std::vector<std::string>{"shadow MG10Window scripts/map.lua"})) << gameFinished;
    EXPECT_STREQ(GetGameProgress().lastMinigame.CStr(), "scripts/mg02.lua");
    EXPECT_EQ(GetGameProgress().gameFinished, gameFinished ? 1 : 0);
    EXPECT_TRUE(GetNeedGoFromGame2Map());
    game.reset();
    EXPECT_FALSE(GetNeedGoFromGame2Map());
  }
  GetGameProgress().Reset();
  TestGame& story = Make(false, false, "MG02Window");
  EXPECT_FALSE(story.IsFromMap());
  // A story game records its own window name as lastMinigame.
  EXPECT_STREQ(GetGameProgress().lastMinigame.CStr(), "MG02Window");
  events.clear();
  story.CloseGame();
  EXPECT_EQ(events, (std::vector<std::string>{"location MG02Window [pics/exit]"}));
}

TEST_F(MiniGameTest, TheLevelIsChosenAtConstructionAndTheSelectionConsumed) {
  // Level id 12 with selection 3 gives level 1 and clears the selection. The second window, with
  // selection 0, gets level 2, matching rows of ChooseMiniGameLevel's table.
  GetGameProgress().levelId = 12;
  SelectedMiniGameLevel = 3;
  Make();
  EXPECT_EQ(CurrentMiniGameLevel, 1);
  EXPECT_EQ(SelectedMiniGameLevel, 0);
  Make();
  EXPECT_EQ(CurrentMiniGameLevel, 2);
}

TEST_F(MiniGameTest, ScriptFunctionsReachTheWindowAndNotADestroyedOne) {
  Make(false, false);
  events.clear();
  // `kept` holds a copy of the function, so it outlives the global.
  ASSERT_EQ(qxlua::lua_dostring(L, "SetGameWin() RestartGame(true) kept = SetGameWin"), 0);
  EXPECT_TRUE(Has("SetGameWin"));
  EXPECT_TRUE(Has("RestartGame full"));
  game.reset();
  events.clear();
  EXPECT_TRUE(GlobalIsNil("SetGameWin"));
  EXPECT_TRUE(GlobalIsNil("RestartGame"));
  // After destruction the globals are nil, and the kept copy runs without error and logs nothing.
  EXPECT_EQ(qxlua::lua_dostring(L, "kept()"), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(MiniGameTest, CheatWinsOncePerWindowWhenSwitchedOn) {
  struct Case {
    float cheat;
    int wins;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
    // The reader captures the current case by reference; only the Cheet key is overridden and
    // every other key returns its default.
    SetCommonFloatReader([&](const char* key, float def) { return std::string(key) == "Cheet" ? c.cheat : def; });
    events.clear();
    TestGame& g = Make(false, false);
    // Two button-2 clicks give one win with Cheet 1 and none with Cheet 0.
    g.OnMouseButton({1, 1}, 2);
    g.OnMouseButton({1, 1}, 2);
    int wins = 0;
    for (const std::string& e : events) wins += e == "SetGameWin";
    EXPECT_EQ(wins, c.wins) << c.cheat;
  }
  // Restores the default reader for later tests.
  SetCommonFloatReader(nullptr);
}

TEST_F(MiniGameTest, WithoutAPaneTheWholeWindowIsField) {
  WriteFile("scripts/minigame.xml",
            "<m><buttmenu descript='" + ButtonDescriptor("menu", 0, 0) + "'/><butskip descript='" +
                ButtonDescriptor("butskip", 0, 0) + "'/><butstart descript='" + ButtonDescriptor("butstart", 0, 0) +
                "'/><buthint descript='" + ButtonDescriptor("buthint", 0, 0) +
                "'/><shadow descript='pics/shadow;0,0,1024,768;0.5;0.6'/></m>");
  // The settings have no pane, so the whole window is field: x 1000 still gets the field cursor,
  // and the call returns false.
  tutorShown = false;
  TestGame& g = Make(false, false);
  EXPECT_EQ(g.GetPane(), nullptr);
  EXPECT_FALSE(g.UpdateGameCursor({1000, 300}, "cursor/field", "cursor/cursor", {0, 0}));
  EXPECT_STREQ(g.GetCurrentCursorName().CStr(), "cursor/field");
}

TEST_F(MiniGameTest, CursorFollowsTheFieldAndThePane) {
  tutorShown = false;
  TestGame& g = Make(false, false);
  // x 100 is field (false, field cursor), and x 850 is inside the pane from 834 to 1024 (true,
  // arrow).
  EXPECT_FALSE(g.UpdateGameCursor({100, 300}, "cursor/field", "cursor/cursor", {0, 0}));
  EXPECT_STREQ(g.GetCurrentCursorName().CStr(), "cursor/field");
  EXPECT_TRUE(g.UpdateGameCursor({850, 300}, "cursor/field", "cursor/cursor", {0, 0}));
  EXPECT_STREQ(g.GetCurrentCursorName().CStr(), "cursor/cursor");
}

}  // namespace

namespace {

TEST_F(MiniGameTest, TheFieldCursorPointsWithTheFieldsHotSpot) {
  struct HotSpots : FakeArrow {
    void SetCursorImageAt(const std::shared_ptr<TTexture>& image, int x, int y) override {
      seen.push_back(std::to_string(x) + "," + std::to_string(y) + (image ? "" : " none"));
    }
    std::vector<std::string> seen;
  } hotSpots;
  shelf.Add("cursor/field", 32, 32);
  tutorShown = false;
  TestGame& g = Make(false, false);
  // Installed after Make, so only the two cursor updates are seen. The hot spot (16,30) reaches
  // the platform once, and the repeat with the same cursor sends nothing.
  SetCursorPlatform(&hotSpots);
  EXPECT_FALSE(g.UpdateGameCursor({100, 300}, "cursor/field", "cursor/cursor", {16, 30}));
  EXPECT_FALSE(g.UpdateGameCursor({110, 300}, "cursor/field", "cursor/cursor", {16, 30}));  // already set
  SetCursorPlatform(&arrow);
  EXPECT_EQ(hotSpots.seen, std::vector<std::string>{"16,30"});
}

// The base owns the particle system a game gives it: updated with the
// window, reset at the win, given its textures again after a restore and
// deleted with the window (the leak checker sees the last).
TEST_F(MiniGameTest, TheParticleSystemLivesAndDiesWithTheWindow) {
  struct Access : TMiniGameWidget {
    // A pointer-to-member formed inside a derived class may name the protected particles_, which
    // lets the test reach it on a plain TMiniGameWidget.
    static ParticlesSystem_t*& Of(TMiniGameWidget& w) { return w.*(&Access::particles_); }
  };
  TestGame& g = Make(false, false);
  // The system is allocated raw and handed to the window, which then owns and deletes it.
  Access::Of(g) = new ParticlesSystem_t;
  EXPECT_TRUE(g.Update());
  g.RefreshTextures();
  EXPECT_TRUE(g.ShowWinMessage("minigameWinMsg"));
  // After the win the system is reset but not deleted.
  EXPECT_NE(Access::Of(g), nullptr);
}

TEST_F(MiniGameTest, MusicComesFromTheSharedGeneratorOrTheWindowsOwnChoice) {
  struct Case {
    const char* extra;
    const char* expected;  // null: one of a, b, c by the shared generator
  };
  const Case cases[] = {
      {"<sound musicCount='3' music1='a' music2='b' music3='c'/>", nullptr},
      {"<sound musicCount='3' music1='a' music2='b' music3='c' boss='z'/><MG01Window musicDesc='boss'/>", "z"},
      {"<sound music1='a'/>", ""},
  };
  for (const Case& c : cases) {
    WriteSettings(c.extra);
    // After the reset, a default-built generator is expected to give the same first value as the
    // shared one. For example, r = 0.5 gives 'a' + int(1.5), that is 'b'.
    TMiniGameWidget::ResetSharedRandom();
    TMersenneTwister same;
    const double r = same.NextDouble();
    TestGame& g = Make();
    const std::string expected = c.expected ? c.expected : std::string(1, char('a' + int(r * 3)));
    EXPECT_EQ(g.GetMusicTrack(), expected) << c.extra;
  }
}

}  // namespace
