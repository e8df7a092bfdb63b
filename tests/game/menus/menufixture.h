/*
 * Each route call is logged as one string: "switch <pop name> <script>", "start <pop name>" or
 * "diary <sheet>". PlayerMenuTest installs the file roots, log, string table, fonts, profiles and
 * routes as process-wide hooks in SetUp. TearDown clears them after the base teardown has closed
 * the windows.
 */
#pragma once
// A menu test with players in a real preferences file of a temporary folder,
// the fixture main.xml loaded, and screen hand-overs recorded.

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/log.h"
#include "core/files/prefs.h"
#include "core/text/fontcache.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/data/playerprofiles.h"
#include "game/minigames/minigamehooks.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/game/menus/menutesting.h"
#include "tests/game/support/recordinghost.h"

class RecordingRoutes : public MiniGameRoutes_t {
 public:
  void SwitchScreen(TWindow*, const TSharedString& popName, const TSharedString& script,
                    const TSharedString&) override {
    calls.push_back("switch " + std::string(popName.CStr()) + " " + script.CStr());
  }
  bool StartLocationGame(TWindow*, const TSharedString& popName, const TSharedString&) override {
    calls.push_back("start " + std::string(popName.CStr()));
    // The post-decrement compares the old value, so the call succeeds while locationsLeft was
    // above zero. With 1 only the first start succeeds; with 0 the first start already fails.
    return locationsLeft-- > 0;
  }
  void SetDiaryOpenParams(const TSharedString&, const TSharedString& sheet, const TSharedString&) override {
    calls.push_back("diary " + std::string(sheet.CStr()));
  }
  std::vector<std::string> calls;
  int locationsLeft = 1;
};

class PlayerMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    // The file system is reset and its roots set first, because the log, data files, main.xml and
    // profiles that follow are all read through them.
    ResetFileSystemForTests();
    std::filesystem::create_directories(dir / "user");
    std::filesystem::create_directories(dir / "common");
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    SetLogFolder(dir.path().c_str());
    RegisterFolderFiles(std::string(QX_TEST_DATA_DIR) + "/game/fixtures/data", "");
    host.strings.AddFile("strings.xml");
    SetGameStringTable(&host.strings);
    LoadMainXml(true);
    InstallTestFonts();
    StartProfiles();
    SetMiniGameRoutes(&routes);
  }
  void TearDown() override {
    // The base teardown runs first, so windows close while routes, strings and profiles still
    // exist; the hooks are cleared only after it.
    MenuTest::TearDown();
    SetMiniGameRoutes(nullptr);
    SetGameStringTable(nullptr);
    DestroyPlayerProfiles();
    DestroyFontCache();
    SetLogFolder(nullptr);
    ResetFileSystemForTests();
  }
  // Reads the log file afresh on each call, so it includes everything logged so far in the test.
  std::string Log() const { return dir.Read("logfile.txt"); }
  // A new profile manager over the same preferences file, as after a restart.
  void StartProfiles() {
    TPrefsConfig config;
    config.encryptionKey = "abcdefghIJKL";
    config.installKey = "test";
    // The keys never change, so each call opens the same preferences file the same way.
    CreatePlayerProfiles(config);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < GetPlayerProfiles()->GetNumUsers(); ++i)
      names.push_back(GetPlayerProfiles()->GetUserName(i).CStr());
    return names;
  }

  TempFolder dir;
  RecordingHost host;
  RecordingRoutes routes;
};
