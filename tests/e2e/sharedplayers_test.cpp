// Two copies of the real program on one players' folder, each with a runtime
// folder of its own, so that the single-instance guard cannot see the other.
// A second copy of the same install is refused at its start with a message
// that names the folder, while the first adds, deletes or plays: every
// player of the first is saved, and the first's log stays whole. On a real
// display the message fits the screen, with no game window behind it. A
// copy started once the first has ended (also by SIGKILL) runs; two
// installs sharing the folder both run and keep both lists, unless they
// would play the same section of the players' file (installs without a key
// of their own take the file's first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/barexserver.h"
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
std::string Refusal(const std::string& playersFolder) {
  return "already running with the players' folder " + playersFolder;
}
std::string Refusal(const ProgramSandbox& sandbox) { return Refusal(sandbox.UserFolder()); }

class ProgramOnePlayersFolder : public ProgramDamagedPlayers {
 protected:
  // A copy started in `own` (its runtime folder, output and live steps) on
  // this fixture's players' folder and data, from `program`: it plays
  // `steps`, then what `live` sends, then quits. Another data folder
  // (-wd=) or players' folder may be given.
  int StartCopy(const ProgramSandbox& own, const std::string& program, LiveSteps& live, const std::string& steps,
                ProgramRun& run, const std::string& switches = {}, const fs::path& dataFolder = {},
                const std::string& playersFolder = {}) {
    run.commandLine = "-wd=" + (dataFolder.empty() ? data : dataFolder).string() + switches;
    run.events = "window;" + steps + live.Follow() + "quit";
    run.timeoutMs = 600000;
    run.program = program;
    run.userFolder = playersFolder.empty() ? sandbox.UserFolder() : playersFolder;
    const int pid = own.Start(run);
    live.Watch(pid);
    return pid;
  }

  // Waits until the copy has drawn a frame of the screen (its main menu) or
  // has ended; true for the screen.
  bool AtItsMenuUnlessEnded(LiveSteps& live, const ProgramSandbox& own, const std::string& screen = "MainMenu") {
    const fs::path menu = fs::path(own.folder().path()) / "menu.ppm";
    live.Send(Settled(screen) + "shot " + menu.string() + ";");
    const auto until = std::chrono::steady_clock::now() + kStartCeiling;
    while (!fs::exists(menu) && !live.ProgramEnded()) {
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the copy neither showed " << screen << " nor ended in two minutes";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(menu);
  }

  fs::path Log() const { return fs::path(sandbox.UserFolder()) / "logfile.txt"; }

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

// A player added through the player list.
std::string AddPlayer(const DemoData& demo, const std::string& name) {
  return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "create")) +
         Settled("EditName") + "type " + name + ";enter;" +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "ok")) + Settled("MainMenu");
}

std::string AddErin(const DemoData& demo) { return AddPlayer(demo, "Erin"); }

// The first player of a list without any, named in the name dialog.
std::string FirstPlayer(const DemoData& demo, const std::string& name) {
  return Settled("FirstEnterName") + "type " + name + ";" +
         demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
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
  // The first copy's log so far: from here on it is only added to.
  const std::string logBefore = ReadAll(Log());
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
  // The refused copy left the first copy's log whole: what it held at the
  // second's start, then the first's later lines, none of the second's.
  ASSERT_FALSE(logBefore.empty());
  EXPECT_EQ(firstResult.log.compare(0, logBefore.size(), logBefore), 0)
      << "the log before the second copy's start:\n" << logBefore << "\nand after the first copy ended:\n" << firstResult.log;
  EXPECT_EQ(firstResult.log.find('\0'), std::string::npos) << "NUL bytes in the log";
  EXPECT_EQ(firstResult.log.find(Refusal(sandbox)), std::string::npos) << firstResult.log;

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

// Two installs (programs in two folders) on the same players' folder, each
// keyed by its install.txt in its data, or by its folder where it has none.
// An empty install.txt takes the section the file names first. Each copy
// makes a player while the other runs: installs that play sections of their
// own both run and both lists are saved; a second copy that would play the
// first's section is refused at its start, whatever its folder.
struct InstallPair {
  const char* name;
  const char* firstKey;  // the first install's install.txt; null: none
  const char* otherKey;  // the other's
  bool otherRefused;
};

void PrintTo(const InstallPair& pair, std::ostream* out) { *out << pair.name; }

const InstallPair kInstallPairs[] = {
    {"KeyedByTheirFolders", nullptr, nullptr, false},
    {"NeitherWithAKeyOfItsOwn", "", "", true},
    {"OneWithoutAKeyOnTheOthersSection", nullptr, "", true},
};

class ProgramTwoInstalls : public ProgramOnePlayersFolder, public ::testing::WithParamInterface<InstallPair> {};

TEST_P(ProgramTwoInstalls, RunBesideEachOtherUnlessTheyPlayOneSection) {
  const InstallPair& pair = GetParam();
  NewPlayers(kThree);
  const fs::path otherData = second.CopyDemoData();
  if (pair.firstKey) std::ofstream(data / "assets" / "install.txt") << pair.firstKey;
  if (pair.otherKey) std::ofstream(otherData / "assets" / "install.txt") << pair.otherKey;
  LiveSteps firstLive(sandbox), otherLive(second);
  ProgramRun firstRun, otherRun;
  const int first = StartCopy(sandbox, {}, firstLive, "", firstRun);
  ASSERT_TRUE(AtItsMenuUnlessEnded(firstLive, sandbox));
  // The other install adds Frank as a person would: in the name dialog
  // where it plays a section of its own, which has no players yet (with no
  // notice: none of its players were lost or deleted); in the list of the
  // first's players, were it let in on their section.
  const int other = StartCopy(second, second.Program(), otherLive,
                              pair.otherRefused ? AddPlayer(demo, "Frank") : FirstPlayer(demo, "Frank"), otherRun,
                              "", otherData);
  const bool otherRuns = AtItsMenuUnlessEnded(otherLive, second);

  firstLive.Send(AddErin(demo));
  firstLive.End();
  const ProgramResult firstResult = sandbox.Finish(first, firstRun);
  otherLive.End();
  const ProgramResult otherResult = second.Finish(other, otherRun);
  EXPECT_EQ(otherRuns, !pair.otherRefused) << otherResult.output << otherResult.log;
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
  EXPECT_EQ(otherResult.exitCode, 0) << otherResult.output;
  EXPECT_EQ(otherResult.output.find(Refusal(sandbox)) != std::string::npos, pair.otherRefused) << otherResult.output;
  EXPECT_EQ(otherResult.log.find("CorruptProfilewindow.lua tells"), std::string::npos) << otherResult.log;

  const auto saved = SavedNames(Prefs());
  const auto names = [&saved](const std::string& install) {
    return saved.count(install) ? saved.at(install) : std::vector<std::string>();
  };
  EXPECT_EQ(names(InstallOf(sandbox)), (std::vector<std::string>{"Alice", "Bob", "Carol", "Erin"}));
  EXPECT_EQ(names(InstallOf(second)), pair.otherRefused ? std::vector<std::string>() : std::vector<std::string>{"Frank"});
}

INSTANTIATE_TEST_SUITE_P(OnOnePlayersFolder, ProgramTwoInstalls, ::testing::ValuesIn(kInstallPairs),
                         [](const ::testing::TestParamInfo<InstallPair>& info) { return info.param.name; });

// The refused copy's message on a real display as wide as a laptop's (a
// bare X server) while the first copy runs headless: the box fits a
// 1024-pixel-wide screen whatever the players' folder, no game window
// stands behind it, and its button ends the copy.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024, kNarrowScreen = 1024;
// SDL's message box paints its button in this colour.
constexpr ScreenColour kBoxButton{105, 102, 99};

struct PlayersFolder {
  const char* name;
  std::string path;  // under the sandbox
};

void PrintTo(const PlayersFolder& folder, std::ostream* out) { *out << folder.name; }

const PlayersFolder kPlayersFolders[] = {
    {"APlayersUsualFolder", "home/annabelle/.local/share/Vellomark/Quillmere Application"},
    {"AFolderNameWiderThanTheScreen", "players/" + std::string(200, 'W')},
};

class ProgramSecondCopysMessage : public ProgramOnePlayersFolder,
                                  public ::testing::WithParamInterface<PlayersFolder> {
 protected:
  // The message box among the display's windows, once it shows; false when
  // the copy ended or two minutes passed first.
  static bool BoxShows(XPerson& person, const LiveSteps& copy, std::vector<XPlace>& windows, XPlace& box) {
    const auto until = std::chrono::steady_clock::now() + kStartCeiling;
    while (std::chrono::steady_clock::now() < until && !copy.ProgramEnded()) {
      windows = person.TopWindows();
      for (const XPlace& w : windows)
        if (w.dialog) return box = w, true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Clicks the box's button where its colour shows, as a person does once
  // the box is drawn (it is mapped first); false when no button showed in
  // two minutes.
  static bool PressItsButton(XPerson& person, const XPlace& box) {
    const int left = std::max(box.x, 0), right = std::min(box.x + box.width, kScreenWidth);
    const int top = std::max(box.y, 0), bottom = std::min(box.y + box.height, kScreenHeight);
    const auto until = std::chrono::steady_clock::now() + kStartCeiling;
    while (std::chrono::steady_clock::now() < until) {
      const std::vector<ScreenColour> seen = person.LookAt(left, top, right - left, bottom - top);
      long sumX = 0, sumY = 0, count = 0;
      for (int y = 0; y < bottom - top && !seen.empty(); ++y)
        for (int x = 0; x < right - left; ++x) {
          const ScreenColour& c = seen[static_cast<size_t>(y * (right - left) + x)];
          if (c.r == kBoxButton.r && c.g == kBoxButton.g && c.b == kBoxButton.b) sumX += x, sumY += y, ++count;
        }
      if (count > 0) {
        person.Click(left + static_cast<int>(sumX / count), top + static_cast<int>(sumY / count));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_P(ProgramSecondCopysMessage, FitsTheScreenWithNoGameWindowBehindIt) {
  BareXServer server(kScreenWidth, kScreenHeight);
  if (!server.Started()) GTEST_SKIP() << server.Why();
  XPerson person(server.Name());
  ASSERT_TRUE(person.Ready()) << "no X test extension on " << server.Name();
  const std::string players = (fs::path(sandbox.folder().path()) / GetParam().path).string();
  fs::create_directories(players);

  LiveSteps firstLive(sandbox), secondLive(second);
  ProgramRun firstRun;
  const int first = StartCopy(sandbox, {}, firstLive, "", firstRun, "", {}, players);
  ASSERT_TRUE(AtItsMenuUnlessEnded(firstLive, sandbox, "FirstEnterName")) << "the first copy ended at its start";
  ProgramRun secondRun;
  secondRun.commandLine = "-wd=" + data.string();
  secondRun.videoDriver = "x11";
  secondRun.display = server.Name();
  secondRun.program = sandbox.Program();
  secondRun.userFolder = players;
  // The box waits for its button: a copy whose box was never answered is
  // stopped once the waits above have given up.
  secondRun.timeoutMs = 2 * 60000;
  const int secondPid = second.Start(secondRun);
  secondLive.Watch(secondPid);

  std::vector<XPlace> windows;
  XPlace box;
  const bool shown = BoxShows(person, secondLive, windows, box);
  std::ostringstream seen;
  for (const XPlace& w : windows)
    seen << " " << w.width << "x" << w.height << "+" << w.x << "+" << w.y << (w.dialog ? " (the box)" : "");
  EXPECT_TRUE(shown) << "no message box came";
  if (shown) {
    EXPECT_LE(box.width, kNarrowScreen) << "the box is wider than a 1024-pixel screen:" << seen.str();
    EXPECT_TRUE(box.x >= 0 && box.x + box.width <= kScreenWidth) << "the box runs off the screen:" << seen.str();
    EXPECT_EQ(windows.size(), 1u) << "a window stands behind the box:" << seen.str();
    EXPECT_TRUE(PressItsButton(person, box)) << "the box showed no button in two minutes";
  }
  const ProgramResult secondResult = second.Finish(secondPid, secondRun);
  firstLive.End();
  const ProgramResult firstResult = sandbox.Finish(first, firstRun);
  EXPECT_EQ(secondResult.exitCode, 0) << secondResult.output;
  EXPECT_NE(secondResult.output.find(Refusal(players)), std::string::npos) << secondResult.output;
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
}

INSTANTIATE_TEST_SUITE_P(WithPlayersIn, ProgramSecondCopysMessage, ::testing::ValuesIn(kPlayersFolders),
                         [](const ::testing::TestParamInfo<PlayersFolder>& info) { return info.param.name; });

}  // namespace
