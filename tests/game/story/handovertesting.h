#pragma once
// The menus' window fixture over a small level table (two levels, the first
// with a comics, a mini-game and a second location with a comics of its own).

#include <string>

#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/story/screenhandover.h"
#include "game/story/shadow.h"
#include "tests/game/menus/menutesting.h"

class HandOverTest : public MenuTest {
 protected:
  void SetUp() override {
    ResetFileSystemForTests();
    RegisterFolderFiles(std::string(QX_TEST_DATA_DIR) + "/game/menus/fixtures/handover", "");
    LoadMainXml(false);
    GetGameProgress() = GameProgress_t();
    GetGameProgress().levelId = 1;
    GetGameProgress().chapterId = 1;
    SetSplashInfo("", "", "");
    SavedBackground() = "";
    ResetShadowStatics();
  }
  void TearDown() override {
    MenuTest::TearDown();
    GetGameProgress() = GameProgress_t();
    ResetShadowStatics();
    ResetFileSystemForTests();
    LoadMainXml(false);
  }
  static void ResetShadowStatics() {
    TShadow::PopName.clear();
    TShadow::NextScript.clear();
    TShadow::RunScriptAsText = false;
    TShadow::Background = "";
    TShadow::FadingIn = true;
    TShadow::SharedPicture.reset();
    TShadow::ChangeLocInfo = ChangeLocInfo_t();
  }
  // "pop > next [background]" of the transition that was set up.
  static std::string Transition() {
    return TShadow::PopName + " > " + TShadow::NextScript + " [" + TShadow::Background.CStr() + "]";
  }
};
