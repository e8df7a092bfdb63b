// The real program with the demo data opens on the main menu: a first start
// asks for a name, the options change the music volume, the menu quits after
// its question, and a second start keeps the player and the volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

class ProgramMenus : public ::testing::Test {
 protected:
  ProgramMenus() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }
  ProgramResult Start(const std::string& events) {
    ProgramResult result = sandbox.Play(data.string(), "window;" + events);
    // Every screen waited for came.
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
    return result;
  }
  std::string Prefs() const { return ReadPrefs(sandbox.UserFolder() + "/prefs.dat"); }
  // A first start's name typed into its dialog, which has the focus, and accepted.
  std::string NewPlayer() const {
    return Settled("FirstEnterName") + "type Robin;" +
           demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
  }
  std::string Menu(const char* button) const {
    return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", button));
  }
  // The menu's quit and the question's yes.
  std::string QuitAndYes() const {
    return Menu("quit") + demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes"));
  }
  std::string OptionsOk() const { return demo.PressOn("OptionsWindow", demo.DialogButton("scripts/options.lua", "ok")); }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
};

TEST_F(ProgramMenus, ANewPlayerChangesTheMusicAndKeepsItAfterARestart) {
  // Options, a press on the music rail 110 px into the thumb's 276 px of
  // travel (0.398; the slider of scripts/options.lua at 480, 250), OK.
  const std::string musicDown = Menu("option") + ClickWhenSettled("OptionsWindow", {602, 266}) + OptionsOk();
  ProgramResult first = Start(NewPlayer() + musicDown + QuitAndYes());
  ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
  EXPECT_EQ(first.log.find("Lua"), std::string::npos) << first.log;
  EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "wasRun.txt"));
  std::string prefs = Prefs();
  EXPECT_NE(prefs.find("Robin"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("musiclevel = \"398\""), std::string::npos) << prefs;

  // No name is asked again: the options open at once and OK keeps the volume.
  ProgramResult second = Start(Menu("option") + OptionsOk() + QuitAndYes());
  ASSERT_EQ(second.exitCode, 0) << second.log << second.output;
  prefs = Prefs();
  EXPECT_NE(prefs.find("Robin"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("musiclevel = \"398\""), std::string::npos) << prefs;
}

TEST_F(ProgramMenus, PlayReachesTheFirstLocationAndTheLocationMenuLeadsBack) {
  // Play; each click on the level's comics takes it to its next skip point
  // and the one after the last leaves it; the location's menu button, "Main
  // menu" and yes; then the main menu quits as always. "stackline" counts
  // the open screens on the main menu before and after.
  std::string events = NewPlayer() + Settled("MainMenu") + "stackline;" + Menu("play");
  const std::string comics = demo.Read("splash/level1.xml");
  size_t skipPoints = 0;
  for (size_t at = comics.find("<skipItem"); at != std::string::npos; at = comics.find("<skipItem", at + 1)) ++skipPoints;
  ASSERT_GT(skipPoints, 0u);
  // Each click meets the skip point it is about, however late it comes.
  for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);
  for (size_t i = 0; i <= skipPoints; ++i) events += ClickWhenSettled("ComicsSpl", {300, 300});
  // The tutorial's panel holds the pane's buttons while it teaches them: its skip button closes it.
  events += demo.Arrive("garden") + demo.LeaveToMainMenu();
  ProgramResult run = Start(events + Settled("MainMenu") + "stackline;" + QuitAndYes());
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_NE(run.log.find("scene: location 'garden' loaded"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("No window named"), std::string::npos) << run.log;
  // The location's screen is closed on the way back, not left open (and drawn) under the menu.
  std::vector<int> modals;
  for (size_t at = run.output.find(" modals "); at != std::string::npos; at = run.output.find(" modals ", at + 1))
    modals.push_back(std::atoi(run.output.c_str() + at + 8));
  ASSERT_EQ(modals.size(), 2u) << run.output;
  EXPECT_GT(modals[0], 0);
  EXPECT_EQ(modals[1], modals[0]);
  // The location was left unfinished with its state saved: "play" goes back to it.
  const std::string prefs = Prefs();
  EXPECT_NE(prefs.find("sLastNotCompletedLocation = \"garden\""), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("firstRun = \"0\""), std::string::npos) << prefs;
}

// Credits and back, then the puzzle map and the picture-cycling tables from it.
TEST_F(ProgramMenus, TheCreditsAndThePuzzleMapOpenFromTheMenu) {
  const std::string shots = sandbox.folder() / "shot";
  // On the map (scripts/map.lua) the tables' square at (222, 346) 120 x 90 and "Play" at (322, 640) 160 x 44.
  const std::string events =
      NewPlayer() + Settled("MainMenu") + "shot " + shots + "menu;" + Menu("credit") + Settled("CreditsWindow") +
      "shot " + shots + "credits;" + demo.PressOn("CreditsWindow", demo.DialogButton("scripts/credits.lua", "ok")) +
      Settled("MainMenu") + "shot " + shots + "back;" +
      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) + Settled("Map") + "shot " + shots +
      "map;" + ClickWhenSettled("Map", {282, 391}) + ClickWhenSettled("Map", {402, 662}) + Settled("MG06Window") +
      "shot " + shots + "tables;quit";
  const ProgramResult run = Start(events);
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;

  // Bookshelves behind the menu; the light panels of the credits and of the
  // map over them. The brightest pixel of a column from top to bottom: the
  // credits' lines scroll over their panel, whose light shows between them.
  auto brightest = [&shots](const char* name, int x, int top, int bottom) {
    const Frame frame = ReadFrame(shots + name);
    if (frame.width != 1024) return -1;
    int most = -1;
    for (int y = top; y <= bottom; ++y) most = std::max(most, Brightness(frame, x, y));
    return most;
  };
  auto brightness = [&brightest](const char* name, int x, int y) { return brightest(name, x, y, y); };
  EXPECT_LT(brightness("menu", 330, 520), 450);
  EXPECT_GT(brightest("credits", 330, 500, 560), 600);
  EXPECT_LT(brightness("back", 330, 520), 450);
  EXPECT_GT(brightness("map", 330, 520), 600);
  // The tables: a parchment field left of the game's dark side pane.
  EXPECT_GT(brightness("tables", 560, 180), 600);
  EXPECT_LT(brightness("tables", 930, 300), 300);
}

// Escape answers every dialog as its cancel, no or back button: the options
// close, the quit questions (the menu's and the window's close button's) are
// answered no, a mini-game opens its menu and the menu returns to the game.
TEST_F(ProgramMenus, EscapeTakesTheCancelNoOrBackButton) {
  constexpr int kAfterEscapeMs = 60000;
  const std::string events =
      NewPlayer() + Settled("MainMenu") + Menu("option") + Settled("OptionsWindow") + "key escape;" +
      Settled("MainMenu", kAfterEscapeMs) + Menu("quit") + Settled("YesNo") + "key escape;" +
      Settled("MainMenu", kAfterEscapeMs) + "close;" + Settled("scripts/quitverifywin.lua") + "key escape;" +
      Settled("MainMenu", kAfterEscapeMs) + demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
      ClickWhenSettled("Map", {282, 391}) + ClickWhenSettled("Map", {402, 662}) + Settled("MG06Window") +
      "key escape;" + Settled("LocMenuMiniGame", kAfterEscapeMs) + "key escape;" +
      Settled("MG06Window", kAfterEscapeMs) + "quit";
  const ProgramResult run = Start(events);
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;
}

// Each question and dialog answers the window it was opened for, however the
// answers come: a second press on a menu button while the menu darkens for
// the first opens nothing more, and the close button's question, over the
// menu, over the player list or over the delete question, answered no, lets
// the game go on and leaves the dialogs under it as they were. Played three
// times over; the menu comes back bright and its buttons open their windows.
// The menu darkens slowly here, so that the second press meets the darkening
// however late it comes.
TEST_F(ProgramMenus, EveryAnswerReachesItsOwnQuestionOverManyRounds) {
  const fs::path style = data / "assets" / "scripts" / "menustyle.lua";
  std::string text;
  {
    std::ifstream in(style);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string dimmer = "0,0,1024,768;0.25;0.55";
  ASSERT_NE(text.find(dimmer), std::string::npos);
  text.replace(text.find(dimmer), dimmer.size(), "0,0,1024,768;1.5;0.55");
  fs::remove(style);
  std::ofstream(style) << text;

  const ScreenButton quit = demo.MenuButton("scripts/mainmenu.lua", "quit");
  const ScreenButton profile = demo.MenuButton("scripts/mainmenu.lua", "profile");
  const ScreenButton remove = demo.DialogButton("scripts/chooseplayer.lua", "delete");
  const ScreenButton chosen = demo.DialogButton("scripts/chooseplayer.lua", "ok");
  const std::string closeAndNo =
      "close;" + Settled("scripts/quitverifywin.lua") + "key escape;" + Logged("The quit question was answered");
  // The menu's dark background beside its buttons, bright again only once
  // no dialog darkens it.
  const ScreenBox background{20, 300, 140, 420};
  std::string events = NewPlayer() + Settled("MainMenu") + "shot " + (sandbox.folder() / "lit.ppm") + ";";
  for (int round = 0; round < 3; ++round) {
    events += ClickWhenSettled("MainMenu", quit.Centre()) + Click(quit.Centre()) + Settled("YesNo") +
              "key escape;" + Settled("MainMenu") + closeAndNo + Settled("MainMenu") +
              ClickWhenSettled("MainMenu", profile.Centre()) + Click(profile.Centre()) +
              Settled("ChoosePlayerWindow") + closeAndNo + Settled("ChoosePlayerWindow") +
              demo.PressOn("ChoosePlayerWindow", remove) + Settled("YesNo") + closeAndNo + Settled("YesNo") +
              "key escape;" + demo.PressOn("ChoosePlayerWindow", chosen) + Settled("MainMenu") + "shot " +
              (sandbox.folder() / ("round" + std::to_string(round) + ".ppm")) + ";";
  }
  const ProgramResult run = Start(events + Menu("option") + Settled("OptionsWindow") + OptionsOk() + QuitAndYes());
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.log.find("The quit question was answered: the game closes"), std::string::npos) << run.log;
  const auto brightness = [&background](const std::string& path) {
    const Frame f = ReadFrame(path);
    double sum = 0;
    if (f.width != 1024) return -1.0;
    for (int y = background.top; y < background.bottom; ++y)
      for (int x = background.left; x < background.right; ++x) sum += f.At(x, y)[0] + f.At(x, y)[1] + f.At(x, y)[2];
    return sum / (3.0 * (background.right - background.left) * (background.bottom - background.top));
  };
  const double lit = brightness(sandbox.folder() / "lit.ppm");
  ASSERT_GT(lit, 10);
  for (int round = 0; round < 3; ++round)
    EXPECT_GT(brightness(sandbox.folder() / ("round" + std::to_string(round) + ".ppm")), lit * 0.85) << round;
}

// The mini-games that draw and click their own field take Escape as the
// others do: it opens their menu, and Escape there returns to the game.
TEST(ProgramMiniGameEscape, OpensTheMenuAndReturnsInEveryMiniGameWithItsOwnField) {
  constexpr int kAfterEscapeMs = 60000;
  // The games whose own key handlers once swallowed every key.
  const std::string ownField[] = {"SimonEngine", "ClothesMatch", "Sudoku", "Shooter"};
  for (const MapGame& game : kMapGames) {
    if (std::find(std::begin(ownField), std::end(ownField), game.window) == std::end(ownField)) continue;
    SCOPED_TRACE(game.window);
    ProgramSandbox sandbox;
    const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
    const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
    const DemoData demo(fs::path(data) / "assets");
    const std::string steps = OpenFromMap(demo, game.mapButton, game.window, game.tutorFirst) + "key escape;" +
                              Settled("LocMenuMiniGame", kAfterEscapeMs) + "key escape;" +
                              Settled(game.window, kAfterEscapeMs) + "quit";
    const ProgramResult run = sandbox.Play(data, steps);
    EXPECT_EQ(run.exitCode, 0) << run.log << run.output;
    EXPECT_EQ(run.output.find("timed out"), std::string::npos) << run.output;
    EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;
  }
}

// The README's words on starting afresh, done as a player does them: a first
// start (with the game's folder under ~/.local/share, as on a player's
// machine) makes a player and quits, what the README names is deleted, and
// the next start asks for the first name. Deleting the whole folder is a
// fresh start with no notice; deleting only the players' two files leaves
// the mark of an earlier start, and the missing list is told as lost. Each
// first start fills the screen.
TEST_F(ProgramMenus, StartingAfreshAsTheReadmeSays) {
  const std::string readme = ReadAll(fs::path(QX_SOURCE_DIR) / "README.md");
  // The README's sentences, however its lines are wrapped.
  const auto words = [](const std::string& sentence) {
    return std::regex(std::regex_replace(sentence, std::regex(" "), "\\s+"));
  };
  std::smatch folderWords, filesWords;
  ASSERT_TRUE(
      std::regex_search(readme, folderWords, words("To start afresh, delete the game's whole folder, `~/([^`]+)`")));
  ASSERT_TRUE(std::regex_search(readme, filesWords, words("deleting only `([^`]+)` and `([^`]+)` brings the notice")));
  const fs::path home = fs::path(sandbox.folder().path()) / "home";
  const fs::path folder = home / folderWords[1].str();
  const struct {
    const char* what;
    std::vector<fs::path> deleted;
    bool told;  // the missing players' list is told as lost
  } cases[] = {
      {"the game's folder", {folder}, false},
      {"the players' two files", {folder / filesWords[1].str(), folder / filesWords[2].str()}, true},
  };
  const std::string tells = "MainMenu: scripts/CorruptProfilewindow.lua tells:";
  const ScreenButton ok = demo.WindowButton("scripts/CorruptProfilewindow.lua", "ok");
  const std::string noticeOk = IfTop("CorruptProfile", demo.PressOn("CorruptProfile", ok));
  const std::string states = (fs::path(sandbox.folder().path()) / "states.txt").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::remove(states);
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.home = home.string();
    run.timeoutMs = kRunCeilingMs;
    run.events = "window;" + NewPlayer() + Settled("MainMenu") + "state " + states + ";" + QuitAndYes();
    const ProgramResult first = sandbox.Run(run);
    ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
    // The README names the folder the game keeps its files in.
    for (const char* file : {"prefs.dat", "prefs.dat.copy", "wasRun.txt", "logfile.txt"})
      ASSERT_TRUE(fs::exists(folder / file)) << folder / file;
    for (const fs::path& path : c.deleted) ASSERT_TRUE(fs::remove_all(path) > 0) << path;
    run.events = "window;" + SettledOneOf("FirstEnterName|CorruptProfile") + "state " + states + ";" + noticeOk +
                 NewPlayer() + Settled("MainMenu") + QuitAndYes();
    const ProgramResult second = sandbox.Run(run);
    EXPECT_EQ(second.exitCode, 0) << second.log << second.output;
    EXPECT_EQ(second.output.find("timed out"), std::string::npos) << second.output;
    EXPECT_EQ(second.log.find(tells) != std::string::npos, c.told) << second.log;
    EXPECT_NE(ReadPrefs((folder / "prefs.dat").string()).find("Robin"), std::string::npos);
    std::ifstream in(states);
    std::vector<int> full;
    for (int flag = 0, w = 0, h = 0; in >> flag >> w >> h;) full.push_back(flag);
    EXPECT_EQ(full, (std::vector<int>{1, 1}));
  }
}

}  // namespace
