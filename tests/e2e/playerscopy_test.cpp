// The real program with a damaged players' file beside a copy that cannot
// make it good whole, or with a copy that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFour = {"Alice", "Bob", "Carol", "Dmitri"};

class ProgramPlayersCopy : public ProgramDamagedPlayers {
 protected:
  // The four players made in the dialogs, each with progress of their own
  // (Dmitri, the last, is current).
  void FourPlayers() {
    ClearUserFolder();
    NewPlayers(kFour);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ChangePlayerProgress(sandbox, demo, i, OwnProgress(i)));
  }
  void ClearUserFolder() {
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.UserFolder())) fs::remove_all(entry.path());
  }
  // The saved players by name, each with the sheet count of their progress.
  std::vector<std::pair<std::string, int>> SavedPlayers(const ProgramResult& run) {
    std::vector<std::pair<std::string, int>> players;
    GameProgress_t current;
    int count = 0;
    EXPECT_TRUE(LoadSavedProgress(sandbox, demo, current, &count)) << run.log;
    for (int i = 0; i < count; ++i) {
      GameProgress_t progress;
      std::string name;
      EXPECT_TRUE(LoadPlayerProgress(sandbox, demo, i, progress, &name)) << run.log;
      players.emplace_back(name, progress.sheetCount);
    }
    return players;
  }
  std::string Profile() const { return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")); }
  std::string OnList(const char* button) const {
    return demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", button));
  }
  // A click on the list's row of a player, where the list's script lays
  // its rows out (listRect, one row each shiftDy down).
  std::string ChooseRow(int row) const {
    const std::string script = demo.Read("scripts/chooseplayer.lua");
    const size_t rect = script.find("listRect = \""), shift = script.find("shiftDy = ");
    EXPECT_NE(rect, std::string::npos);
    EXPECT_NE(shift, std::string::npos);
    if (rect == std::string::npos || shift == std::string::npos) return std::string();
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(std::sscanf(script.c_str() + rect + 12, "%d,%d,%d,%d", &x, &y, &w, &h), 4);
    const int step = std::atoi(script.c_str() + shift + 10);
    return ClickWhenSettled("ChoosePlayerWindow", {x + w / 2, y + h / 2 + row * step});
  }
};

// A copy that cannot be written (a folder in its place): the player is told
// once, at the first save, and plays on; saves after it write the file and
// tell nothing more.
TEST_F(ProgramPlayersCopy, ACopyThatCannotBeWrittenIsToldOnce) {
  NewPlayer("Robin");
  fs::remove(Copy());
  fs::create_directories(Copy() / "kept");
  const ProgramResult run = Start(Settled("NoCopy") + TourShot("no-copy") + Ok("scripts/nocopywindow.lua") +
                                  Profile() + OnList("create") + Settled("EditName") + "type Ash;enter;" +
                                  Settled("ChoosePlayerWindow") + OnList("ok") + Settled("MainMenu"));
  EXPECT_GE(CountOf(run.log, "prefs.dat.copy could not be written"), 2u) << run.log;
  EXPECT_EQ(CountOf(run.log, "players: the copy of the players' file that cannot be written is told of"), 1u)
      << run.log;
  const std::vector<std::pair<std::string, int>> expected = {{"Robin", 0}, {"Ash", 0}};
  EXPECT_EQ(SavedPlayers(run), expected) << run.log;
}

}  // namespace
