// The dialogs the menus open and the notices of a damaged players' file,
// their scripts damaged as a damaged install damages them: every number
// made one hostile value (a blank panel, its buttons off the screen or of
// no size), cut at half, random bytes, or nested too deep. Each such dialog
// is logged and taken down, and the screen beneath works on (Play, Players,
// Escape); the player still learns what became of the players. The
// sanitizer build ends at the first undefined behaviour, so a clean end
// there means none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"
#include "tests/support/hostilenumbers.h"

namespace fs = std::filesystem;

namespace {

struct ScriptDamage {
  const char* name;
  std::function<std::string(const std::string&)> damage;
};

// Test names and messages give the case's name, not its bytes.
void PrintTo(const ScriptDamage& c, std::ostream* out) { *out << c.name; }

std::function<std::string(const std::string&)> EveryScriptNumber(const std::string& value) {
  return [value](const std::string& script) {
    int replaced = 0;
    const std::string hostile = hostile::ReplaceEveryScriptNumber(script, value, &replaced);
    EXPECT_GT(replaced, 0);
    return hostile;
  };
}

const ScriptDamage kScriptDamages[] = {
    {"EveryNumber2147483647", EveryScriptNumber("2147483647")},
    {"EveryNumberMinus2147483648", EveryScriptNumber("-2147483648")},
    {"EveryNumber0", EveryScriptNumber("0")},
    {"EveryNumber300Digits", EveryScriptNumber("9" + std::string(299, '7'))},
    {"CutAtHalf", [](const std::string& script) { return script.substr(0, script.size() / 2); }},
    {"RandomBytes",
     [](const std::string& script) {
       std::string random(script.size(), '\0');
       std::mt19937 rng(53);
       for (char& c : random) c = static_cast<char>(rng());
       return random;
     }},
    {"NestedBrackets",
     [](const std::string& script) {
       return "local nested = " + std::string(100000, '{') + std::string(100000, '}') + "\n" + script;
     }},
};

// The log line of a dialog taken down.
std::string TakenDownLine(const std::string& script) { return "dialog " + script + " is taken down"; }

class ProgramDamagedDialogs : public ProgramDamagedPlayers, public ::testing::WithParamInterface<ScriptDamage> {
 protected:
  void Damage(const std::vector<std::string>& scripts) {
    for (const std::string& script : scripts) {
      const fs::path file = data / "assets" / script;
      const std::string whole = Read(file);
      ASSERT_FALSE(whole.empty()) << file;
      Write(file, GetParam().damage(whole));
    }
  }
  // The dialog of the script, once opened, is taken down: the screen it
  // was opened over is back and settled.
  static std::string TakenDown(const std::string& script, const std::string& back) {
    return Logged(TakenDownLine(script)) + Settled(back);
  }
  std::string Menu(const char* button) const { return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", button)); }
  std::string OnList(const char* button) const {
    return demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", button));
  }
  // Play leads on from the menu: a new player's first comics.
  std::string Play() const { return Menu("play") + Settled("ComicsSpl"); }
  // The player list opens and Escape closes it.
  std::string PlayersAndEscape() const { return Menu("profile") + Settled("ChoosePlayerWindow") + "key escape;" + Settled("MainMenu"); }
};

// Over the menu: the options, the credits, the studio's other games, the
// map of the puzzles (a screen in the menu's place: the menu comes back),
// the menu's quit question and the player list, each taken down; the menu
// comes back as bright as it was, with no darkening left. Then the question
// the window's close button asks, over the first comics: taken down, the
// game closes as asked.
TEST_P(ProgramDamagedDialogs, TheMenusDialogsLeaveTheMenuWorking) {
  NewPlayer("Robin");
  Damage({"scripts/options.lua", "scripts/credits.lua", "scripts/xsell.lua", "scripts/map.lua", "scripts/yesno.lua",
          "scripts/chooseplayer.lua", "scripts/quitverifywin.lua"});
  const std::string lit = sandbox.folder() / "lit.ppm", after = sandbox.folder() / "after.ppm";
  const ProgramResult run = Start(
      Settled("MainMenu") + "shot " + lit + ";" + Menu("option") + TakenDown("scripts/options.lua", "MainMenu") +
      Menu("credit") + TakenDown("scripts/credits.lua", "MainMenu") +
      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "moregames")) +
      TakenDown("scripts/xsell.lua", "MainMenu") +
      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
      TakenDown("scripts/map.lua", "MainMenu") + Menu("quit") + TakenDown("scripts/yesno.lua", "MainMenu") +
      Menu("profile") + TakenDown("scripts/chooseplayer.lua", "MainMenu") + "shot " + after + ";" + Play() +
      "close;" + Logged(TakenDownLine("scripts/quitverifywin.lua")) +
      Logged("The quit question was answered: the game closes"));
  EXPECT_NE(run.log.find("The quit question was answered: the game closes"), std::string::npos) << run.log;
  const ScreenBox beside{20, 300, 140, 420};
  const double before = MeanBrightness(ReadFrame(lit), beside.left, beside.top, beside.right, beside.bottom);
  ASSERT_GT(before, 10);
  EXPECT_GT(MeanBrightness(ReadFrame(after), beside.left, beside.top, beside.right, beside.bottom), before * 0.85);
}

// Over the player list: a new player's name, a new name for the current
// one, and the question before a player is deleted, each taken down; the
// list works on and Escape closes it.
TEST_P(ProgramDamagedDialogs, ThePlayerListsDialogsLeaveTheListWorking) {
  NewPlayers({"Ann", "Bob"});
  Damage({"scripts/addname.lua", "scripts/editname.lua", "scripts/yesno.lua"});
  Start(Menu("profile") + OnList("create") + TakenDown("scripts/addname.lua", "ChoosePlayerWindow") +
        OnList("rename") + TakenDown("scripts/editname.lua", "ChoosePlayerWindow") + OnList("delete") +
        TakenDown("scripts/yesno.lua", "ChoosePlayerWindow") + "key escape;" + Settled("MainMenu") +
        PlayersAndEscape() + Play());
}

// A first start's name entry, taken down: the player list makes the first
// player.
TEST_P(ProgramDamagedDialogs, AFirstStartsNameEntryLeavesThePlayerListAWay) {
  Damage({"scripts/firstentername.lua"});
  Start(TakenDown("scripts/firstentername.lua", "MainMenu") + Menu("profile") + OnList("create") +
        Settled("EditName") + "type Ash;enter;" + OnList("ok") + Settled("MainMenu") + Play());
}

// The notices of a damaged players' file whose copy cannot be written (a
// folder in its place): Bob's progress damaged, he is lost, and the copy
// that would have kept him cannot be written. Both notices are taken down,
// and the player reads them in plain messages.
TEST_P(ProgramDamagedDialogs, ThePlayersNoticesAreToldPlainly) {
  NewPlayers({"Ann", "Bob"});
  Damage({"scripts/CorruptProfilewindow.lua", "scripts/nocopywindow.lua"});
  std::string damaged = Read(Prefs());
  const size_t bob = damaged.find(std::string("USER\x02\0\0\0\x02\0", 10));
  ASSERT_NE(bob, std::string::npos);
  const size_t progress = LongestRecord(damaged, bob);
  damaged[progress + 8 + RecordLength(damaged, progress) / 2] ^= 0x08;
  Write(Prefs(), damaged);
  fs::remove(Copy());
  fs::create_directories(Copy() / "kept");
  const ProgramResult run =
      Start(TakenDown("scripts/CorruptProfilewindow.lua", "MainMenu") +
            TakenDown("scripts/nocopywindow.lua", "MainMenu") + PlayersAndEscape() + Play());
  EXPECT_NE(run.log.find("players: the damaged players' file is told of; lost: 'Bob'"), std::string::npos) << run.log;
  // The plain messages (standard error, headless): who was lost, and that
  // no copy is kept.
  EXPECT_NE(run.output.find("Lost: Bob."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("The backup copy of the player list cannot be written"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Damages, ProgramDamagedDialogs, ::testing::ValuesIn(kScriptDamages),
                         [](const ::testing::TestParamInfo<ScriptDamage>& info) { return info.param.name; });

}  // namespace
