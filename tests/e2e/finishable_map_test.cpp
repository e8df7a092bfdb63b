// The real program played where a player leaves one screen for another and
// comes back: a puzzle chosen on the map and won returns to the map and
// leaves the story where it was; Alt+Enter pressed while the quit question
// is open is kept; the attic's guide names the flash light when the dark
// corner is opened without it; the developer's location chooser opens only
// with the cheat setting on. Every place clicked is read from the demo data.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The demo as built, started through its own main loop.
std::string DemoMainLoop() {
  return ReadAll(fs::path(QX_BINARY_DIR) / "demo" / "assets" / "scripts" / "mainloop.lua");
}

// The window closed and the question answered "Yes": the game saves the
// location it shows on the way out.
std::string CloseAndLeave(const DemoData& demo) {
  return "close;" + demo.Press(QuitAnswer(true), 0);
}

// A player named on the first start, left on the main menu.
std::string FirstPlayerNamed(const DemoData& demo, const std::string& name) {
  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  return demo.Shown(ok) + "type " + name + ";" + demo.Press(ok, 0) +
         demo.Shown(demo.MenuButton("scripts/mainmenu.lua", "play"));
}

// A puzzle's button on the map, from main.xml's "MapMgMenu": its normal and
// hovered pictures.
ScreenButton MapPuzzle(const DemoData& demo, const std::string& name) {
  TiXmlDocument main;
  main.Parse(demo.Read("main.xml").c_str());
  const TiXmlElement* menu = main.RootElement() ? main.RootElement()->FirstChildElement("MapMgMenu") : nullptr;
  for (const TiXmlElement* mg = menu ? menu->FirstChildElement("MG") : nullptr; mg; mg = mg->NextSiblingElement("MG")) {
    std::vector<std::string> fields;
    std::stringstream in(mg->Attribute("Butt") ? mg->Attribute("Butt") : "");
    for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
    ScreenButton b;
    if (fields.size() < 5 || fields[0] != name ||
        std::sscanf(fields[1].c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h) != 4)
      continue;
    b.pictures = {fields[2], fields[4]};
    return b;
  }
  ADD_FAILURE() << "the map has no puzzle " << name;
  return {};
}

// The map's own buttons: MapButton( "label", x, y, ... ) in scripts/map.lua.
ScreenButton MapButton(const DemoData& demo, const std::string& label) {
  std::smatch m;
  const std::string text = demo.Read("scripts/map.lua");
  if (std::regex_search(text, m, std::regex("MapButton\\(\\s*\"" + label + "\",\\s*(\\d+),\\s*(\\d+)")))
    return {std::stoi(m[1]), std::stoi(m[2]), 160, 44, {"menu/dbutton.png", "menu/dbutton_hover.png"}};
  ADD_FAILURE() << "the map has no button " << label;
  return {};
}

// The traffic junction won by its rules: every light the player switches
// whose state is not its final one is clicked, the last one the red car
// meets first, so that the way is set before the car is let go. Each click
// waits until the light under the pointer shows its hover ring: the game
// then takes the pointer.
std::string SwitchTheLights(const DemoData& demo) {
  TiXmlDocument level;
  level.Parse(demo.Read("assets/minigame10_1.xml").c_str());
  const TiXmlElement* root = level.RootElement();
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  int dx = 0, dy = 0, w = 0, h = 0;
  EXPECT_TRUE(common && common->Attribute("TL_pictdxdy") && common->Attribute("TL_G_O") &&
              std::sscanf(common->Attribute("TL_pictdxdy"), "%d,%d", &dx, &dy) == 2 &&
              PngSize(demo.Assets() / (std::string(common->Attribute("TL_G_O")) + ".png"), w, h));
  std::string steps;
  std::vector<std::string> clicks;
  for (const TiXmlElement* s = root ? root->FirstChildElement("Switch") : nullptr; s;
       s = s->NextSiblingElement("Switch")) {
    int state = 0, final = 0, shown = 1;
    s->QueryIntAttribute("viz", &shown);
    s->QueryIntAttribute("state", &state);
    if (!shown || s->QueryIntAttribute("stateFin", &final) != TIXML_SUCCESS || final == state) continue;
    ScreenPoint at;
    EXPECT_EQ(std::sscanf(s->Attribute("pos"), "%d,%d", &at.x, &at.y), 2);
    // The ring's left edge, half-way down the light's picture (centred at pos + dx, dy).
    const std::string ring = std::to_string(at.x + dx - w / 2) + " " + std::to_string(at.y + dy);
    // A move that comes while the game is still being faded in is lost: the
    // pointer is moved there again until the ring shows.
    const std::string hover = "move " + std::to_string(at.x) + " " + std::to_string(at.y) + ";trypixel 2000 " + ring +
                              " 40 ffdc3c;";
    std::string tries;
    for (int i = 0; i < 10; ++i) tries = hover + UnlessCame(tries);
    clicks.push_back(tries + "waitpixel 1000 " + ring + " 40 ffdc3c;" + Click(at, 0));
  }
  EXPECT_FALSE(clicks.empty());
  for (auto click = clicks.rbegin(); click != clicks.rend(); ++click) steps += *click;
  return steps;
}

// The game's menu, its way to the main menu, and the question's yes.
std::string LeaveMiniGameForTheMainMenu(const DemoData& demo) {
  return demo.PressOn("MG10Window", demo.Descriptor("scripts/minigame.xml", "menu")) +
         demo.PressOn("LocMenuMiniGame", demo.MenuButton("scripts/LocMenuMiniGame.lua", "b_mainmenu")) +
         demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes"));
}

// A puzzle chosen on the map and won by play goes back to the map; one
// chosen again and left through its menu leaves the story where it was:
// "play" then starts the new player's story with its first comics.
TEST(ProgramFinishable, MapReturns) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(DemoMainLoop());
  const DemoData demo(data / "assets");
  const ScreenButton puzzle = MapPuzzle(demo, "mg10");
  const ScreenButton go = MapButton(demo, "map_go");
  const ScreenButton menu = demo.Descriptor("scripts/minigame.xml", "menu");
  const std::string opened = "waitlog 30000 MG10Window: level 1 opened from the map;";
  // Each press waits for its screen on top and settled: a click while the
  // screen is still handed over is not a person's.
  const std::string chooseOnTheMap = demo.PressOn("Map", puzzle) + demo.PressOn("Map", go) + opened + demo.Shown(menu);
  std::string steps = "window;" + FirstPlayerNamed(demo, "Robin") +
                      demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) + chooseOnTheMap +
                      SwitchTheLights(demo) + "waitlog 60000 MG10Window: level 1 won;" +
                      demo.PressAway(demo.WindowButton("scripts/infominigamewin.lua", "ok"), 0) +
                      // Back on the map, which offers the puzzle again.
                      demo.Shown(puzzle) + demo.Shown(go) + chooseOnTheMap + LeaveMiniGameForTheMainMenu(demo) +
                      demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
                      demo.PressOn("ComicsSpl", demo.Descriptor("scripts/splashstart.lua", "butskip")) +
                      "waitlog 60000 scene: location 'garden' loaded;quit";
  const ProgramResult result = sandbox.Play(data.string(), steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
  EXPECT_EQ(CountOf(result.log, "MG10Window: level 1 opened from the map"), 2u) << result.log;
  // Neither game reached a location: the first one the player sees is the story's garden.
  EXPECT_EQ(CountOf(result.log, "scene: loading location"), 1u) << result.log;
  EXPECT_NE(result.log.find("scene: loading location 'garden'"), std::string::npos) << result.log;

  GameProgress_t progress;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress)) << result.log;
  EXPECT_TRUE(progress.lastMinigame.IsEmpty()) << progress.lastMinigame.CStr();
  EXPECT_EQ(progress.firstRun, 0);
}

// The quit question's own event loop keeps Alt+Enter as the main loop does:
// the player who switched to a window and stayed finds a window next time.
TEST(ProgramFinishable, AltEnterWhileTheQuitQuestionIsOpenIsKept) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(DemoMainLoop());
  const DemoData demo(data / "assets");
  const ScreenButton no = QuitAnswer(false);
  const std::string states = (fs::path(sandbox.folder().path()) / "states.txt").string();
  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The question has gone once "No" was taken, and Alt+Enter before it. Its
  // buttons look like the menu's under it, so the answer is waited for in the log.
  run.events = "window;" + FirstPlayerNamed(demo, "Robin") + "state " + states + ";close;" + demo.Shown(no) +
               "altenter;" + Click(no.Centre(), 0) + Logged("The quit question was answered: the game goes on") +
               SettledAny() + "state " + states + ";quit";
  const ProgramResult first = sandbox.Run(run);
  ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
  EXPECT_EQ(first.output.find("timed out"), std::string::npos) << first.output;

  run.events = "window;" + demo.Shown(demo.MenuButton("scripts/mainmenu.lua", "play")) + "state " + states + ";quit";
  const ProgramResult second = sandbox.Run(run);
  ASSERT_EQ(second.exitCode, 0) << second.log << second.output;
  // Full screen on the first start, a window after Alt+Enter, and a window again.
  std::ifstream in(states);
  std::vector<int> full;
  for (int flag = 0, w = 0, h = 0; in >> flag >> w >> h;) full.push_back(flag);
  EXPECT_EQ(full, (std::vector<int>{1, 0, 0})) << first.log << second.log;
}

// The dark corner opened with the flash light still in the pane: the guide
// says to take it up, and taking it closes the panel and lights the key.
TEST(ProgramFinishable, TheGuideNamesTheLightInTheDarkCorner) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  // A click that comes before the scene takes clicks (or while the found
  // light still flies to the pane) is made again until it has done its work.
  auto untilLogged = [](const std::string& click, const std::string& line) {
    std::string tries;
    for (int i = 0; i < 5; ++i) tries = click + "trylog 4000 " + line + ";" + UnlessCame(tries);
    return tries + "waitlog 1000 " + line + ";";
  };
  // The light shows in the pane once the things lying about are found.
  std::string steps = "window;waitlog 60000 scene: location 'attic' loaded;";
  for (const std::string& thing : attic.FreeItems())
    steps += untilLogged(attic.ClickOn(thing, 0), "scene: '" + thing + "' found");
  steps +=
      untilLogged(attic.ClickOn("scenes/attic/corner", 0), "tutor: attic: step 0 'dark' shown") +
      attic.TakeTool(0, "FlashLight") +
      untilLogged(attic.MoveOn("items/key") + attic.ClickOn("items/key", 0), "scene: 'items/key' found") +
      CloseAndLeave(demo);
  const ProgramResult result = sandbox.Play(data.string(), steps, 300000);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_EQ(CountOf(result.log, "tutor: attic: step 0 'dark' shown"), 1u) << result.log;
  // The step is done and saved with the location.
  GameProgress_t progress;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress)) << result.log;
  EXPECT_EQ(progress.GetLocInfo("attic").tutorialMark, 0) << result.log;
}

// The main menu's developer key opens the location chooser only where
// main.xml's cheat setting is on; the location chosen there is played on
// its own and leads back to the main menu.
TEST(ProgramFinishable, TheDeveloperKeyEntersALocationOnlyWithTheCheatSetting) {
  for (const bool cheat : {false, true}) {
    SCOPED_TRACE(cheat ? "cheat setting on" : "the demo as shipped");
    ProgramSandbox sandbox;
    const fs::path data = sandbox.LinkDemoData(DemoMainLoop());
    const DemoData demo(data / "assets");
    if (cheat) {
      std::string main = demo.Read("main.xml");
      const size_t at = main.find("Cheet=\"0\"");
      ASSERT_NE(at, std::string::npos);
      main.replace(at, 9, "Cheet=\"1\"");
      fs::remove(data / "assets" / "main.xml");
      std::ofstream(data / "assets" / "main.xml") << main;
    }
    const ScreenButton play = demo.MenuButton("scripts/mainmenu.lua", "play");
    std::string steps = "window;" + FirstPlayerNamed(demo, "Robin") + "key L;";
    if (cheat) {
      // The menu takes keys once its focus window has the focus, which it
      // takes back every few frames: the key is pressed again until the
      // chooser shows.
      const ScreenButton lighthouse = demo.WindowButton("scripts/enterlevel.lua", "lighthouse");
      std::string tries;
      for (int i = 0; i < 4; ++i) tries = demo.Shown(lighthouse, 3000, true) + UnlessCame("key L;" + tries);
      steps += tries + demo.Press(lighthouse, 0) +
               "waitlog 60000 scene: location 'lighthouse' loaded;" +
               demo.Shown(demo.Descriptor("scripts/maingameres.xml", "menu")) + demo.FindAllItems("lighthouse") +
               demo.PressAway(demo.WindowButton("scripts/infogamewin.lua", "ok"), 0) + demo.Shown(play, 60000);
    } else {
      // Without the setting the key does nothing: "play" lies where the
      // chooser would have opened, and starts the story.
      steps += demo.PressAway(play, 0, 4000) + demo.Press(demo.Descriptor("scripts/splashstart.lua", "butskip"), 0) +
               "waitlog 60000 scene: location 'garden' loaded;";
    }
    const ProgramResult result = sandbox.Play(data.string(), steps + "quit", 300000);
    ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    EXPECT_EQ(result.log.find("Lua Error"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("scene: loading location 'lighthouse'") != std::string::npos, cheat) << result.log;
    EXPECT_EQ(result.log.find("scene: loading location 'garden'") != std::string::npos, !cheat) << result.log;
    GameProgress_t progress;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress)) << result.log;
    // A location entered directly is over once the main menu shows again;
    // it does not finish the player's game.
    EXPECT_FALSE(progress.levelSelect);
    EXPECT_EQ(progress.gameFinished, 0);
  }
}

}  // namespace
