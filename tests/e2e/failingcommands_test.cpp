// A command of a dialog that fails, as a damaged install or a bug in a
// game's script makes it fail: it raises an error, or calls a function that
// does not exist. The failure is logged and ends that command alone: the
// dialog answers its own way out, and every later dialog works as in a run
// without it (a new player, a rename, the map of the puzzles). A dialog whose
// script yields, or whose only way out fails, is taken down as a failing
// script is: the screen beneath works and a new player can be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// A run of the demo with one of its scripts changed.
class FailingScriptRun : public ProgramDamagedPlayers {
 public:
  void MakeRobin() { NewPlayer("Robin"); }
  // Robin's progress damaged and no copy kept: the notice that he was lost
  // shows over the name entry.
  void LoseRobin() {
    std::string damaged = Read(Prefs());
    const size_t robin = damaged.find(std::string("USER\x02\0\0\0\x01\0", 10));
    ASSERT_NE(robin, std::string::npos);
    const size_t progress = LongestRecord(damaged, robin);
    damaged[progress + 8 + RecordLength(damaged, progress) / 2] ^= 0x08;
    Write(Prefs(), damaged);
    fs::remove(Copy());
  }
  // A folder in the copy's place: the next save cannot write it.
  void BlockTheCopy() {
    fs::remove(Copy());
    fs::create_directories(Copy() / "kept");
  }
  // The script's text replaced by what it becomes.
  void Change(const char* script, const char* text, const char* becomes) {
    const fs::path file = data / "assets" / script;
    std::string whole = Read(file);
    const size_t at = whole.find(text);
    ASSERT_NE(at, std::string::npos) << script << " has no " << text;
    Write(file, whole.replace(at, std::string(text).size(), becomes));
  }
};

struct FailingCommand {
  const char* name;
  // What the run starts from, beside the player Robin (nothing more when null).
  void (*prepare)(FailingScriptRun& test);
  const char* script;   // the dialog's script
  const char* command;  // a text of the command in it
  const char* failing;  // what that text becomes
  const char* logged;   // what the failure's log line holds
  const char* dialog;   // the dialog's window
  std::string (*open)(const DemoData& demo);
  std::string (*press)(const DemoData& demo);  // on the failing button or switch
  std::string (*leave)(const DemoData& demo);  // the dialog's own way out
};

void PrintTo(const FailingCommand& c, std::ostream* out) { *out << c.name; }

std::string Menu(const DemoData& demo, const char* button) {
  return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", button));
}
std::string OnList(const DemoData& demo, const char* button) {
  return demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", button));
}
// The site button is placed by its centre, as the window places its buttons.
ScreenButton SiteButton(const DemoData& demo) {
  ScreenButton site = demo.WindowButton("scripts/xsell.lua", "gamesite");
  site.x -= site.w / 2;
  site.y -= site.h / 2;
  return site;
}

const FailingCommand kFailingCommands[] = {
    // A switch whose command raises; Escape closes the options.
    {"OptionsSwitchRaises", nullptr, "scripts/options.lua", "function() ToggleSoundMute() end",
     "function() error( \"the mute switch is broken\" ) end", "the mute switch is broken", "OptionsWindow",
     [](const DemoData& demo) { return Menu(demo, "option"); },
     // The mute switch, its 36-pixel box at (480, 510).
     [](const DemoData&) { return ClickWhenSettled("OptionsWindow", {498, 528}); },
     [](const DemoData&) { return Settled("OptionsWindow") + "key escape;"; }},
    // A button whose command calls a function that does not exist; the
    // screen's own Back button.
    {"MoreGamesButtonCallsNothing", nullptr, "scripts/xsell.lua", "LaunchGameLink( 0 )", "OpenOurWorkshop( 0 )",
     "OpenOurWorkshop", "XSell",
     [](const DemoData& demo) {
       return demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "moregames"));
     },
     [](const DemoData& demo) { return demo.PressOn("XSell", SiteButton(demo)); },
     [](const DemoData& demo) { return demo.PressOn("XSell", demo.WindowButton("scripts/xsell.lua", "back")); }},
    // The player list runs the script's function for its Delete button;
    // that function calls one that does not exist. The list's OK.
    {"PlayerListFunctionCallsNothing", nullptr, "scripts/chooseplayer.lua",
     "DisplayDialog{ \"scripts/yesno.lua\", body = \"deleteAsk\"",
     "AskBeforeDeleting{ \"scripts/yesno.lua\", body = \"deleteAsk\"", "AskBeforeDeleting", "ChoosePlayerWindow",
     [](const DemoData& demo) { return Menu(demo, "profile"); },
     [](const DemoData& demo) { return OnList(demo, "delete"); },
     [](const DemoData& demo) { return OnList(demo, "ok"); }},
    // A screen's button whose command raises; the map's way back.
    {"MapButtonRaises", nullptr, "scripts/map.lua", "local chosen = ProcessOkButt()",
     "local chosen = ProcessOkButt() error( \"the map is broken\" )", "the map is broken", "Map",
     [](const DemoData& demo) { return demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")); },
     [](const DemoData& demo) { return demo.PressOn("Map", MapMenuButton(demo, "map_go")); },
     [](const DemoData& demo) { return demo.PressOn("Map", MapMenuButton(demo, "map_back")); }},
    // The notice's OK closes it, then calls a function that does not exist
    // where it gives the name entry beneath its keys back; the name entry
    // takes the name typed and makes the player.
    {"NoticeButtonCallsNothingAfterClosing", [](FailingScriptRun& test) { test.LoseRobin(); },
     "scripts/CorruptProfilewindow.lua", "SetFocus( \"nameedit\" )",
     "FocusTheNameField()", "FocusTheNameField", "CorruptProfile", [](const DemoData&) { return std::string(); },
     [](const DemoData& demo) {
       return demo.PressOn("CorruptProfile", demo.WindowButton("scripts/CorruptProfilewindow.lua", "ok"));
     },
     [](const DemoData& demo) {
       return Settled("FirstEnterName") + "type Robin;" +
              demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
     }},
};

class ProgramFailingCommands : public FailingScriptRun, public ::testing::WithParamInterface<FailingCommand> {};

TEST_P(ProgramFailingCommands, TheCommandFailsAloneAndLaterDialogsWork) {
  const FailingCommand& c = GetParam();
  MakeRobin();
  if (c.prepare) {
    ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
  }
  ASSERT_NO_FATAL_FAILURE(Change(c.script, c.command, c.failing));

  const ProgramResult run = Start(
      c.open(demo) + Settled(c.dialog) + c.press(demo) + Logged(c.logged) + c.leave(demo) +
      Settled("MainMenu") +
      // A new player, then a new name for that player.
      Menu(demo, "profile") + OnList(demo, "create") + Settled("EditName") + "type Zed;enter;" +
      Logged("players: 'Zed' plays") + OnList(demo, "rename") + Settled("EditName") + "type Zoe;enter;" +
      Settled("ChoosePlayerWindow") + OnList(demo, "ok") + Settled("MainMenu") +
      // The map, and back.
      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) + Settled("Map") +
      demo.PressOn("Map", MapMenuButton(demo, "map_back")) + Settled("MainMenu"));
  EXPECT_EQ(run.log.find("yield across"), std::string::npos) << run.log;
  const std::string players = ReadPrefs(Prefs().string());
  EXPECT_NE(players.find("name = \"Robin\""), std::string::npos) << players;
  EXPECT_NE(players.find("name = \"Zoe\""), std::string::npos) << players;
  EXPECT_EQ(players.find("name = \"Zed\""), std::string::npos) << players;
}

INSTANTIATE_TEST_SUITE_P(Commands, ProgramFailingCommands, ::testing::ValuesIn(kFailingCommands),
                         [](const ::testing::TestParamInfo<FailingCommand>& info) { return info.param.name; });

// A dialog that cannot go on: its script yields, at its top or at its end,
// or the only way out of it fails. It is taken down with a line that says
// why; the screen beneath works on, and a new player is made there and
// saved.
struct FailingDialog {
  const char* name;
  void (*prepare)(FailingScriptRun& test);  // the players and their files
  const char* script;
  const char* text;     // a text of the script
  const char* becomes;  // what that text becomes
  std::string (*open)(const DemoData& demo);  // it opened, and its way out tried
  const char* why;      // what the line that takes it down gives as the reason
  const char* beneath;  // the screen that works on
  bool robinKept;
};

void PrintTo(const FailingDialog& c, std::ostream* out) { *out << c.name; }

void Robin(FailingScriptRun& test) { test.MakeRobin(); }

std::string MoreGames(const DemoData& demo) {
  return demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "moregames"));
}

const char kScriptFailed[] = "its script failed";
const char kNoWayOut[] = "every way out of it failed";

const FailingDialog kFailingDialogs[] = {
    {"MoreGamesYieldsAtItsTop", Robin, "scripts/xsell.lua", "SetWindowName( \"XSell\" )\n",
     "SetWindowName( \"XSell\" )\ncoroutine.yield()\n", MoreGames, kScriptFailed, "MainMenu", true},
    {"MoreGamesYieldsAtItsEnd", Robin, "scripts/xsell.lua", "SetupXSell()", "SetupXSell()\ncoroutine.yield()",
     MoreGames, kScriptFailed, "MainMenu", true},
    {"MoreGamesBackFails", Robin, "scripts/xsell.lua", "command = function() PopModal( \"XSell\" ) end",
     "command = function() error( \"the way back is broken\" ) end",
     [](const DemoData& demo) {
       return MoreGames(demo) + demo.PressOn("XSell", demo.WindowButton("scripts/xsell.lua", "back"));
     },
     kNoWayOut, "MainMenu", true},
    // Robin lost: the notice shows over the name entry.
    {"LostPlayersNoticeOkFails",
     [](FailingScriptRun& test) {
       test.MakeRobin();
       test.LoseRobin();
     },
     "scripts/CorruptProfilewindow.lua", "PopModal( \"CorruptProfile\" )", "error( \"the notice's OK is broken\" )",
     [](const DemoData& demo) {
       return demo.PressOn("CorruptProfile", demo.WindowButton("scripts/CorruptProfilewindow.lua", "ok"));
     },
     kNoWayOut, "FirstEnterName", false},
    {"NoCopyNoticeOkFails",
     [](FailingScriptRun& test) {
       test.MakeRobin();
       test.BlockTheCopy();
     },
     "scripts/nocopywindow.lua", "PopModal( \"NoCopy\" )", "error( \"the notice's OK is broken\" )",
     [](const DemoData& demo) { return demo.PressOn("NoCopy", demo.WindowButton("scripts/nocopywindow.lua", "ok")); },
     kNoWayOut, "MainMenu", true},
    // The first start: the name given makes no player.
    {"FirstNameEntryOkFails", nullptr, "scripts/firstentername.lua", "CreateNewUser( name )",
     "error( \"the name entry is broken\" )",
     [](const DemoData& demo) {
       return Settled("FirstEnterName") + "type Robin;" +
              demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
     },
     kNoWayOut, "MainMenu", false},
};

class ProgramFailingDialogs : public FailingScriptRun, public ::testing::WithParamInterface<FailingDialog> {};

TEST_P(ProgramFailingDialogs, TheDialogIsTakenDownAndANewPlayerIsMadeBeneath) {
  const FailingDialog& c = GetParam();
  if (c.prepare) {
    ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
  }
  ASSERT_NO_FATAL_FAILURE(Change(c.script, c.text, c.becomes));
  const std::string takenDown = std::string("dialog ") + c.script + " is taken down";
  // Zed made in the name entry, or in the player list over the menu.
  const std::string zed =
      std::string(c.beneath) == "FirstEnterName"
          ? "type Zed;" + demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"))
          : Menu(demo, "profile") + OnList(demo, "create") + Settled("EditName") + "type Zed;enter;" +
                Logged("players: 'Zed' plays") + OnList(demo, "ok");

  const ProgramResult run = Start(c.open(demo) + Logged(takenDown) + Settled(c.beneath) + zed + Settled("MainMenu"));
  const size_t line = run.log.find(takenDown);
  ASSERT_NE(line, std::string::npos) << run.log;
  EXPECT_NE(run.log.substr(line, run.log.find('\n', line) - line).find(c.why), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("yield across"), std::string::npos) << run.log;
  const std::string players = ReadPrefs(Prefs().string());
  EXPECT_NE(players.find("name = \"Zed\""), std::string::npos) << players;
  EXPECT_EQ(players.find("name = \"Robin\"") != std::string::npos, c.robinKept) << players;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ProgramFailingDialogs, ::testing::ValuesIn(kFailingDialogs),
                         [](const ::testing::TestParamInfo<FailingDialog>& info) { return info.param.name; });

// The map of the puzzles, its script made to open the credits as it starts:
// at its start, the credits show first and the map once they are closed;
// inside its description, where a dialog cannot be waited for, the map is
// taken down with them and the main menu leads on.
struct OpeningDialog {
  const char* name;
  const char* after;  // the text of map.lua the dialog is opened after
  const char* open;   // what opens it
  bool mapShows;
};

void PrintTo(const OpeningDialog& c, std::ostream* out) { *out << c.name; }

const OpeningDialog kOpeningDialogs[] = {
    {"AtItsStart", "SetWindowName( \"Map\" )\n", "DoModal( \"scripts/credits.lua\" )\n", true},
    {"InsideItsDescription", "Window{ name = \"Map\", x = 0, y = 0, w = 1024, h = 768,\n",
     "  function() DoModal( \"scripts/credits.lua\" ) end,\n", false},
};

class ProgramScreenOpeningADialog : public ProgramDamagedPlayers,
                                    public ::testing::WithParamInterface<OpeningDialog> {};

TEST_P(ProgramScreenOpeningADialog, TheScreenShowsOrTheMainMenuLeadsOn) {
  const OpeningDialog& c = GetParam();
  NewPlayer("Robin");
  const fs::path file = data / "assets" / "scripts/map.lua";
  std::string script = Read(file);
  const size_t at = script.find(c.after);
  ASSERT_NE(at, std::string::npos) << "map.lua has no " << c.after;
  Write(file, script.insert(at + std::string(c.after).size(), c.open));

  const ScreenButton map = demo.WindowButton("scripts/mainmenu.lua", "map");
  const std::string shown = demo.PressOn("CreditsWindow", demo.DialogButton("scripts/credits.lua", "ok")) +
                            Settled("Map") + demo.PressOn("Map", MapMenuButton(demo, "map_back"));
  Start(demo.PressOn("MainMenu", map) + (c.mapShows ? shown : Logged("dialog scripts/map.lua is taken down")) +
        Settled("MainMenu") + Menu(demo, "play") + Settled("ComicsSpl"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProgramScreenOpeningADialog, ::testing::ValuesIn(kOpeningDialogs),
                         [](const ::testing::TestParamInfo<OpeningDialog>& info) { return info.param.name; });

}  // namespace
