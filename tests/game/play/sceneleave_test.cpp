// Winning and leaving a location on a real main game window: completion with
// and without the final message, and where the game goes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/files/fileindex.h"
#include "core/runtime/message.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/scenehandover.h"
#include "game/play/sceneobserver.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

// Calls are kept in the order made; Has only asks whether a call happened at all.
struct Calls {
  std::vector<std::string> list;
  bool Has(const std::string& call) const { return std::find(list.begin(), list.end(), call) != list.end(); }
};

// Each override writes one line naming the script or sheet it was given, so a test can compare
// where the game would go without opening any screen; StartLocationGame reports success.
class RecordedHandOver : public SceneHandOver_t {
 public:
  explicit RecordedHandOver(Calls* calls) : calls(calls) {}
  void SwitchScreen(TWindow*, const TSharedString& script, const TSharedString&) override {
    calls->list.push_back(std::string("switch ") + script.CStr());
  }
  void ChangeWithShadow(TWindow*, const TSharedString& script, bool, const TSharedString&) override {
    calls->list.push_back(std::string("shadow ") + script.CStr());
  }
  void StartShadowTransition(TWindow*, const TSharedString& script, const TSharedString& splash) override {
    calls->list.push_back(std::string("splash ") + script.CStr() + " " + splash.CStr());
  }
  bool StartLocationGame(TWindow*) override {
    calls->list.push_back("location game");
    return true;
  }
  void SetDiaryOpenParams(const TSharedString& sheet, const TSharedString&, const TSharedString&) override {
    calls->list.push_back(std::string("diary ") + sheet.CStr());
  }
  void RunTransitionLines(TWindow*) override { calls->list.push_back("transition"); }

 private:
  Calls* calls;
};

// Only the sounds are kept; the chime check counts level_complete in played.
struct Sounds : SceneObserver_t {
  void OnSound(const std::string& name) override { played.push_back(name); }
  std::vector<std::string> played;
};

class SceneLeaveTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // The recorder is installed before any window is made, so every leave in the test goes to it.
    SetSceneHandOver(std::make_unique<RecordedHandOver>(&calls));
    GetGameProgress().Reset();
  }
  void TearDown() override {
    // Reset runs first so the window is destroyed while the recorder is still installed.
    Reset();
    SetSceneHandOver(nullptr);
    FileSystemTest::TearDown();
  }
  // Between the cases of a table: no window, no scene, a fresh progress.
  void Reset() {
    window.reset();
    SetMainGameRes(nullptr);
    GetGameProgress().Reset();
    // The next location name is cleared so a case never opens the previous case's location.
    SetNextLocName(TSharedString());
    calls.list.clear();
    sounds.played.clear();
  }
  // The map offers "scripts/mg01.lua" as its puzzle "hedge".
  void UseLevels(const std::string& levels, const std::string& tools = "") {
    // The MG button's picture names and box are only there for the map menu to load; the tests use
    // the puzzle name hedge and its path.
    dir.Write("data/main.xml", "<Main><Levels>" + levels + "</Levels><Tools>" + tools +
                                   "</Tools><MapMgMenu><MG Butt='hedge;0,0,9,9;n;p;h' path='scripts/mg01.lua'/>"
                                   "</MapMgMenu></Main>");
    // The data files are registered before LoadMainXml runs so it can read the new main.xml.
    RegisterFolderFiles(dir / "data", "");
    LoadMainXml(false);
  }
  // A main game window on the location, its scene attached.
  MainGameRes_t* Open(const char* location) {
    // The location is named before the TMainGame is constructed, and the scene is then attached to
    // the window and given the sound recorder.
    SetNextLocName(location);
    window = std::make_unique<TMainGame>();
    MainGameRes_t* scene = window->GetScene();
    scene->AttachWindow(window.get());
    scene->observer = &sounds;
    return scene;
  }

  Calls calls;
  Sounds sounds;
  std::unique_ptr<TMainGame> window;
};

TEST_F(SceneLeaveTest, CompletionWithAndWithoutTheFinalMessage) {
  // The same win runs twice, with and without the final message box, each time on a fresh window
  // and progress.
  for (const bool message : {true, false}) {
    Reset();
    UseLevels("<Level id='1'><Chapt id='1'><Loc filename='a'/><Loc filename='b'/></Chapt></Level>");
    MainGameRes_t* scene = Open("a");
    scene->win.showFinalMessageBox = message;
    GetGameProgress().lastNotCompletedLocation = "a";  // as the saves during play left it
    // One update handles the pending completion: the location is marked done, the final message id
    // is set and, only with the message, the chime plays.
    scene->win.completionPending = true;
    scene->Update(0.016f, 16);
    EXPECT_TRUE(scene->win.finished) << message;
    EXPECT_FALSE(scene->win.completionPending) << message;
    EXPECT_EQ(GetGameProgress().GetLocInfo("a").state, 1) << message;
    // What the win saves never names the won location as left unfinished.
    EXPECT_TRUE(GetGameProgress().lastNotCompletedLocation.IsEmpty()) << message;
    EXPECT_EQ(GetGameFinMsgId(), TSharedString("finmsg_a")) << message;
    const bool chimed = std::count(sounds.played.begin(), sounds.played.end(), "level_complete") == 1;
    EXPECT_EQ(chimed, message);
    // Without the message the location is left at once; with it the message's OK leaves.
    EXPECT_EQ(calls.Has("location game"), !message) << message;
    // A second update alone does not leave while the message is up.
    scene->Update(0.016f, 16);
    EXPECT_EQ(calls.Has("location game"), !message) << message;
    scene->win.finalSequenceDone = true;  // what the message's OK does
    scene->Update(0.016f, 16);
    EXPECT_TRUE(calls.Has("location game")) << message;
  }
}

TEST_F(SceneLeaveTest, WhereTheGameGoesAfterAWonLocation) {
  struct Case {
    const char* what;
    const char* levels;
    const char* location;
    std::vector<const char*> passed;
    std::vector<std::string> want;
    int32_t gameFinished, levelAfter;
    const char* nextLocation;
  } cases[] = {
      {"the next location of the chapter", "<Level id='1'><Chapt id='1'><Loc filename='a'/><Loc filename='b'/></Chapt></Level>",
       "a", {"a"}, {"location game"}, 0, 1, "b"},
      {"the last location of the last level finishes the game",
       "<Level id='1'><Chapt id='1'><Loc filename='a'/></Chapt></Level>", "a", {"a"},
       {"shadow scripts/mainmenu.lua", "transition"}, 1, 2, ""},
      {"a finished game still plays the last level's mini-game",
       "<Level id='1' mgame='scripts/mg_end.lua'><Chapt id='1'><Loc filename='a'/></Chapt></Level>", "a", {"a"},
       {"shadow scripts/mg_end.lua", "transition"}, 1, 2, ""},
      {"a complete level leads to its mini-game",
       "<Level id='1' mgame='scripts/mg01.lua'><Chapt id='1'><Loc filename='a'/></Chapt></Level>"
       "<Level id='2'><Chapt id='5'><Loc filename='c'/></Chapt></Level>",
       "a", {"a"}, {"shadow scripts/mg01.lua", "transition"}, 0, 2, ""},
  };
  for (const Case& c : cases) {
    // Each case reloads its own levels and reopens the location, so no state of an earlier case is
    // seen.
    Reset();
    UseLevels(c.levels);
    Open(c.location);
    // Marking the passed locations done makes the won one count as completed for LeaveLocation.
    for (const char* name : c.passed) GetGameProgress().GetLocInfo(name).state = 1;
    // Where the game goes is read from the recorded hand-over calls: the next location, the main
    // menu, or a level's mini-game, each followed by the transition.
    window->LeaveLocation();
    EXPECT_EQ(calls.list, c.want) << c.what;
    EXPECT_EQ(GetGameProgress().gameFinished, c.gameFinished) << c.what;
    EXPECT_EQ(GetGameProgress().levelId, c.levelAfter) << c.what;
    // Only the level's mini-game that the map offers is a puzzle reached.
    EXPECT_EQ(GetGameProgress().HasMgName("hedge"), std::string(c.levels).find("mg01") != std::string::npos) << c.what;
    if (*c.nextLocation) { EXPECT_EQ(GetNextLocName(), TSharedString(c.nextLocation)) << c.what; }
  }
}

TEST_F(SceneLeaveTest, FinishingEveryItemCompletesAtOnceWithoutALetter) {
  UseLevels("<Level id='1'><Chapt id='1'><Loc filename='a'/><Loc filename='b'/></Chapt></Level>");
  MainGameRes_t* scene = Open("a");
  scene->win.showFinalMessageBox = false;
  // Finishing every item without the message marks the location done and the final sequence
  // finished at once, so one update leaves.
  scene->FinishAllItems();
  EXPECT_TRUE(scene->win.finished);
  EXPECT_EQ(GetGameProgress().GetLocInfo("a").state, 1);
  EXPECT_TRUE(scene->win.finalSequenceDone);
  scene->Update(0.016f, 16);
  EXPECT_TRUE(calls.Has("location game"));
}

TEST_F(SceneLeaveTest, ButtonMessages) {
  UseLevels("<Level id='1'><Chapt id='1'><Loc filename='a'/></Chapt></Level>", "<Tool id='pause'/>");
  MainGameRes_t* scene = Open("a");
  // A tool id comes first: the information window, not the pause.
  TMessage pause(3, "pause");
  EXPECT_TRUE(scene->OnMessage(&pause));
  EXPECT_FALSE(window->GetOverlay()->IsRunning());
  struct Case {
    const char* name;
    int32_t type;
    bool finished, handled;
  } cases[] = {
      {"options", 3, false, true},  {"list", 3, false, true},          {"map", 3, true, true},
      {"menu", 3, true, true},      {"pause", 3, true, true},          {"but_x", 3, false, true},
      {"but_SecretTool", 3, false, false},  // no secret tools pane
      {"but_HideSecretTool", 3, false, false}, {"butLetter_ok", 3, false, false},
      {"butSkipVideo", 3, false, false}, {"nothing", 3, false, false}, {"menu", 1, false, false},
  };
  for (const Case& c : cases) {
    // map, menu and pause are taken only while the location is won; the same name with type 1 is
    // not handled.
    scene->win.finished = c.finished;
    // Starting each case on screen 2 lets but_x show that it goes back to screen 1.
    scene->screens.current = 2;
    TMessage message(c.type, c.name);
    EXPECT_EQ(scene->OnMessage(&message), c.handled) << c.name;
    if (std::string(c.name) == "but_x") { EXPECT_EQ(scene->screens.current, 1); }
  }
  // With the window detached, even options goes unanswered.
  scene->AttachWindow(nullptr);
  TMessage message(3, "options");
  EXPECT_FALSE(scene->OnMessage(&message));  // a scene without a window answers nothing
}

}  // namespace
