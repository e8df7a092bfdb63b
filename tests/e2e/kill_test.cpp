// The real program is killed (SIGKILL: no shut-down, no last save) at points
// of play and started again: the preferences file always loads, no copy of
// it is set aside as damaged, and the player's progress is what the last
// save before the kill wrote (a new player, an unfinished garden with every
// find made so far, a won garden) and the game goes on from there. A kill anywhere between the
// garden's win and the library's play never brings the player back into the
// won garden.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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
    return (comicsDue ? demo.SkipComics() : "") +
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
  // Each find was saved as it was made: the kill, right after the last
  // (three clicks; the shuffled list may leave one out), lost none of them,
  // and play comes back into the garden.
  size_t foundSaved = 0;
  std::vector<std::string> foundLines;
  for (size_t at = run.log.find("scene: '"); at != std::string::npos; at = run.log.find("scene: '", at + 1)) {
    const size_t end = run.log.find_first_of("\r\n", at);
    if (end != std::string::npos && run.log.compare(end - 7, 7, "' found") == 0)
      foundLines.push_back(run.log.substr(at, end - at));
  }
  const size_t foundLogged = foundLines.size();
  for (const ListEntryState_t& entry : saved.GetLocInfo("garden").listEntries) foundSaved += entry.foundInstances.size();
  EXPECT_GE(foundLogged, 2u) << run.log;
  EXPECT_EQ(foundSaved, foundLogged) << run.log;
  EXPECT_EQ(saved.lastNotCompletedLocation, TSharedString("garden")) << run.log;

  // Right after the garden was won and left: the win was saved on leaving,
  // and the kill comes while the diary shows (it loads the library).
  // The kept finds are not there to find again.
  std::string rest;
  for (const std::string& find : demo.ItemFinds("garden"))
    if (std::none_of(foundLines.begin(), foundLines.end(),
                     [&](const std::string& line) { return find.find(line) != std::string::npos; }))
      rest += find;
  run = Start(Play() + IntoGarden(saved.shownComics.empty()) + rest + demo.ConfirmWin("garden") +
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

// A moment between the garden's win and the library's play: the steps from
// the garden's last find up to it, each waiting for its state.
struct KillMoment {
  const char* name;
  std::function<std::string(const DemoData&)> steps;
  // The window's close button pressed mid-garden and its question answered
  // "no": the location is saved as the one in play, and play goes on.
  bool quitDeclined = false;
};

void PrintTo(const KillMoment& moment, std::ostream* out) { *out << moment.name; }

class ProgramKillAfterAWin : public ProgramKill, public ::testing::WithParamInterface<KillMoment> {};

std::string Won(const DemoData&) {
  return Logged("scene: location 'garden' won and saved") + Settled("scripts/infogamewin.lua");
}
std::string Left(const DemoData& demo) {
  return demo.ConfirmWin("garden") + Logged("scene: leaving location 'garden'");
}
// The window's close button and the quit question's no.
std::string DeclineQuit() {
  return "close;" + ClickWhenSettled("scripts/quitverifywin.lua", QuitAnswer(false).Centre()) + Settled("MainGame");
}
std::string DiaryShown(const DemoData& demo) { return Left(demo) + Settled("DiaryWin"); }

const KillMoment kKillMoments[] = {
    {"WinMessageShows", Won},
    {"WinMessageShowsAfterAQuitWasDeclined", Won, true},
    {"WinMessageConfirmed", Left},
    {"DiaryRevealsTheGardensPage",
     [](const DemoData& demo) { return Left(demo) + Logged("diary: page 'garden' revealed"); }},
    {"LibraryLoadsBehindTheDiary",
     [](const DemoData& demo) { return Left(demo) + Logged("scene: loading location 'library'"); }},
    {"DiaryTurnsToTheLibrarysPage",
     [](const DemoData& demo) { return Left(demo) + Logged("diary: page 'library' turned to"); }},
    {"DiaryShowsTheLibrarysPage", DiaryShown},
    {"LibraryLoaded",
     [](const DemoData& demo) {
       return DiaryShown(demo) + demo.PressOn("DiaryWin", demo.DialogButton("scripts/diarywin.lua", "butclose")) +
              demo.Arrive("library");
     }},
};

TEST_P(ProgramKillAfterAWin, PlayGoesOnToTheLibraryNeverBackIntoTheWonGarden) {
  ProgramResult run = Start(Settled("FirstEnterName") + "type Robin;" +
                            demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                            Play() + IntoGarden(true) + (GetParam().quitDeclined ? DeclineQuit() : "") +
                            demo.FindAllItems("garden") + GetParam().steps(demo) + "kill");
  ASSERT_EQ(run.exitCode, kKilled) << run.log << run.output;
  GameProgress_t saved = Saved(run);
  ASSERT_EQ(saved.GetLocInfo("garden").state, 1) << run.log;
  // What the saved record points "play" at, for a failure's message.
  const std::string record = "diary page '" + std::string(saved.lastDiaryLocation.CStr()) + "', unfinished '" +
                             saved.lastNotCompletedLocation.CStr() + "', chapter " + std::to_string(saved.chapterId);

  // A normal start: "play" leads to the library, through the diary when
  // the record goes there (its page shows before the library loads behind it).
  // The envelope is a find the library's shuffled list always keeps (need="1").
  const LocationPlan library(demo, "library");
  // A start that loads another location ends there, at once.
  run = Start(Play() + Logged("scene: location '") + UnlessLogged("scene: location 'library' loaded", "quit;") +
              IfLogged("diary: page", demo.PressOn("DiaryWin", demo.DialogButton("scripts/diarywin.lua", "butclose"))) +
              Settled("MainGame") + demo.SkipTutorial("library") + library.Find("items/envelope") +
              "quit");
  ASSERT_EQ(run.exitCode, 0) << record << "\n" << run.log << run.output;
  EXPECT_EQ(run.log.find(LoadingLine("garden")), std::string::npos) << record << "\n" << run.log;
  ASSERT_NE(run.log.find("scene: location 'library' loaded"), std::string::npos) << record << "\n" << run.log;
  saved = Saved(run);
  EXPECT_EQ(saved.GetLocInfo("garden").state, 1) << record;
  // The find registered in the library and was kept.
  EXPECT_EQ(saved.lastNotCompletedLocation, TSharedString("library")) << record << "\n" << run.log;
  const std::vector<ListEntryState_t>& entries = saved.GetLocInfo("library").listEntries;
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [](const ListEntryState_t& e) { return !e.foundInstances.empty(); }))
      << record << "\n" << run.log;
}

INSTANTIATE_TEST_SUITE_P(Moments, ProgramKillAfterAWin, ::testing::ValuesIn(kKillMoments),
                         [](const ::testing::TestParamInfo<KillMoment>& info) { return std::string(info.param.name); });

// A pair is one find: its two halves fly to the list one after the other,
// and a kill once the first arrived, while the second is on its way, leaves
// no half saved that could never be matched: back in the garden the pair is
// matched and the garden won. The ladybirds are the garden's last pair; in
// this copy of the data they fly slowly, so that the first half arrives long
// before the second and the kill never races the second's flight.
class ProgramKillInAPair : public ProgramKill {
 protected:
  void SlowLadybirds() const {
    const fs::path level = data / "assets" / "levels" / "garden.xml";
    const fs::path main = data / "assets" / "main.xml";
    std::string text = demo.Read("levels/garden.xml");
    const std::string entry = "<Item name=\"items/ladybird_a,items/ladybird_b\"";
    const size_t at = text.find(entry);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + entry.size(), " effFindName=\"EffFindSlow\"");
    fs::remove(level);
    std::ofstream(level, std::ios::binary) << text;
    text = demo.Read("main.xml");
    const size_t end = text.find("</PictEffects>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<EffFindSlow drawOverAll=\"1\"><move t1=\"0\" speed=\"30\"/></EffFindSlow>\n");
    fs::remove(main);
    std::ofstream(main, std::ios::binary) << text;
  }
};

TEST_F(ProgramKillInAPair, AKillBetweenTheHalvesLeavesThePairToMatch) {
  SlowLadybirds();
  const LocationPlan garden(demo, "garden");
  std::vector<std::string> finds = demo.ItemFinds("garden");
  ASSERT_GT(finds.size(), 2u);
  finds.resize(finds.size() - 2);  // the two pairs: matched below, the ladybirds last
  std::string steps = Settled("FirstEnterName") + "type Robin;" +
                      demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                      Play() + IntoGarden(true);
  for (const std::string& find : finds) steps += find;
  steps += Logged("scene: list 1 'garden_pairs' comes in") + garden.ClickOn("items/butterfly_a") +
           garden.ClickOn("items/butterfly_b") + LoggedInAnyOrder("scene: 'items/butterfly_a' found") +
           LoggedInAnyOrder("scene: 'items/butterfly_b' found");
  // Ladybird a lies nearer the list: it arrives first.
  // Their slow flights are long steps, however slowly the game runs: the
  // scene settles once the first has arrived.
  const std::string firstFlown = Settled("MainGame", kLongStepWaitMs);
  steps += garden.ClickOn("items/ladybird_a") + firstFlown + garden.ClickOn("items/ladybird_b") +
           Logged("scene: 'items/ladybird_a' found", kLongStepWaitMs) + "kill";
  ProgramResult run = Start(steps);
  ASSERT_EQ(run.exitCode, kKilled) << run.log << run.output;
  EXPECT_EQ(run.log.find("scene: 'items/ladybird_b' found"), std::string::npos) << run.log;
  GameProgress_t saved = Saved(run);
  ASSERT_NE(saved.GetLocInfo("garden").state, 1) << run.log;
  // No pair is kept half matched.
  for (const ListEntryState_t& entry : saved.GetLocInfo("garden").listEntries)
    if (entry.instanceCount == 2) {
      EXPECT_NE(entry.foundInstances.size(), 1u) << "entry " << entry.entryIndex;
    }

  run = Start(Play() + IntoGarden(saved.shownComics.empty()) + garden.ClickOn("items/ladybird_a") + firstFlown +
              garden.ClickOn("items/ladybird_b") + Logged("scene: location 'garden' won and saved", kLongStepWaitMs) +
              "quit");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  saved = Saved(run);
  EXPECT_EQ(saved.GetLocInfo("garden").state, 1) << run.log;
}

}  // namespace
