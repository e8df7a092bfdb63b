/*
 * Builds a scene harness on a temporary data tree. The constructor moves the process into the
 * temporary folder, writes the settings file and the pond level, and registers the global window
 * manager, Lua state, cursor platform, pictures and sound builder. TearDown closes the windows and
 * the Lua state first. The destructor then releases every global the scenes create and returns to
 * the previous working folder. Each WriteFile registers the folder again, so a file written during
 * a test can be found. Load points the next location at a level and runs Init on a new scene, so
 * tests can add or rewrite levels before loading.
 */
#pragma once
// A scene harness: a temporary data tree with "scripts/maingameres.xml" and
// small level files, pictures on a shelf, a window manager and a script
// state for the main game window, and a fresh player progress.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/log.h"
#include "core/files/prefs.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "game/host/gameglobals.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorplatform.h"
#include "game/ui/hidingflag.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"
#include "lua/lualib.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/game/sound/soundfixture.h"
#include "tests/game/support/recordinghost.h"
#include "tests/game/ui/gamewindowtesting.h"

// The pond: a background, a duck with its companions, a frog, a lily, a
// boat that yields a tool, and a sign that plays the entry effect.
inline const char* kPondLevel = R"xml(<Level>
  <Common music="" DiarySheetNameAfterDone="sheet2" OpenDiaryPage="3" ShowFinalMessageBox="0" InfoGameWinScript="Win()"/>
  <Pict name="pond" pos="5,6" needStartEffectForLastPict="EffEntry">
    <Item name="back" pos="0,0" CanSelect="0"/>
    <Item name="duck" pos="10,10"/>
    <Item name="duck_" pos="10,10"/>
    <Item name="duck_reflect" pos="10,40"/>
    <Item name="duck_glow" pos="8,8"/>
    <Item name="frog" pos="100,10"/>
    <Item name="lily" pos="200,10"/>
    <Item name="boat" pos="300,10" Tool="oar"/>
    <Item name="sign" pos="400,10"/>
  </Pict>
  <List name="first" lineHeight="20" lineShiftY="26" lineShiftX="180" fontname="f" color="0,0,0,255" rect="0,600,100,20" numRows="3">
    <Item name="duck"/><Item name="frog"/>
  </List>
  <List name="second" lineHeight="20" lineShiftY="26" lineShiftX="180" fontname="f" color="0,0,0,255" rect="0,600,100,20" numRows="3">
    <Item name="lily"/><Item name="boat"/>
  </List>
  <GameTutor><item id="1" OnChangeItemsList="second"><text name="tutor_second"/></item></GameTutor>
</Level>)xml";

// Written to scripts/maingameres.xml by the constructor; the button descriptions use the b/n, b/p
// and b/h pictures placed on the shelf.
inline const char* kSettings = R"(<MainGameRes autotyping_interval="250" speedFlyHintEff="640" obliterateColor="255,0,0,255"
  GenderLettersImgPos="12,34">
  <hintdef descript="30;900,600,100,100;hintfill" buthint="buthint;900,600,100,100;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h"/>
  <pausetext descript="f;20;100,100,300,40;255,255,255,255"/>
  <buttmenu descript="menu;900,700,100,40;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h"/>
</MainGameRes>)";

// A cursor platform that draws nothing and always reports the arrow as shown.
class SceneArrow : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>&) override {}
  void SetHardwareCursor(bool) override {}
  bool IsArrowShown() const override { return true; }
  void ShowArrow(bool) override {}
};

class SceneTest : public WindowTest {
 protected:
  // The Lua state is opened before the constructor body so it can be registered as the game's
  // script state below.
  SceneTest() : L(qxlua::lua_open()) {
    ResetFileSystemForTests();
    char buf[4096];
    // If the current folder cannot be read, "/" is restored instead.
    oldCwd = getcwd(buf, sizeof buf) ? buf : "/";
    // Relative paths used by the game now resolve inside the temporary folder.
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
    std::filesystem::create_directories(dir / "user");
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    SetLogFolder(dir.path().c_str());
    WriteFile("scripts/maingameres.xml", kSettings);
    WriteFile("levels/pond.xml", kPondLevel);
    SetWindowManager(&manager);
    SetGameScriptState(L);
    SetCursorPlatform(&arrow);
    // One 40x30 picture for every picture of the pond level, so each Item there has pixels.
    for (const char* name : {"back", "duck", "duck_", "duck_reflect", "duck_glow", "frog", "lily", "boat", "sign"})
      shelf.Add(name, 40, 30);
    for (const char* name : {"b/n", "b/p", "b/h"}) shelf.Add(name, 100, 40);
    SetAppActive(true);
    GetGameProgress().Reset();
    SetNextLocName("pond");
    // A fixed seed keeps the item lists' choices the same on every run.
    SetItemListSeedSource([] { return 5u; });
    RegisterSoundDataSourceBuilder("ogg", &sounds);
  }
  // Globals are released in roughly the reverse order they are set up, and the working folder is
  // restored last.
  ~SceneTest() override {
    SetItemListSeedSource(nullptr);
    SetMainGameRes(nullptr);
    ClearSoundDataSourceBuilders();
    FreeGameParticlesSystem();
    DestroyPlayerProfiles();
    FreeModalStack();
    DestroyCursorManager();
    SetCursorPlatform(nullptr);
    SetBoardHidingFlag(false);
    GetGameProgress().Reset();
    ResetGameGlobals();
    SetLogFolder(nullptr);
    ResetFileSystemForTests();
    if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot restore the current folder";
  }
  // Runs before the destructor: pending windows are deleted while the window manager and script
  // state are still registered, then the Lua state is closed.
  void TearDown() override {
    manager.DeletePendingWindows();
    SetGameScriptState(nullptr);
    qxlua::lua_close(L);
    SetWindowManager(nullptr);
  }
  // The file index is rebuilt after each write, so the new file can be found right away.
  void WriteFile(const std::string& path, const std::string& text) {
    dir.Write(path, text);
    RegisterFolderFiles(dir.path(), "");
  }
  // The next location name must be set before Init, which loads that level.
  std::unique_ptr<MainGameRes_t> Load(const char* location = "pond") {
    SetNextLocName(location);
    auto scene = std::make_unique<MainGameRes_t>();
    scene->Init();
    return scene;
  }
  std::string Log() const { return dir.Read("logfile.txt"); }
  // The pushed value is popped again, so the Lua stack keeps its size.
  bool GlobalIsNil(const char* name) {
    qxlua::lua_getglobal(L, name);
    const bool nil = qxlua::lua_isnil(L, -1);
    qxlua::lua_pop(L, 1);
    return nil;
  }
  static TPrefsConfig Config() {
    TPrefsConfig c;
    c.encryptionKey = "abcdefghIJKL";
    c.installKey = "test";
    return c;
  }

  TempFolder dir;
  std::string oldCwd;
  qxlua::lua_State* L;
  SceneArrow arrow;
  FakeSoundSystem sys;
  PictureShelf shelf;
  GameTestSoundBuilder sounds;
  RecordingHost host;
};
