// The real program plays the demo game from a new player to the finished
// game: the first name, the level comics skipped, every location's lists
// found where the level files put the items, the attic's close-ups and the
// harbour's tools played through, the diary after the garden, the library
// and the harbour, the letter, the hedge maze won through its skip button
// (its lose message played when the lanterns catch the player first) and the
// letters game through its own rules, and at the end the credits and the
// main menu. Every place clicked is read from
// the demo's own data. Each stage is one row of kStages.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

class Playthrough;
using StageFn = void (*)(Playthrough&, const char* what);

struct Stage {
  const char* what;  // a location's level file name, or what the stage shows
  StageFn play;
};

class Playthrough {
 public:
  Playthrough()
      : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }

  // Steps for the running session; a session starts with the main window.
  void Add(const std::string& more) {
    if (steps.empty()) steps = "window;";
    steps += more;
  }
  // Ends the running program (the close path saves the player's state).
  void EndSession() {
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.events = steps + "quit";
    // The whole game is one session: minutes, and several times that under the sanitizers.
    run.timeoutMs = kRunCeilingMs;
    const ProgramResult result = sandbox.Run(run);
    steps.clear();
    log += result.log;
    // QX_KEEP_LOG=file keeps the program's log and the harness's output for a look.
    if (const char* keep = std::getenv("QX_KEEP_LOG")) std::ofstream(keep) << log << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
    // Every screen and button waited for came.
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  }
  // A new start that goes on with "play".
  void PlayAgain() { Add(demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play"))); }
  bool Saved(GameProgress_t& progress) const { return LoadSavedProgress(sandbox, demo, progress); }
  // QX_TOUR_DIR=folder keeps a frame of each screen the play passes, as
  // NAME.ppm (tools/screenshots/run.sh --tour); nothing without it.
  static std::string TourDir() {
    const char* dir = std::getenv("QX_TOUR_DIR");
    return dir ? dir : "";
  }
  // The settling steps and the shot, only on a tour.
  static std::string Shot(const std::string& name, const std::string& settle = "") {
    if (TourDir().empty()) return {};
    return settle + "shot " + (fs::path(TourDir()) / (name + ".ppm")).string() + ";";
  }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
  std::string steps;
  std::string log;                  // every session's log
};

// ------------------------------------------------------------------ stages

void NewPlayer(Playthrough& p, const char*) {
  // The name dialog has the focus on a first start.
  p.Add(Settled("FirstEnterName") + "type Robin;" +
        p.demo.PressOn("FirstEnterName", p.demo.DialogButton("scripts/firstentername.lua", "ok")));
  p.PlayAgain();
}

void SkipComics(Playthrough& p, const char* what) {
  const std::string name = std::string(what) == "level 1 comics" ? "level1-comics" : "level2-comics";
  p.Add(Playthrough::Shot(name, Settled("ComicsSpl")) + p.demo.SkipComics());
}

// The win message, or the keeper's letter in its place, confirmed; a tour
// keeps a frame of it once it is settled.
void ConfirmWin(Playthrough& p, const char* location) {
  ScreenButton letterOk;
  const std::string shown = p.demo.LetterOk(location, letterOk)
                                ? Playthrough::Shot(std::string(location) + "-letter",
                                                    p.demo.Shown(letterOk) + p.demo.RimShown(letterOk) +
                                                        Settled("MainGame"))
                                : Playthrough::Shot(std::string(location) + "-won", Settled("scripts/infogamewin.lua"));
  p.Add(shown + p.demo.ConfirmWin(location));
}

void PlayLocation(Playthrough& p, const char* location) {
  p.Add(p.demo.Arrive(location) + p.demo.FindAllItems(location));
  ConfirmWin(p, location);
}

// The attic's things, its two close-ups and its tools; the chest's two
// treasures are the last finds.
void PlayAttic(Playthrough& p, const char* location) {
  const LocationPlan attic(p.demo, location);
  p.Add(p.demo.Arrive(location) + AtticIntoTheChest(attic, Playthrough::TourDir()) + attic.Find("items/gem") +
        attic.Find("items/ring"));
  ConfirmWin(p, location);
}

// The harbour is left through its door once its tools did their work.
void PlayHarbour(Playthrough& p, const char* location) {
  const std::string tour = Playthrough::TourDir();
  const std::string tools = tour.empty() ? "" : (fs::path(tour) / "harbour-tools.ppm").string();
  const std::string hook = tour.empty() ? "" : (fs::path(tour) / "harbour-hook.ppm").string();
  p.Add(p.demo.Arrive(location) + HarbourToTheOpenDoor(LocationPlan(p.demo, location), tools, {}, hook));
}

// The diary between two locations: the page of the location won is
// revealed, then the book turns to the next location's page.
void CloseDiary(Playthrough& p, const char* what) {
  const std::string next = std::string(what).substr(std::string(what).rfind(' ') + 1);
  // The page is revealed and turned before the diary settles; the next
  // location loads meanwhile, so the next wait searches from before it.
  p.Add(LoggedInAnyOrder("diary: page '" + next + "' turned to") +
        Playthrough::Shot(next == "library" ? "diary" : "diary-" + next, Settled("DiaryWin")) +
        p.demo.PressOn("DiaryWin", p.demo.DialogButton("scripts/diarywin.lua", "butclose")));
}

// The mini-game's window name, which its log lines carry.
std::string MiniGameWindow(const DemoData& demo, const char* script) {
  std::smatch m;
  const std::string text = demo.Read(script);
  return std::regex_search(text, m, std::regex("SetWindowName\\(\\s*'([A-Za-z0-9]+)'")) ? m[1].str() : "";
}

// The mini-game's win message confirmed.
std::string ConfirmMiniGameWin(const Playthrough& p, const std::string& window) {
  return Logged(window + ": level 1 won") + Playthrough::Shot(window + "-won", Settled("scripts/infominigamewin.lua")) +
         p.demo.PressOn("scripts/infominigamewin.lua", p.demo.WindowButton("scripts/infominigamewin.lua", "ok"));
}

void SkipMiniGame(Playthrough& p, const char* script) {
  const std::string window = MiniGameWindow(p.demo, script);
  EXPECT_FALSE(window.empty()) << script;
  // Games that wait for their start button show it on the settled game (the
  // others never do); the skip button shows once the game runs, and its
  // question's yes wins the game. Once started, the game runs on while the
  // player reaches for Skip: a lose message that comes meanwhile is played
  // too.
  const ScreenButton start = p.demo.Descriptor("scripts/minigame.xml", "butstart");
  p.Add(Logged(window + ": level 1 opened") + Settled(window) + Playthrough::Shot(window + "-start") +
        p.demo.Shown(start, 0, true) + IfCame(p.demo.PressOn(window, start)) +
        Playthrough::Shot(window + "-play", Settled(window)) + SkipWhileItRuns(p.demo, window) +
        ConfirmMiniGameWin(p, window));
}

// The letters game won by its rules: each faded letter of the word takes the
// letter of the same name from the row below, each put where the level file
// has it.
void SpellTheWord(Playthrough& p, const char* script) {
  const std::string window = MiniGameWindow(p.demo, script);
  TiXmlDocument level;
  level.Parse(p.demo.Read("assets/minigame2_1.xml").c_str());
  const TiXmlElement* root = level.RootElement();
  ASSERT_NE(root, nullptr);
  std::map<char, ScreenPoint> letters;  // the row's letters, by their letter
  auto middle = [&p](const TiXmlElement* item) {
    ScreenPoint at;
    item->QueryIntAttribute("x", &at.x);
    item->QueryIntAttribute("y", &at.y);
    ScreenPoint point = at;
    EXPECT_TRUE(OpaquePointNearCentre(p.demo.Assets() / (std::string(item->Attribute("name")) + ".png"), at.x, at.y,
                                      point))
        << item->Attribute("name");
    return point;
  };
  for (const TiXmlElement* item = root->FirstChildElement("SrcLetters")->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    const std::string name = item->Attribute("name");
    letters[name.back()] = middle(item);
  }
  std::string steps = Logged(window + ": level 1 opened") + Settled(window) + Playthrough::Shot(window + "-start");
  for (const TiXmlElement* item = root->FirstChildElement("DestLetters")->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    const std::string name = item->Attribute("name");
    ASSERT_TRUE(letters.count(name.back())) << name;
    steps += ClickWhenSettled(window, letters[name.back()]) + ClickWhenSettled(window, middle(item)) +
             Logged(window + ": '" + name.back() + "' put in place");
    if (item == root->FirstChildElement("DestLetters")->FirstChildElement("Item"))
      steps += Playthrough::Shot(window + "-play", Settled(window));
  }
  p.Add(steps + ConfirmMiniGameWin(p, window));
}

void CloseCredits(Playthrough& p, const char*) {
  p.Add(Playthrough::Shot("credits", Settled("CreditsWindow")) +
        p.demo.PressOn("CreditsWindow", p.demo.DialogButton("scripts/credits.lua", "ok")) + Settled("MainMenu"));
}

// The credits of the finished game started a new game for the same player:
// "play" begins the story again with the first level's comics, and the
// garden shows its tutorial as on the first day.
void PlayTheNewGame(Playthrough& p, const char*) {
  p.PlayAgain();
  SkipComics(p, "level 1 comics");
  p.Add("waitlog 30000 scene: loading location 'garden';waitlog 30000 tutor: garden: step 0 'welcome' shown;");
}

const Stage kStages[] = {
    {"first name and play", NewPlayer},
    {"level 1 comics", SkipComics},
    {"garden", PlayLocation},
    {"diary on to the library", CloseDiary},
    {"library", PlayLocation},
    {"diary on to the attic", CloseDiary},
    {"attic", PlayAttic},
    {"scripts/mg01.lua", SkipMiniGame},
    {"level 2 comics", SkipComics},
    {"harbour", PlayHarbour},
    {"diary on to the lighthouse", CloseDiary},
    {"lighthouse", PlayLocation},
    {"scripts/mg02.lua", SpellTheWord},
    {"credits", CloseCredits},
    {"a new game after the finished one", PlayTheNewGame},
};

TEST(ProgramPlaythrough, ANewPlayerPlaysTheDemoToTheCreditsAndTheMainMenu) {
  Playthrough p;
  for (const Stage& stage : kStages) {
    SCOPED_TRACE(stage.what);
    stage.play(p, stage.what);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // In the new game's garden; the last session ends there.
  p.EndSession();
  for (const Stage& stage : kStages) {
    if (stage.play == PlayLocation || stage.play == PlayAttic || stage.play == PlayHarbour) {
      EXPECT_NE(p.log.find(std::string("scene: location '") + stage.what + "' loaded"), std::string::npos) << stage.what;
    }
    if (stage.play == SkipMiniGame || stage.play == SpellTheWord) {
      EXPECT_NE(p.log.find(MiniGameWindow(p.demo, stage.what) + ": level 1 won"), std::string::npos) << stage.what;
    }
  }

  // The finished game was shown its credits, which started a new game for
  // the same player; "play" began it at its first location.
  GameProgress_t progress;
  ASSERT_TRUE(p.Saved(progress)) << p.log;
  EXPECT_EQ(progress.gameFinished, 0);
  EXPECT_EQ(progress.firstRun, 0);
  EXPECT_EQ(progress.levelId, 1);
  EXPECT_EQ(progress.chapterId, 1);
  EXPECT_TRUE(progress.lastMinigame.IsEmpty());
  EXPECT_EQ(progress.GetLocInfo("lighthouse").state, 0);
  EXPECT_EQ(progress.GetLocInfo("garden").state, 0);
  auto count = [&p](const std::string& line) {
    size_t n = 0;
    for (size_t at = p.log.find(line); at != std::string::npos; at = p.log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("tutor: garden: step 0 'welcome' shown"), 2u) << p.log;
}

}  // namespace
