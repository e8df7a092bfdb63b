// The real program plays the demo game from a new player to the finished
// game: the first name, the level comics skipped, every location's lists
// found where the level files put the items, the attic's close-ups and the
// harbour's tools played through, the diary, the letter, the hedge maze won
// through its skip button and the letters game through its own rules, and
// at the end the credits and the main menu. Every place clicked is read from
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
    if (steps.empty()) steps = "window;" + Wait(2000);
    steps += more;
  }
  // Ends the running program (the close path saves the player's state).
  void EndSession() {
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.events = steps + "quit";
    // The whole game is one session: minutes, and several times that under the sanitizers.
    run.timeoutMs = 1200000;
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
  // A click that comes while the menu still settles is lost: "play" is
  // clicked again while the menu shows.
  void PlayAgain() { Add(demo.PressAway(demo.MenuButton("scripts/mainmenu.lua", "play"), 0, 4000)); }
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
  p.Add("type Robin;" + Wait(300) + p.demo.Press(p.demo.DialogButton("scripts/firstentername.lua", "ok"), 1000));
  p.PlayAgain();
}

void SkipComics(Playthrough& p, const char* what) {
  const ScreenButton skip = p.demo.Descriptor("scripts/splashstart.lua", "butskip");
  const std::string name = std::string(what) == "level 1 comics" ? "comics-1" : "comics-2";
  p.Add(Playthrough::Shot(name, p.demo.Shown(skip) + Wait(1500)) + p.demo.Press(skip, 1000));
}

// Waits until the program loads the location (the diary loads the next one
// while it is shown), skips a first visit's tutorial panel (its shadow
// covers the scene) and waits for the location's menu button.
std::string Arrive(const Playthrough& p, const char* location) {
  return "waitlog 30000 scene: loading location '" + std::string(location) + "';" + Wait(1000) +
         p.demo.SkipTutorial(location) + p.demo.Shown(p.demo.Descriptor("scripts/maingameres.xml", "menu")) +
         Wait(3000);
}

// The win message, or the keeper's letter in its place: it flies in and
// opens, and after its OK its caption holds the screen.
void ConfirmWin(Playthrough& p, const char* location) {
  ScreenButton letterOk;
  if (p.demo.LetterOk(location, letterOk)) {
    p.Add(Playthrough::Shot(std::string(location) + "-letter", p.demo.Shown(letterOk) + Wait(500)) +
          p.demo.Press(letterOk, 1000));
  } else {
    const ScreenButton ok = p.demo.WindowButton("scripts/infogamewin.lua", "ok");
    p.Add(Playthrough::Shot(std::string(location) + "-won", p.demo.Shown(ok, 30000, true) + Wait(500)) +
          p.demo.PressAway(ok, 0));
  }
}

void PlayLocation(Playthrough& p, const char* location) {
  p.Add(Arrive(p, location) + p.demo.FindAllItems(location));
  ConfirmWin(p, location);
}

// The attic's things, its two close-ups and its tools; the chest's two
// treasures are the last finds.
void PlayAttic(Playthrough& p, const char* location) {
  const LocationPlan attic(p.demo, location);
  p.Add(Arrive(p, location) + AtticIntoTheChest(attic, Playthrough::TourDir()) +
        attic.ClickOn("items/gem", 700) +
        attic.ClickOn("items/ring", 700));
  ConfirmWin(p, location);
}

// The harbour is left through its door once its tools did their work.
void PlayHarbour(Playthrough& p, const char* location) {
  const std::string tour = Playthrough::TourDir();
  const std::string tools = tour.empty() ? "" : (fs::path(tour) / "harbour-tools.ppm").string();
  p.Add(Arrive(p, location) + HarbourToTheOpenDoor(LocationPlan(p.demo, location), tools));
}

void CloseDiary(Playthrough& p, const char*) {
  // The page is revealed and turned before its close button shows.
  const ScreenButton close = p.demo.DialogButton("scripts/diarywin.lua", "butclose");
  p.Add(Playthrough::Shot("diary", p.demo.Shown(close) + Wait(500)) + p.demo.Press(close, 1000));
}

// The mini-game's window name, which its log lines carry.
std::string MiniGameWindow(const DemoData& demo, const char* script) {
  std::smatch m;
  const std::string text = demo.Read(script);
  return std::regex_search(text, m, std::regex("SetWindowName\\(\\s*'([A-Za-z0-9]+)'")) ? m[1].str() : "";
}

void SkipMiniGame(Playthrough& p, const char* script) {
  const std::string window = MiniGameWindow(p.demo, script);
  EXPECT_FALSE(window.empty()) << script;
  // Games that wait for their start button show it first (the others never
  // do, and the click falls on their side pane).
  const ScreenButton skip = p.demo.Descriptor("scripts/minigame.xml", "butskip");
  std::string steps = "waitlog 30000 " + window + ": level 1 opened;" +
                      Playthrough::Shot(window + "-start", Wait(1500)) +
                      p.demo.Press(p.demo.Descriptor("scripts/minigame.xml", "butstart"), 0, 6000, true) +
                      Playthrough::Shot(window + "-play", Wait(1500));
  // Until the game starts its skip button does not show: its tutorial waits
  // for a click. A game that can be lost before the skip takes effect (the
  // maze's lanterns catch the man standing still, also while the skip
  // question is open) shows its lose message over the game or the question,
  // and its OK tries again. So the skip is tried until the game is won: each
  // try asks when the skip button shows and else clicks where the lose
  // message has its OK, answers the question when it shows, and closes the
  // lose message when no win came; a win leaves out the tries after it.
  const ScreenButton yes = p.demo.DialogButton("scripts/yesno.lua", "yes");
  const ScreenButton loseOk = p.demo.DialogButton("scripts/infos.lua", "b_ok");
  const auto ifShown = [&p](const ScreenButton& button, int waitMs) {
    return p.demo.Shown(button, waitMs, true) + IfClick(button.Centre()) + Wait(300);
  };
  std::string tries;
  for (int i = 0; i < 6; ++i)
    tries = p.demo.Shown(skip, 4000, true) + IfClick(skip.Centre()) + RetryClick(loseOk.Centre()) + Wait(300) +
            ifShown(yes, 2000) + "trylog 6000 " + window + ": level 1 won;" + UnlessCame(ifShown(loseOk, 1500) + tries);
  const ScreenButton ok = p.demo.WindowButton("scripts/infominigamewin.lua", "ok");
  p.Add(steps + tries + Playthrough::Shot(window + "-won", p.demo.Shown(ok, 30000, true) + Wait(500)) +
        p.demo.PressAway(ok, 0));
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
  std::string steps = "waitlog 30000 " + window + ": level 1 opened;" +
                      p.demo.Shown(p.demo.Descriptor("scripts/minigame.xml", "menu")) + Wait(500) +
                      Playthrough::Shot(window + "-start");
  std::string spell;
  for (const TiXmlElement* item = root->FirstChildElement("DestLetters")->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    const std::string name = item->Attribute("name");
    ASSERT_TRUE(letters.count(name.back())) << name;
    spell += Click(letters[name.back()], 300) + Click(middle(item), 300);
    if (item == root->FirstChildElement("DestLetters")->FirstChildElement("Item"))
      spell += Playthrough::Shot(window + "-play");
  }
  // On a busy machine a click can fall in the middle of a letter's move: the
  // word is spelled again until the game is won (letters in place stay).
  const std::string won = "trylog 8000 " + window + ": level 1 won;";
  std::string tries;
  for (int i = 0; i < 3; ++i) tries = spell + won + UnlessCame(tries);
  const ScreenButton ok = p.demo.WindowButton("scripts/infominigamewin.lua", "ok");
  p.Add(steps + tries + "waitlog 20000 " + window + ": level 1 won;" +
        Playthrough::Shot(window + "-won", p.demo.Shown(ok, 30000, true) + Wait(500)) + p.demo.PressAway(ok, 0));
}

void CloseCredits(Playthrough& p, const char*) {
  p.Add(p.demo.Shown(p.demo.Picture("scripts/credits.lua")) + Playthrough::Shot("credits", Wait(1500)) +
        p.demo.Press(p.demo.DialogButton("scripts/credits.lua", "ok"), 1000) +
        p.demo.Shown(p.demo.MenuButton("scripts/mainmenu.lua", "play"), 10000));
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
    {"diary", CloseDiary},
    {"library", PlayLocation},
    {"attic", PlayAttic},
    {"scripts/mg01.lua", SkipMiniGame},
    {"level 2 comics", SkipComics},
    {"harbour", PlayHarbour},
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
