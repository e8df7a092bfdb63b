// Two copies of the real program on one players' folder, each with a runtime
// folder of its own, so that the single-instance guard cannot see the other.
// A second copy of the same install is refused at its start with a message
// that names the folder, while the first adds, deletes or plays: every
// player of the first is saved. A copy started once the first has ended
// (also by SIGKILL) runs, and two installs sharing the folder both run and
// keep both lists.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/damagedplayers.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/livesteps.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kThree = {"Alice", "Bob", "Carol"};

// How long a copy may take to show its main menu or to end.
constexpr auto kStartCeiling = std::chrono::minutes(2);

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The section of a sandbox's own program in the players' file: the program
// keys it by its folder, lower-cased.
std::string InstallOf(const ProgramSandbox& sandbox) {
  return Lower((fs::path(sandbox.Program()).parent_path() / "").string());
}

// The finds kept in a location's saved lists.
size_t FoundIn(GameProgress_t& progress, const char* location) {
  size_t found = 0;
  for (const ListEntryState_t& entry : progress.GetLocInfo(location).listEntries) found += entry.foundInstances.size();
  return found;
}

// The refused copy's message, which names the players' folder.
std::string Refusal(const ProgramSandbox& sandbox) {
  return "already running with the players' folder " + sandbox.UserFolder();
}

class ProgramOnePlayersFolder : public ProgramDamagedPlayers {
 protected:
  // A copy started in `own` (its runtime folder, output and live steps) on
  // this fixture's players' folder and data, from `program`: it plays
  // `steps`, then what `live` sends, then quits.
  int StartCopy(const ProgramSandbox& own, const std::string& program, LiveSteps& live, const std::string& steps,
                ProgramRun& run, const std::string& switches = {}) {
    run.commandLine = "-wd=" + data.string() + switches;
    run.events = "window;" + steps + live.Follow() + "quit";
    run.timeoutMs = 600000;
    run.program = program;
    run.userFolder = sandbox.UserFolder();
    const int pid = own.Start(run);
    live.Watch(pid);
    return pid;
  }

  // Waits until the copy has drawn a frame of its main menu or has ended;
  // true for the menu.
  bool AtItsMenuUnlessEnded(LiveSteps& live, const ProgramSandbox& own) {
    const fs::path menu = fs::path(own.folder().path()) / "menu.ppm";
    live.Send(Settled("MainMenu") + "shot " + menu.string() + ";");
    const auto until = std::chrono::steady_clock::now() + kStartCeiling;
    while (!fs::exists(menu) && !live.ProgramEnded()) {
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the copy neither showed its main menu nor ended in two minutes";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(menu);
  }

  // The players' names in each install's section, as qxprefs prints the file.
  static std::map<std::string, std::vector<std::string>> SavedNames(const fs::path& file) {
    std::map<std::string, std::vector<std::string>> names;
    std::istringstream printed(ReadPrefs(file.string()));
    std::string install;
    for (std::string line; std::getline(printed, line);) {
      if (line.rfind("IKEY ", 0) == 0) install = line.substr(5);
      if (line.rfind("KVPR name = \"", 0) == 0 && line.size() > 14)
        names[install].push_back(line.substr(13, line.size() - 14));
    }
    return names;
  }

  ProgramSandbox second;
};

// What the first copy does while the second starts.
struct FirstCopyPlay {
  const char* name;
  std::function<std::string(const DemoData&)> steps;
  std::vector<std::string> saved;  // the players saved afterwards
  bool carolPlayed = false;        // Carol's finds in the garden are saved
  const char* secondSwitches = "";
};

void PrintTo(const FirstCopyPlay& play, std::ostream* out) { *out << play.name; }

std::string AddErin(const DemoData& demo) {
  return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "create")) +
         Settled("EditName") + "type Erin;enter;" +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "ok")) + Settled("MainMenu");
}

// Carol, the current player, deleted.
std::string DeleteCarol(const DemoData& demo) {
  return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "delete")) +
         demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes")) +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "ok")) + Settled("MainMenu");
}

// Carol plays into the garden, makes a find (of the first two: the shuffled
// list may leave one out) and leaves for the menu.
std::string CarolPlays(const DemoData& demo) {
  const std::vector<std::string> finds = demo.ItemFinds("garden");
  return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) + demo.SkipComics() +
         demo.Arrive("garden") + finds.at(0) + finds.at(1) + demo.LeaveToMainMenu() + Settled("MainMenu");
}

const FirstCopyPlay kFirstCopyPlays[] = {
    {"AddsAPlayer", AddErin, {"Alice", "Bob", "Carol", "Erin"}},
    {"DeletesAPlayer_SecondStartedWithMultiple", DeleteCarol, {"Alice", "Bob"}, false, " --multiple"},
    {"Plays", CarolPlays, {"Alice", "Bob", "Carol"}, true},
};

class ProgramSecondCopy : public ProgramOnePlayersFolder, public ::testing::WithParamInterface<FirstCopyPlay> {};

TEST_P(ProgramSecondCopy, IsRefusedAtItsStartAndTheFirstCopysPlayersAreAllSaved) {
  const FirstCopyPlay& play = GetParam();
  NewPlayers(kThree);  // Carol, the last, is current

  LiveSteps firstLive(sandbox), secondLive(second);
  ProgramRun firstRun, secondRun;
  const int first = StartCopy(sandbox, {}, firstLive, "", firstRun);
  ASSERT_TRUE(AtItsMenuUnlessEnded(firstLive, sandbox)) << "the first copy ended at its start";
  const int secondPid = StartCopy(second, sandbox.Program(), secondLive, "", secondRun, play.secondSwitches);
  const bool secondRuns = AtItsMenuUnlessEnded(secondLive, second);

  firstLive.Send(play.steps(demo));
  firstLive.Look("the first copy's menu after it " + std::string(play.name));
  firstLive.End();
  const ProgramResult firstResult = sandbox.Finish(first, firstRun);
  // A second copy that ran saves last, as it quits.
  secondLive.End();
  const ProgramResult secondResult = second.Finish(secondPid, secondRun);

  EXPECT_FALSE(secondRuns) << "the second copy of the install ran on the same players' folder";
  EXPECT_EQ(secondResult.exitCode, 0) << secondResult.output;
  EXPECT_NE(secondResult.output.find(Refusal(sandbox)), std::string::npos) << secondResult.output;
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;

  const auto saved = SavedNames(Prefs());
  EXPECT_EQ(saved.count(InstallOf(sandbox)) ? saved.at(InstallOf(sandbox)) : std::vector<std::string>(), play.saved);
  EXPECT_EQ(SavedNames(Copy()), saved);
  if (play.carolPlayed) {
    GameProgress_t carol;
    std::string name;
    ASSERT_TRUE(LoadPlayerProgress(sandbox, demo, 2, carol, &name));
    EXPECT_EQ(name, "Carol");
    EXPECT_GE(FoundIn(carol, "garden"), 1u) << "Carol's find was lost";
  }
}

INSTANTIATE_TEST_SUITE_P(WhileTheFirst, ProgramSecondCopy, ::testing::ValuesIn(kFirstCopyPlays),
                         [](const ::testing::TestParamInfo<FirstCopyPlay>& info) { return info.param.name; });

// A copy started once the first copy of the install has ended, by quitting
// or killed, runs and saves its players.
class ProgramAfterTheFirstCopy : public ProgramOnePlayersFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramAfterTheFirstCopy, RunsAndSavesItsPlayers) {
  NewPlayers(kThree);
  LiveSteps firstLive(sandbox), secondLive(second);
  ProgramRun firstRun, secondRun;
  const int first = StartCopy(sandbox, {}, firstLive, "", firstRun);
  ASSERT_TRUE(AtItsMenuUnlessEnded(firstLive, sandbox));
  firstLive.Send(std::string(GetParam()) + ";");
  sandbox.Finish(first, firstRun);

  const int next = StartCopy(second, sandbox.Program(), secondLive, "", secondRun);
  ASSERT_TRUE(AtItsMenuUnlessEnded(secondLive, second)) << "the copy after the first was refused";
  secondLive.Send(AddErin(demo));
  secondLive.End();
  const ProgramResult result = second.Finish(next, secondRun);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find(Refusal(sandbox)), std::string::npos) << result.output;
  const auto saved = SavedNames(Prefs());
  EXPECT_EQ(saved.count(InstallOf(sandbox)) ? saved.at(InstallOf(sandbox)) : std::vector<std::string>(),
            (std::vector<std::string>{"Alice", "Bob", "Carol", "Erin"}));
}

INSTANTIATE_TEST_SUITE_P(Ended, ProgramAfterTheFirstCopy, ::testing::Values("quit", "kill"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "kill" ? "Killed" : "Quit";
                         });

// Another install (a program in another folder) on the same players' folder
// runs beside the first: each makes a player while the other runs, and both
// lists are saved.
TEST_F(ProgramOnePlayersFolder, TwoInstallsRunBesideEachOtherAndKeepBothLists) {
  NewPlayers(kThree);
  LiveSteps firstLive(sandbox), otherLive(second);
  ProgramRun firstRun, otherRun;
  const int first = StartCopy(sandbox, {}, firstLive, "", firstRun);
  ASSERT_TRUE(AtItsMenuUnlessEnded(firstLive, sandbox));
  // The other install has no players yet: it asks for a name first, with
  // no notice (none of its players were lost or deleted).
  const int other = StartCopy(
      second, second.Program(), otherLive,
      Settled("FirstEnterName") + "type Frank;" +
          demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")),
      otherRun);
  const bool otherRuns = AtItsMenuUnlessEnded(otherLive, second);

  firstLive.Send(AddErin(demo));
  firstLive.End();
  const ProgramResult firstResult = sandbox.Finish(first, firstRun);
  otherLive.End();
  const ProgramResult otherResult = second.Finish(other, otherRun);
  EXPECT_TRUE(otherRuns) << "the other install did not reach its menu:\n" << otherResult.output;
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
  EXPECT_EQ(otherResult.exitCode, 0) << otherResult.output;
  EXPECT_EQ(otherResult.log.find("CorruptProfilewindow.lua tells"), std::string::npos) << otherResult.log;

  const auto saved = SavedNames(Prefs());
  const auto names = [&saved](const std::string& install) {
    return saved.count(install) ? saved.at(install) : std::vector<std::string>();
  };
  EXPECT_EQ(names(InstallOf(sandbox)), (std::vector<std::string>{"Alice", "Bob", "Carol", "Erin"}));
  EXPECT_EQ(names(InstallOf(second)), std::vector<std::string>{"Frank"});
}

}  // namespace
