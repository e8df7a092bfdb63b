/*
 * Sets up a TMiniGameWidget to run without the real game around it. TestGame, FakeTutor and
 * FakeRoutes all append to one shared events vector, so a test reads calls and screen changes as
 * plain strings in the order they happened. The MiniGameTest constructor installs the globals the
 * widget needs before any window is made. TearDown then destroys the window while the Lua state
 * and window manager still exist, and the destructor undoes the remaining globals. GameWindowTest
 * builds on the same setup to run a real game class against a level file it writes.
 */
#pragma once
// A mini-game window harness: a temporary data tree with the shared
// settings file, recording tutor and hand-over, a test game and pictures.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "core/files/filepath.h"
#include "core/files/fileindex.h"
#include "core/runtime/message.h"
#include "core/text/textblock.h"
#include "game/ui/animbutton.h"
#include "game/data/commonvalues.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorplatform.h"
#include "game/host/gameglobals.h"
#include "game/data/gameprogress.h"
#include "game/ui/hidingflag.h"
#include "game/minigames/minigamelevel.h"
#include "game/minigames/minigamewidget.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/game/sound/soundfixture.h"
#include "tests/game/ui/gamewindowtesting.h"


// The result is name;x,y,40,20 followed by a fixed tail ending in the four picture names that the
// fixture adds to the shelf at 40x20. For example, ("menu", 900, 700) gives
// "menu;900,700,40,20;…".
inline std::string ButtonDescriptor(const char* name, int x, int y) {
  return std::string(name) + ";" + std::to_string(x) + "," + std::to_string(y) +
         ",40,20;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h;b/d";
}

// The buttons stand in a column at x 900, at y 700 (menu), 600 (skip), 500 (start) and 400 (hint).
// The pane has both forms at x 834, so it exists in either mode. With the 190-wide pane picture it
// spans x 834 to 1024, so later clicks at x 850 or 900 land on the pane.
inline std::string SettingsXml(const std::string& extra) {
  return "<minigame>"
         "<buttmenu descript='" + ButtonDescriptor("menu", 900, 700) + "'/>"
         "<butskip descript='" + ButtonDescriptor("butskip", 900, 600) + "'/>"
         "<butstart descript='" + ButtonDescriptor("butstart", 900, 500) + "'/>"
         "<buthint descript='" + ButtonDescriptor("buthint", 900, 400) + "'/>"
         "<shadow descript='pics/shadow;0,0,1024,768;0.5;0.6'/>"
         "<pane timed='pics/pane,834,0,pane' not_timed='pics/pane,834,0,pane'/>" + extra + "</minigame>";
}

// Logs each call into the shared vector. CloseWindow returns the test-set `dependent` flag, and
// OnGameEvent keeps the last event and always returns false.
class FakeTutor : public MiniGameTutor_t {
 public:
  explicit FakeTutor(std::vector<std::string>* log) : log(log) {}
  bool IsWindowShown() const override { return shown; }
  bool CloseWindow() override {
    log->push_back("tutor close");
    shown = false;
    return dependent;
  }
  void FinishCurrentStep() override { log->push_back("tutor finish step"); }
  void SaveProgress() override { log->push_back("tutor save"); }
  bool OnGameEvent(const GameEvent_t& event) override {
    log->push_back("tutor event " + event.name);
    lastEvent = event;
    return false;
  }
  // A step counts as waiting only while `waiting` is set, and only for OnAllItemsFound.
  bool IsStepWaitingFor(const TSharedString& name) const override { return waiting && name == "OnAllItemsFound"; }

  std::vector<std::string>* log;
  bool shown = true;
  bool dependent = false;
  bool waiting = false;
  GameEvent_t lastEvent;
};

// Logs each route as one string with the background in brackets, e.g. "switch MG01Window
// scripts/mainmenu.lua []".
class FakeRoutes : public MiniGameRoutes_t {
 public:
  explicit FakeRoutes(std::vector<std::string>* log) : log(log) {}
  void SwitchScreen(TWindow*, const TSharedString& popName, const TSharedString& script,
                    const TSharedString& background) override {
    log->push_back(std::string("switch ") + popName.CStr() + " " + script.CStr() + " [" + background.CStr() + "]");
  }
  void ShadowTo(TWindow*, const TSharedString& popName, const TSharedString& script) override {
    log->push_back(std::string("shadow ") + popName.CStr() + " " + script.CStr());
  }
  bool StartLocationGame(TWindow*, const TSharedString& popName, const TSharedString& background) override {
    log->push_back(std::string("location ") + popName.CStr() + " [" + background.CStr() + "]");
    // Returning false makes CloseGame go on to the main-menu switch, as the CloseGameRoutes cases
    // expect.
    return hasLocation;
  }
  void SetDiaryOpenParams(const TSharedString&, const TSharedString& sheet, const TSharedString&) override {
    log->push_back(std::string("diary ") + sheet.CStr());
  }
  void SetGameFinMsgId(const TSharedString& label) override { log->push_back(std::string("win ") + label.CStr()); }

  std::vector<std::string>* log;
  bool hasLocation = true;
};

// Points the widget at the testgame.xml the fixture writes and sets the two start flags before
// anything reads them. It also publishes the Lua functions so the script globals reach this
// window.
class TestGame : public TMiniGameWidget {
 public:
  TestGame(const char* name, std::vector<std::string>* log, bool waitForStart, bool startOnTutorEnd)
      : TMiniGameWidget(name), log(log) {
    gameXmlPath_ = "assets/testgame.xml";
    waitForStart_ = waitForStart;
    startOnTutorEnd_ = startOnTutorEnd;
    PublishGameScriptFunctions();
  }
  void SetGameWin() override { log->push_back("SetGameWin"); }
  void RestartGame(bool full) override { log->push_back(full ? "RestartGame full" : "RestartGame"); }
  void RestoreCursor() override { log->push_back("RestoreCursor"); }
  // The numbered games' skip handling, as their Update does it.
  bool Update() override {
    TMiniGameWidget::Update();
    // Skip state 1 means the skip was accepted; moving it to 2 makes the win happen once rather
    // than on every update.
    if (GetSkipState() == 1) {
      SetGameWin();
      SetSkipState(2);
    }
    // Always true; the pause test expects Update to keep returning true while paused.
    return true;
  }
  std::vector<std::string>* log;
};

// Cursor platform that draws nothing and always reports the arrow as shown.
class FakeArrow : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>&) override {}
  void SetHardwareCursor(bool) override {}
  bool IsArrowShown() const override { return true; }
  void ShowArrow(bool) override {}
};

class MiniGameTest : public WindowTest {
 protected:
  // Members are initialized in declaration order, so `events` exists before `routes` is bound to
  // it and L is open before the body installs it.
  MiniGameTest() : L(qxlua::lua_open()), routes(&events) {
    ResetFileSystemForTests();
    char buf[4096];
    // If getcwd fails, the saved folder falls back to "/".
    oldCwd = getcwd(buf, sizeof buf) ? buf : "/";
    // Moving into the temporary folder makes the relative paths such as "assets/testgame.xml" and
    // "scripts/minigame.xml" resolve inside it.
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "scripts");
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    // ShadowExit supplies the "pics/exit" background seen in the location route, and the empty
    // GameTutor makes the factory below run.
    WriteFile("assets/testgame.xml", "<game><ShadowExit texture='pics/exit'/><GameTutor/></game>");
    WriteSettings("");

    SetWindowManager(&manager);
    SetGameScriptState(L);
    SetCursorPlatform(&arrow);
    // Registers picture sizes: 40x20 for the button pictures, the full 1024x768 for the shadow,
    // and 190x768 for the pane.
    for (const char* name : {"b/n", "b/p", "b/h", "b/d"}) shelf.Add(name, 40, 20);
    shelf.Add("pics/shadow", 1024, 768);
    shelf.Add("pics/pane", 190, 768);
    SetAppActive(true);
    SetMiniGameRoutes(&routes);
    // Every window's tutor becomes a FakeTutor on the same log, shown or not according to
    // tutorShown at creation. The window owns it through the returned unique_ptr, and lastTutor
    // keeps a non-owning pointer to the newest one.
    SetMiniGameTutorFactory([this](TWindow*, MiniGameTutorListener_t*, const TiXmlElement*, const TSharedString&) {
      auto tutor = std::make_unique<FakeTutor>(&events);
      tutor->shown = tutorShown;
      lastTutor = tutor.get();
      return tutor;
    });
    // Clean progress and no selection let the level choice and the started state follow only what
    // each test sets.
    GetGameProgress().Reset();
    SelectedMiniGameLevel = 0;
  }
  // Runs after TearDown and clears the remaining globals and saved progress, so no state leaks
  // into the next test.
  ~MiniGameTest() override {
    SetMiniGameTutorFactory(nullptr);
    SetMiniGameRoutes(nullptr);
    FreeModalStack();
    DestroyCursorManager();
    SetCursorPlatform(nullptr);
    SetBoardHidingFlag(false);
    GetGameProgress().Reset();
    ResetFileSystemForTests();
    // A failed chdir is reported as a test failure instead of being ignored.
    if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot restore the current folder";
  }
  void TearDown() override {
    // The window goes first, while the Lua state still exists, because its destruction clears its
    // script globals (checked by ScriptFunctionsReachTheWindowAndNotADestroyedOne).
    game.reset();
    // Windows queued for deletion are freed before the manager is unset.
    manager.DeletePendingWindows();
    SetGameScriptState(nullptr);
    qxlua::lua_close(L);
    SetWindowManager(nullptr);
  }
  // Writes a file of the temporary tree and makes the file layer see it.
  void WriteFile(const std::string& path, const std::string& text) {
    dir.Write(path, text);
    // The whole folder is registered again after each write, so a file written mid-test becomes
    // visible.
    RegisterFolderFiles(dir.path(), "");
  }
  // The sound fake owns the framework clock while it lives.
  void Advance(uint32_t ms) {
    time.Advance(ms);
    // Both clocks move by the same ms, so timed code and sound see the same time.
    sys.now += ms;
  }
  void WriteSettings(const std::string& extra) { WriteFile("scripts/minigame.xml", SettingsXml(extra)); }

  // Reassigning `game` destroys the previous window only after the new one has been constructed
  // and handed its log.
  TestGame& Make(bool waitForStart = true, bool startOnTutorEnd = true, const char* name = "MG01Window") {
    game = std::make_unique<TestGame>(name, &events, waitForStart, startOnTutorEnd);
    // PostInit with a default MapStyle builds the common layout, and `current` makes Press and
    // Answer reach this window.
    game->PostInit(MapStyle{});
    current = game.get();
    return *game;
  }
  void Press(const char* button) {
    // The message goes straight to OnMessage with the button's name, so no mouse hit-testing is
    // involved.
    TMessage message(kButtonPress, button);
    current->OnMessage(&message);
  }
  void Answer(const char* dialog, int32_t result) {
    TModalWindow closed;
    closed.SetName(dialog);
    // Through the modal stack when the window opened the dialog there: it
    // lights the window again as a closing dialog does.
    if (!GetModalStack()->GetEntries().empty()) {
      GetModalStack()->PopModal(&closed, result, false);
    } else {
      current->OnModalClosed(&closed, result);
    }
  }
  bool Has(const std::string& event) const {
    for (const std::string& e : events) {
      if (e == event) return true;
    }
    return false;
  }
  // Pushes the global, tests it and pops it, leaving the Lua stack as it was.
  bool GlobalIsNil(const char* name) {
    qxlua::lua_getglobal(L, name);
    const bool nil = qxlua::lua_isnil(L, -1);
    qxlua::lua_pop(L, 1);
    return nil;
  }

  // Declared first, so it is built before the constructor changes into it and destroyed last,
  // after the destructor has restored the folder.
  TempFolder dir;
  std::string oldCwd;
  qxlua::lua_State* L;
  FakeArrow arrow;
  FakeSoundSystem sys;
  PictureShelf shelf;
  std::vector<std::string> events;
  FakeRoutes routes;
  FakeTutor* lastTutor = nullptr;
  bool tutorShown = true;
  // Owns the window made by Make, while `current` may instead point at a GameWindowTest window.
  std::unique_ptr<TestGame> game;
  TMiniGameWidget* current = nullptr;  // what Press and Answer reach
};


// One real game window of type Game, opened on a level file the test writes.
template <class Game>
class GameWindowTest : public MiniGameTest {
 protected:
  void TearDown() override {
    // The real game window is destroyed before the base TearDown closes Lua and unsets the
    // manager.
    window.reset();
    MiniGameTest::TearDown();
  }
  // prepare runs on the new window before its Init (e.g. to install a fake).
  template <class Prepare>
  Game& OpenLevel(const std::string& levelFile, const std::string& level, Prepare prepare) {
    // The level file is written and registered before construction, so Init can read it.
    WriteFile(levelFile, level);
    window = std::make_unique<Game>();
    prepare(*window);
    window->Init(MapStyle{});
    window->PostInit(MapStyle{});
    current = window.get();
    return *window;
  }
  Game& OpenLevel(const std::string& levelFile, const std::string& level) {
    // The overload with no preparation uses a do-nothing prepare.
    return OpenLevel(levelFile, level, [](Game&) {});
  }
  // Updates until done() holds, at most limit times; how many it took.
  template <class Done>
  int Pump(Done done, int limit = 2000) {
    int updates = 0;
    // done() is checked before each update, so the result is 0 when it already holds; a result
    // equal to limit means it never held.
    while (!done() && updates < limit) {
      window->Update();
      ++updates;
    }
    return updates;
  }
  void Click(int32_t x, int32_t y) {
    // The move comes before the press, so the window sees the pointer there first.
    window->OnMouseMove({x, y});
    window->OnMouseDown({x, y});
    window->OnMouseUp({x, y});
  }

  std::unique_ptr<Game> window;
};
