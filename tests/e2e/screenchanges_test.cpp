// A long play of screen changes through the hand-over: the map of the
// puzzles and back, and now and then the garden and back through its menu.
// Each change leaves nothing nested behind it, so the hundredth works as the
// first did, and so does the one after the last. The hand-over's fade is
// made short: what runs out is the nesting, not the time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// Changes before the last one: well past the program's old limit (a
// hundred map changes, fewer than seventy to a location and back).
constexpr int kMapTripsPerVisit = 5;
constexpr int kVisits = 10;

class ProgramScreenChanges : public ProgramDamagedPlayers {
 protected:
  ProgramScreenChanges() {
    const fs::path main = data / "assets" / "main.xml";
    std::string xml = Read(main);
    const std::string fade = "shadowTime=\"0.4\"";
    const size_t at = xml.find(fade);
    EXPECT_NE(at, std::string::npos) << "main.xml has no " << fade;
    if (at != std::string::npos) Write(main, xml.replace(at, fade.size(), "shadowTime=\"0.05\""));
  }

  // A change through the hand-over: its screen shown and settled.
  static std::string ChangedTo(const std::string& script, const std::string& screen) {
    return Logged("shadow: " + script + " shown") + Settled(screen);
  }
  std::string MapAndBack() const {
    return demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
           ChangedTo("scripts/map.lua", "Map") + demo.PressOn("Map", MapMenuButton(demo, "map_back")) +
           ChangedTo("scripts/mainmenu.lua", "MainMenu");
  }
  // Play into the garden, then its menu's way to the main menu.
  std::string GardenAndBack(bool first) const {
    std::string steps = demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play"));
    steps += first ? demo.SkipComics() + demo.Arrive("garden") : ChangedTo("scripts/maingame.lua", "MainGame");
    return steps + demo.LeaveToMainMenu() + ChangedTo("scripts/mainmenu.lua", "MainMenu");
  }
};

TEST_F(ProgramScreenChanges, ChangesWellPastTheOldLimitLeaveTheNextOneWorking) {
  NewPlayer("Robin");
  std::string steps = GardenAndBack(true);
  for (int visit = 0; visit < kVisits; ++visit) {
    for (int trip = 0; trip < kMapTripsPerVisit; ++trip) steps += MapAndBack();
    steps += GardenAndBack(false);
  }
  const std::string changes = "shadow: ";
  // The one after: the map shown and its way back taken.
  const ProgramResult run = Start(steps + MapAndBack(), false, kRunCeilingMs);
  EXPECT_GE(CountOf(run.log, changes), 2u * (kMapTripsPerVisit + 1) * kVisits + 2) << run.log;
  EXPECT_EQ(run.log.find("is taken down"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
}

}  // namespace
