// The real program is killed (SIGKILL: no shut-down, no last save) at points
// of play and started again: the preferences file always loads, no copy of
// it is set aside as damaged, and the player's progress is what the last
// save before the kill wrote (a new player, an unfinished garden, a won
// garden) and the game goes on from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKilled = 1000 + 9;  // ProgramRun's code for a run ended by signal 9

class ProgramKill : public ::testing::Test {
 protected:
  ProgramKill() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }

  ProgramResult Start(const std::string& steps) {
    const ProgramResult result = sandbox.Play(data.string(), "window;" + steps);
    // Every screen and button waited for came.
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
    return result;
  }

  // The saved state after a run: it loads completely and nothing was set aside.
  GameProgress_t Saved(const ProgramResult& run) {
    GameProgress_t progress;
    int players = 0;
    EXPECT_TRUE(LoadSavedProgress(sandbox, demo, progress, &players)) << run.log << run.output;
    EXPECT_EQ(players, 1);
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder()))
      EXPECT_EQ(entry.path().filename().string().find("prefs.dat.bad"), std::string::npos) << entry.path();
    return progress;
  }

  std::string Play() const { return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")); }
  // Into the garden, settled: the level's comics is skipped first while
  // it is due (a player who has been shown none yet).
  std::string IntoGarden(bool comicsDue) const {
    return (comicsDue ? demo.PressOn("ComicsSpl", demo.Descriptor("scripts/splashstart.lua", "butskip")) : "") +
           demo.Arrive("garden");
  }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
};

TEST_F(ProgramKill, ProgressSurvivesKillsInTheMenuMidSceneAndAfterLeavingALocation) {
  // In the main menu, just after the first player was created.
  // The player is saved as the name dialog closes.
  ProgramResult run = Start(Settled("FirstEnterName") + "type Robin;" +
                            demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                            Settled("MainMenu") + "kill");
  ASSERT_EQ(run.exitCode, kKilled) << run.log << run.output;
  GameProgress_t saved = Saved(run);
  EXPECT_EQ(saved.firstRun, 1);

  // Mid-garden, after three finds: nothing of the unfinished scene was
  // saved as won.
  const std::vector<std::string> finds = demo.ItemFinds("garden");
  ASSERT_GT(finds.size(), 3u);
  run = Start(Play() + IntoGarden(saved.shownComics.empty()) + finds[0] + finds[1] + finds[2] + "kill");
  ASSERT_EQ(run.exitCode, kKilled) << run.log << run.output;
  saved = Saved(run);
  EXPECT_NE(saved.GetLocInfo("garden").state, 1);

  // Right after the garden was won and left: the win was saved on leaving,
  // and the kill comes while the diary shows (it loads the library).
  run = Start(Play() + IntoGarden(saved.shownComics.empty()) + demo.FindAllItems("garden") + demo.ConfirmWin("garden") +
              Logged("scene: loading location 'library'") + "kill");
  ASSERT_EQ(run.exitCode, kKilled) << run.log << run.output;
  EXPECT_NE(run.log.find("scene: location 'garden' loaded"), std::string::npos) << run.log;
  saved = Saved(run);
  EXPECT_EQ(saved.GetLocInfo("garden").state, 1) << run.log;

  // A normal start goes on after the garden, not back into it.
  run = Start(Play() + Logged("scene: loading location 'library'") + "quit");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_NE(run.log.find("scene: loading location 'library'"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("scene: loading location 'garden'"), std::string::npos) << run.log;
  saved = Saved(run);
  EXPECT_EQ(saved.GetLocInfo("garden").state, 1);
}

}  // namespace
