// The dialogs the menus open and the notices of a damaged players' file,
// their scripts damaged as a damaged install damages them: every number
// made one hostile value, cut at half, random bytes, or nested too deep. A
// dialog whose script fails, or that would show no way out, is logged and
// taken down; one that still shows a way out is answered as a person would.
// Either way the screen beneath works on (Play, Players, Escape), and the
// player still learns what became of the players. The sanitizer build ends
// at the first undefined behaviour, so a clean end there means none.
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
  // Whether no dialog survives it; else one may still show a way out (its
  // buttons all at the screen's corner, say).
  bool noneSurvives;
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
    {"EveryNumber2147483647", EveryScriptNumber("2147483647"), true},
    {"EveryNumberMinus2147483648", EveryScriptNumber("-2147483648"), true},
    {"EveryNumber0", EveryScriptNumber("0"), false},
    {"EveryNumber300Digits", EveryScriptNumber("9" + std::string(299, '7')), false},
    {"CutAtHalf", [](const std::string& script) { return script.substr(0, script.size() / 2); }, true},
    {"RandomBytes",
     [](const std::string& script) {
       std::string random(script.size(), '\0');
       std::mt19937 rng(53);
       for (char& c : random) c = static_cast<char>(rng());
       return random;
     },
     true},
    {"NestedBrackets",
     [](const std::string& script) {
       return "local nested = " + std::string(100000, '{') + std::string(100000, '}') + "\n" + script;
     },
     true},
};

// A dialog as the test meets it: the script damaged, the name of its
// window while it shows, and what a person does to leave it when it still
// shows a way out.
struct DialogScript {
  const char* script;
  const char* window;
  std::string answer;
};

// The log line of a dialog taken down.
std::string TakenDownLine(const std::string& script) { return "dialog " + script + " is taken down"; }

class ProgramDamagedDialogs : public ProgramDamagedPlayers, public ::testing::WithParamInterface<ScriptDamage> {
 protected:
  void Damage(const std::vector<DialogScript>& dialogs) {
    for (const DialogScript& d : dialogs) {
      const fs::path file = data / "assets" / d.script;
      const std::string whole = Read(file);
      ASSERT_FALSE(whole.empty()) << file;
      Write(file, GetParam().damage(whole));
    }
  }
  // The dialog, once opened: taken down, or left as a person leaves it,
  // back to the screen it was opened over.
  static std::string Met(const DialogScript& d, const std::string& back) {
    return SettledOneOf(std::string(d.window) + "|" + back) + IfTop(d.window, d.answer) + Settled(back);
  }
  // Every dialog was taken down, unless the damage may leave one a way out.
  void ExpectTakenDown(const ProgramResult& run, const std::vector<DialogScript>& dialogs, bool always = false) {
    if (!always && !GetParam().noneSurvives) return;
    for (const DialogScript& d : dialogs)
      EXPECT_NE(run.log.find(TakenDownLine(d.script)), std::string::npos) << d.script << "\n" << run.log;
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
// map of the puzzles (a screen in the menu's place: taken down, the menu
// comes back), the menu's quit question and the player list; then the
// question the window's close button asks, over the first comics: taken
// down, it leaves the game as asked.
TEST_P(ProgramDamagedDialogs, TheMenusDialogsLeaveTheMenuWorking) {
  NewPlayer("Robin");
  const ScreenButton moreGames = demo.WindowButton("scripts/mainmenu.lua", "moregames");
  const ScreenButton map = demo.WindowButton("scripts/mainmenu.lua", "map");
  const std::vector<DialogScript> dialogs = {{"scripts/options.lua", "OptionsWindow", "key escape;"},
                                             {"scripts/credits.lua", "CreditsWindow", "key escape;"},
                                             {"scripts/xsell.lua", "XSell", "key escape;"},
                                             {"scripts/map.lua", "Map", "key escape;"},
                                             {"scripts/yesno.lua", "YesNo", "key escape;"},
                                             {"scripts/chooseplayer.lua", "ChoosePlayerWindow", "key escape;"}};
  const DialogScript quit{"scripts/quitverifywin.lua", "scripts/quitverifywin.lua", "key escape;"};
  Damage(dialogs);
  Damage({quit});
  const std::string lit = sandbox.folder() / "lit.ppm", after = sandbox.folder() / "after.ppm";
  const ProgramResult run =
      Start(Settled("MainMenu") + "shot " + lit + ";" + Menu("option") + Met(dialogs[0], "MainMenu") +
            Menu("credit") + Met(dialogs[1], "MainMenu") + demo.PressOn("MainMenu", moreGames) +
            Met(dialogs[2], "MainMenu") + demo.PressOn("MainMenu", map) + Met(dialogs[3], "MainMenu") +
            Menu("quit") + Met(dialogs[4], "MainMenu") + Menu("profile") + Met(dialogs[5], "MainMenu") + "shot " +
            after + ";" + Play() + "close;" +
            SettledOneOf(std::string(quit.window) + "|ComicsSpl") + IfTop(quit.window, quit.answer));
  ExpectTakenDown(run, dialogs);
  // The menu came back as bright as it was: no dialog's darkening stayed.
  const ScreenBox beside{20, 300, 140, 420};
  const double before = MeanBrightness(ReadFrame(lit), beside.left, beside.top, beside.right, beside.bottom);
  ASSERT_GT(before, 10);
  EXPECT_GT(MeanBrightness(ReadFrame(after), beside.left, beside.top, beside.right, beside.bottom), before * 0.85);
  if (GetParam().noneSurvives) {
    EXPECT_NE(run.log.find("The quit question was answered: the game closes"), std::string::npos) << run.log;
  }
}

// Over the player list: a new player's name, a new name for the current
// one, and the question before a player is deleted.
TEST_P(ProgramDamagedDialogs, ThePlayerListsDialogsLeaveTheListWorking) {
  NewPlayers({"Ann", "Bob"});
  const std::vector<DialogScript> dialogs = {{"scripts/addname.lua", "EditName", "key escape;"},
                                       {"scripts/editname.lua", "EditName", "key escape;"},
                                       {"scripts/yesno.lua", "YesNo", "key escape;"}};
  Damage(dialogs);
  const ProgramResult run = Start(Menu("profile") + OnList("create") + Met(dialogs[0], "ChoosePlayerWindow") + OnList("rename") +
                                  Met(dialogs[1], "ChoosePlayerWindow") + OnList("delete") +
                                  Met(dialogs[2], "ChoosePlayerWindow") + "key escape;" + Settled("MainMenu") +
                                  PlayersAndEscape() + Play());
  ExpectTakenDown(run, dialogs);
}

// A first start's name entry: without it the player list makes the first
// player.
TEST_P(ProgramDamagedDialogs, AFirstStartsNameEntryLeavesThePlayerListAWay) {
  const DialogScript entry{"scripts/firstentername.lua", "FirstEnterName", "type Robin;enter;"};
  Damage({entry});
  const ProgramResult run = Start(Met(entry, "MainMenu") + Menu("profile") + OnList("create") + Settled("EditName") +
                                  "type Ash;enter;" + OnList("ok") + Settled("MainMenu") + Play());
  ExpectTakenDown(run, {entry});
}

// The notices of a damaged players' file whose copy cannot be written (a
// folder in its place): Bob's progress damaged, he is lost, and the copy
// that would have kept him cannot be written. Neither notice shows, and the
// player reads both in plain messages.
TEST_P(ProgramDamagedDialogs, ThePlayersNoticesAreToldPlainly) {
  NewPlayers({"Ann", "Bob"});
  const std::vector<DialogScript> notices = {{"scripts/CorruptProfilewindow.lua", "CorruptProfile", ""},
                                       {"scripts/nocopywindow.lua", "NoCopy", ""}};
  Damage(notices);
  std::string damaged = Read(Prefs());
  const size_t bob = damaged.find(std::string("USER\x02\0\0\0\x02\0", 10));
  ASSERT_NE(bob, std::string::npos);
  const size_t progress = LongestRecord(damaged, bob);
  damaged[progress + 8 + RecordLength(damaged, progress) / 2] ^= 0x08;
  Write(Prefs(), damaged);
  fs::remove(Copy());
  fs::create_directories(Copy() / "kept");
  const ProgramResult run =
      Start(Logged("players: the copy of the players' file that cannot be written is told of") + Settled("MainMenu") +
            PlayersAndEscape() + Play());
  ExpectTakenDown(run, notices, true);
  EXPECT_NE(run.log.find("players: the damaged players' file is told of; lost: 'Bob'"), std::string::npos) << run.log;
  // The plain messages (standard error, headless): who was lost, and that
  // no copy is kept.
  EXPECT_NE(run.output.find("Lost: Bob."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("The backup copy of the player list cannot be written"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Damages, ProgramDamagedDialogs, ::testing::ValuesIn(kScriptDamages),
                         [](const ::testing::TestParamInfo<ScriptDamage>& info) { return info.param.name; });

}  // namespace
