// The game's window types: every name scripts use, in registration order.
#include "game/startup/windowtypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks that GameWindowTypes lists 33 names in a fixed order and that each one has its own
// non-null class id.
TEST(GameWindowTypes, RegisteredInTheOrderOfTheGamesTable) {
  const std::vector<std::string> expected = {
      "MainMenu",   "OptionsWindow",  "Slider",          "ChoosePlayerWindow", "CreditsWindow", "MainGame",
      "MButton",    "Shadow",         "GameMenu",        "Infos",              "MiniTutor",     "MapMGMenu",
      "YesNo",      "LocMenu",        "LocMenuMiniGame", "EditName",           "AddName",       "ComicsSpl",
      "TextEdit",   "FirstEnterName", "KeyItemWin",      "DiaryWin",           "MG01Window",    "MG02Window",
      "MG06Window", "MG09Window",     "MG10Window",      "MG11Window",         "Sudoku",        "SimonEngine",
      "ClothesMatch", "Shooter",        "DialogShade"};
  std::vector<std::string> names;
  std::set<TClassId> classes;
  for (const TGameWindowType& type : GameWindowTypes()) {
    names.push_back(type.name);
    EXPECT_NE(type.classId, nullptr) << type.name;
    // set::insert returns false in .second for a class id already seen, which flags two names that
    // share one class.
    EXPECT_TRUE(classes.insert(type.classId).second) << type.name << " shares its class";
  }
  // Comparing the whole vectors catches missing, extra and reordered names in one check.
  EXPECT_EQ(names, expected);
}

}  // namespace
