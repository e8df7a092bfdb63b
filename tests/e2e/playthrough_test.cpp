// The real program plays the demo game from a new player to the finished
// game: the first name, the level comics skipped, every location's lists
// found where the level files put the items, the diary, the letter, each
// level's mini-game won through its skip button, and at the end the credits
// and the main menu. Every place clicked is read from the demo's own data.
//
// Each stage is one row of kStages. A location that cannot be played through
// yet (its tools, portals or close-ups are not built) is a "passed on" row:
// the program is quit there and its saved record is passed on as winning it
// would, so the next start's "play" goes on after it. When such a location
// becomes playable its row changes to PlayLocation.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
    run.timeoutMs = 240000;
    const ProgramResult result = sandbox.Run(run);
    steps.clear();
    log += result.log;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
    // Every screen and button waited for came.
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  }
  // A new start that goes on with "play".
  void PlayAgain() { Add(demo.Press(demo.MenuButton("scripts/mainmenu.lua", "play"), 2500)); }
  bool Saved(GameProgress_t& progress) const { return LoadSavedProgress(sandbox, demo, progress); }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
  std::string steps;
  std::string log;                  // every session's log
  std::vector<std::string> played;  // locations won so far
};

// ------------------------------------------------------------------ stages

void NewPlayer(Playthrough& p, const char*) {
  // The name dialog has the focus on a first start.
  p.Add("type Robin;" + Wait(300) + p.demo.Press(p.demo.DialogButton("scripts/firstentername.lua", "ok"), 1000));
  p.PlayAgain();
}

void SkipComics(Playthrough& p, const char*) {
  p.Add(p.demo.Press(p.demo.Descriptor("scripts/splashstart.lua", "butskip"), 1000));
}

// Waits until the program loads the location (the diary loads the next one
// while it is shown), skips a first visit's tutorial panel (its shadow
// covers the scene) and waits for the location's menu button.
std::string Arrive(const Playthrough& p, const char* location) {
  return "waitlog 30000 scene: loading location '" + std::string(location) + "';" + Wait(1000) +
         p.demo.SkipTutorial(location) + p.demo.Shown(p.demo.Descriptor("scripts/maingameres.xml", "menu")) +
         Wait(3000);
}

void PlayLocation(Playthrough& p, const char* location) {
  p.played.push_back(location);
  p.Add(Arrive(p, location) + p.demo.FindAllItems(location));
  // The win message, or the keeper's letter in its place: it flies in and
  // opens, and after its OK its caption holds the screen.
  ScreenButton letterOk;
  if (p.demo.LetterOk(location, letterOk))
    p.Add(p.demo.Press(letterOk, 1000));
  else
    p.Add(p.demo.Press(p.demo.WindowButton("scripts/infogamewin.lua", "ok"), 1000));
}

// What winning the location does to the saved record: the location passed,
// and the chapter moved on when it was the chapter's last open location.
void PassLocationOn(GameProgress_t& progress, const std::string& location, const TiXmlElement* levels) {
  progress.GetLocInfo(location.c_str()).state = 1;
  progress.lastNotCompletedLocation = TSharedString();
  for (const TiXmlElement* level = levels->FirstChildElement("Level"); level; level = level->NextSiblingElement("Level")) {
    for (const TiXmlElement* chapt = level->FirstChildElement("Chapt"); chapt; chapt = chapt->NextSiblingElement("Chapt")) {
      bool here = false, allPassed = true;
      for (const TiXmlElement* loc = chapt->FirstChildElement("Loc"); loc; loc = loc->NextSiblingElement("Loc")) {
        here = here || location == loc->Attribute("filename");
        allPassed = allPassed && progress.GetLocInfo(loc->Attribute("filename")).state == 1;
      }
      int levelId = 0, chapterId = 0;
      level->QueryIntAttribute("id", &levelId);
      chapt->QueryIntAttribute("id", &chapterId);
      const TiXmlElement* next = chapt->NextSiblingElement("Chapt");
      if (here && allPassed && next && levelId == progress.levelId && chapterId == progress.chapterId)
        next->QueryIntAttribute("id", &progress.chapterId);
    }
  }
}

void PassedOnForNow(Playthrough& p, const char* location) {
  p.Add("waitlog 30000 scene: loading location '" + std::string(location) + "';" + Wait(2000));
  p.EndSession();
  EXPECT_NE(p.log.find(std::string("scene: loading location '") + location + "'"), std::string::npos) << p.log;
  // Quit here: the locations won so far are saved as passed.
  GameProgress_t saved;
  ASSERT_TRUE(p.Saved(saved)) << p.log;
  for (const std::string& won : p.played) EXPECT_EQ(saved.GetLocInfo(won.c_str()).state, 1) << won;
  TiXmlDocument main;
  main.Parse(p.demo.Read("main.xml").c_str());
  ASSERT_NE(main.RootElement(), nullptr);
  const TiXmlElement* levels = main.RootElement()->FirstChildElement("Levels");
  ASSERT_NE(levels, nullptr);
  ASSERT_TRUE(ChangeSavedProgress(p.sandbox, p.demo, [&](GameProgress_t& progress) {
    PassLocationOn(progress, location, levels);
  }));
  p.PlayAgain();
}

void CloseDiary(Playthrough& p, const char*) {
  // The page is revealed and turned before its close button shows.
  p.Add(p.demo.Press(p.demo.DialogButton("scripts/diarywin.lua", "butclose"), 1000));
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
  p.Add(p.demo.Press(p.demo.Descriptor("scripts/minigame.xml", "butstart"), 800, 6000, true) +
        p.demo.Press(p.demo.Descriptor("scripts/minigame.xml", "butskip"), 500) +
        p.demo.Press(p.demo.DialogButton("scripts/yesno.lua", "yes"), 0) + "waitlog 20000 " + window +
        ": level 1 won;" + p.demo.Press(p.demo.WindowButton("scripts/infominigamewin.lua", "ok"), 1000));
}

void CloseCredits(Playthrough& p, const char*) {
  p.Add(p.demo.Shown(p.demo.Picture("scripts/credits.lua")) +
        p.demo.Press(p.demo.DialogButton("scripts/credits.lua", "ok"), 1000) +
        p.demo.Shown(p.demo.MenuButton("scripts/mainmenu.lua", "play"), 10000));
}

const Stage kStages[] = {
    {"first name and play", NewPlayer},
    {"level 1 comics", SkipComics},
    {"garden", PlayLocation},
    {"diary", CloseDiary},
    {"library", PlayLocation},
    {"attic", PassedOnForNow},
    {"scripts/mg01.lua", SkipMiniGame},
    {"level 2 comics", SkipComics},
    {"harbour", PassedOnForNow},
    {"lighthouse", PlayLocation},
    {"scripts/mg02.lua", SkipMiniGame},
    {"credits", CloseCredits},
};

TEST(ProgramPlaythrough, ANewPlayerPlaysTheDemoToTheCreditsAndTheMainMenu) {
  Playthrough p;
  for (const Stage& stage : kStages) {
    SCOPED_TRACE(stage.what);
    stage.play(p, stage.what);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Back on the main menu; the last session ends there.
  p.EndSession();
  for (const Stage& stage : kStages) {
    if (stage.play == PlayLocation) {
      EXPECT_NE(p.log.find(std::string("scene: location '") + stage.what + "' loaded"), std::string::npos) << stage.what;
    }
    if (stage.play == SkipMiniGame) {
      EXPECT_NE(p.log.find(MiniGameWindow(p.demo, stage.what) + ": level 1 won"), std::string::npos) << stage.what;
    }
  }

  // The finished game was shown its credits, which start a new game for the
  // same player.
  GameProgress_t progress;
  ASSERT_TRUE(p.Saved(progress)) << p.log;
  EXPECT_EQ(progress.gameFinished, 0);
  EXPECT_EQ(progress.firstRun, 1);
  EXPECT_EQ(progress.levelId, 1);
  EXPECT_TRUE(progress.lastMinigame.IsEmpty());
  EXPECT_EQ(progress.GetLocInfo("lighthouse").state, 0);
}

}  // namespace
