// A puzzle whose data cannot be read, however it was damaged, is neither
// played nor won: opened from the map, each of the ten puzzles tells the
// player it cannot be played, and the notice's OK leads back to the map,
// which works on. Every puzzle is damaged one way; every way of damage is
// tried on the card machine (once won at once by damage) and on games read
// by each of the two XML readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The data file each map puzzle reads (the map opens level 1).
const std::map<std::string, std::string> kPuzzleData = {
    {"mg01", "assets/minigame1_1.xml"},     {"mg02", "assets/minigame2_1.xml"},
    {"mg06", "assets/minigame6_1.xml"},     {"mg09", "assets/minigame9_1.xml"},
    {"mg10", "assets/minigame10_1.xml"},    {"mg11", "assets/minigame11_1.xml"},
    {"Sudoku", "assets/sudoku/sudoku.xml"}, {"simon", "assets/simon/simon.xml"},
    {"shooter", "assets/shooter/shooter.xml"}, {"clothesmatch", "assets/clothesmatch/clothesmatch.xml"}};

enum class Damage { kCut, kRandomBytes, kNestedTooDeep, kEmpty };

std::string Damaged(const std::string& whole, Damage damage) {
  switch (damage) {
    case Damage::kCut:
      return whole.substr(0, whole.size() / 2);
    case Damage::kRandomBytes: {
      std::string random(whole.size(), '\0');
      std::mt19937 rng(53);
      for (char& c : random) c = static_cast<char>(rng());
      return random;
    }
    case Damage::kNestedTooDeep: {
      // Inside the root element, after its start tag: the first tag that is
      // no declaration or comment.
      size_t root = whole.find('<');
      while (root != std::string::npos && (whole[root + 1] == '?' || whole[root + 1] == '!'))
        root = whole.find('<', root + 1);
      std::string nested = whole;
      std::string deep;
      for (int i = 0; i < 40000; ++i) deep += "<a>";
      nested.insert(whole.find('>', root) + 1, deep);
      return nested;
    }
    case Damage::kEmpty:
      return std::string();
  }
  return whole;
}

struct DamageCase {
  const char* name;
  Damage damage;
  std::vector<std::string> puzzles;  // map buttons; empty for all ten
};

// Test names and messages give the case's name, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class ProgramDamagedPuzzles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ProgramDamagedPuzzles, EachIsToldAndLeadsBackToTheMap) {
  const DamageCase& c = GetParam();
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const fs::path data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(data / "assets");

  std::vector<MapGame> puzzles;
  for (const MapGame& game : kMapGames) {
    bool chosen = c.puzzles.empty();
    for (const std::string& name : c.puzzles) chosen = chosen || name == game.mapButton;
    if (chosen) puzzles.push_back(game);
  }
  ASSERT_EQ(puzzles.size(), c.puzzles.empty() ? kMapGames.size() : c.puzzles.size());

  const ScreenButton ok = demo.WindowButton("scripts/minigamedamaged.lua", "ok");
  std::string steps = "window;" + Settled("FirstEnterName") + "type Robin;" +
                      demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map"));
  for (const MapGame& game : puzzles) {
    const auto file = kPuzzleData.find(game.mapButton);
    ASSERT_NE(file, kPuzzleData.end()) << game.mapButton;
    const fs::path path = data / "assets" / file->second;
    const std::string whole = ReadAll(path);
    ASSERT_FALSE(whole.empty()) << path;
    fs::remove(path);  // a link into the build's demo data
    std::ofstream(path, std::ios::binary) << Damaged(whole, c.damage);

    steps += demo.PressOn("Map", MapGameButton(demo, game.mapButton)) +
             demo.PressOn("Map", MapMenuButton(demo, "map_go")) +
             Logged(std::string(game.window) + ": the level's data cannot be played") +
             Settled("MiniGameDamaged") + TourShot(std::string("damaged-") + game.mapButton) +
             demo.PressOn("MiniGameDamaged", ok) + Settled("Map");
  }
  const ProgramResult result =
      sandbox.Play(data.string(),
                   steps + demo.PressOn("Map", MapMenuButton(demo, "map_back")) + Settled("MainMenu") + "quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  for (const MapGame& game : puzzles)
    EXPECT_NE(result.log.find(std::string(game.window) + ": the level's data cannot be played"), std::string::npos)
        << game.window << "\n"
        << result.log;
  EXPECT_EQ(result.log.find("win message"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("Missing string"), std::string::npos) << result.log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramDamagedPuzzles,
                         ::testing::Values(DamageCase{"CutAtHalf", Damage::kCut, {}},
                                           DamageCase{"RandomBytes", Damage::kRandomBytes, {"mg11", "Sudoku", "mg06"}},
                                           DamageCase{"NestedTooDeep", Damage::kNestedTooDeep, {"mg11", "shooter", "mg01"}},
                                           DamageCase{"Empty", Damage::kEmpty, {"mg11", "clothesmatch", "mg10"}}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
