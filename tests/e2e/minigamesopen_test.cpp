// The real program opens each of the grid walk, mosaic, notes, shooting
// gallery, rotating quarters, picture-cycling tables, card machine and dress
// matching through its screen script with the demo data, starts it and finds
// everything it needs; the map opens the two story games, which play their music.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramMiniGames, EachOpensFromItsScriptWithItsDemoData) {
  struct Case {
    const char* script;
    const char* name;
  };
  const Case cases[] = {{"scripts/mg01.lua", "MG01Window"},
                        {"scripts/mg09.lua", "MG09Window"},
                        {"scripts/simon.lua", "SimonEngine"},
                        {"scripts/shooter.lua", "Shooter"},
                        {"scripts/sudoku.lua", "Sudoku"},
                        {"scripts/mg06.lua", "MG06Window"},
                        {"scripts/mg11.lua", "MG11Window"},
                        {"scripts/clothesmatch.lua", "ClothesMatch"}};
  for (const Case& c : cases) {
    ProgramSandbox sandbox;
    const fs::path data = fs::path(sandbox.folder().path()) / "data";
    const fs::path assets = data / "assets";
    fs::create_directories(data);
    fs::copy(fs::path(QX_BINARY_DIR) / "demo" / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "scripts" / "mainloop.lua")
        << "return function()\n  DoMainWindow(\"" << c.script << "\")\n  while true do WaitForMessage() end\nend\n";
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    // The start button of the side pane, then a few clicks on the field,
    // each on the settled game; closing asks the quit question, and yes ends it.
    run.events = "window;" + Logged(std::string(c.name) + ": level 1 opened") +
                 ClickWhenSettled(c.name, {929, 610}) + ClickWhenSettled(c.name, {300, 300}) +
                 ClickWhenSettled(c.name, {500, 560}) + Settled(c.name) + QuitWithYes();
    run.timeoutMs = kRunCeilingMs;
    const ProgramResult result = sandbox.Run(run);
    EXPECT_EQ(result.exitCode, 0) << c.name << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << c.name << result.output;
    EXPECT_EQ(result.log.find(std::string("ERROR: ") + c.name), std::string::npos) << c.name << result.log;
    EXPECT_EQ(result.log.find("cannot be loaded"), std::string::npos) << c.name << result.log;
    EXPECT_EQ(result.log.find("is missing"), std::string::npos) << c.name << result.log;
  }
}

// The centre of the map button of a mini-game, from main.xml.
bool MapButtonCentre(const fs::path& mainXml, const std::string& game, int& x, int& y) {
  TiXmlDocument document;
  if (!document.LoadFile(mainXml.string().c_str())) return false;
  const TiXmlElement* menu = document.RootElement()->FirstChildElement("MapMgMenu");
  for (const TiXmlElement* mg = menu ? menu->FirstChildElement("MG") : nullptr; mg; mg = mg->NextSiblingElement("MG")) {
    const std::string butt = mg->Attribute("Butt") ? mg->Attribute("Butt") : "";
    int left = 0, top = 0, w = 0, h = 0;
    if (butt.rfind(game + ";", 0) != 0 ||
        std::sscanf(butt.c_str() + game.size() + 1, "%d,%d,%d,%d", &left, &top, &w, &h) != 4)
      continue;
    x = left + w / 2;
    y = top + h / 2;
    return true;
  }
  return false;
}

// How much of an open game's music is recorded and measured.
constexpr int kListenMs = 5000;

// Share of 100-ms blocks of the captured left channel that are not silent,
// over its last seconds.
double SoundingShare(const std::string& capturePath, size_t lastSeconds) {
  std::ifstream in(capturePath, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t block = 4410, frames = bytes.size() / 4;
  size_t blocks = 0, sounding = 0;
  const size_t from = frames > lastSeconds * 44100 ? frames - lastSeconds * 44100 : 0;
  for (size_t b = from; b + block <= frames; b += block) {
    double sum = 0;
    for (size_t i = b; i < b + block; ++i) {
      int16_t v;
      std::memcpy(&v, &bytes[i * 4], 2);
      sum += double(v) * v;
    }
    ++blocks;
    if (std::sqrt(sum / block) / 32768.0 > 1e-4) ++sounding;
  }
  return blocks ? double(sounding) / blocks : 0;
}

TEST(ProgramMiniGames, TheMapOpensTheStoryGamesAndTheyPlayMusic) {
  for (const char* game : {"mg01", "mg02"}) {
    ProgramSandbox sandbox;
    const std::string data = sandbox.LinkDemoData(
        "return function()\n  DoModal(\"scripts/map.lua\")\n  while true do WaitForMessage() end\nend\n");
    const fs::path assets = fs::path(data) / "assets";
    int x = 0, y = 0;
    ASSERT_TRUE(MapButtonCentre(assets / "main.xml", game, x, y)) << game << " is not on the map";
    const std::string shot = sandbox.folder() / "game.ppm";
    ProgramRun run;
    run.commandLine = "-wd=" + data;
    run.audioDriver = "disk";
    run.audioCapture = sandbox.folder() / "capture.raw";
    // The game's button, then the map's "Play" (scripts/map.lua); once the
    // game is settled, the shot, then kListenMs of its music recorded.
    const std::string window = std::string(game) == "mg01" ? "MG01Window" : "MG02Window";
    run.events = "window;" + ClickWhenSettled("Map", {x, y}) + ClickWhenSettled("Map", {402, 662}) +
                 Settled(window) + "shot " + shot + ";" + Recorded(run.audioCapture, kListenMs / 1000.0) + "quit";
    run.timeoutMs = kRunCeilingMs;
    const ProgramResult result = sandbox.Run(run);
    ASSERT_EQ(result.exitCode, 0) << game << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << game << result.output;
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << game << result.log;
    // The mini-games' side pane (scripts/minigame.xml: minigame/pane at x 834) fills the right edge.
    const Frame frame = ReadFrame(shot);
    ASSERT_EQ(frame.width, 1024) << game;
    const unsigned char* pane = frame.At(1000, 120);
    EXPECT_NEAR(pane[0], 0x3B, 20) << game;
    EXPECT_NEAR(pane[1], 0x2A, 20) << game;
    EXPECT_NEAR(pane[2], 0x1E, 20) << game;
    // Nothing else sounds for seconds on end: the game's music does, over
    // the last seconds recorded while the game was open.
    EXPECT_GT(SoundingShare(run.audioCapture, kListenMs / 1000 - 1), 0.8) << game << result.log;
  }
}

// A mini-game left unfinished is saved by its window's name; "play" opens it
// again, also where the name and its script differ in letter case.
TEST(ProgramMiniGames, PlayReopensAMiniGameLeftUnfinished) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  const DemoData demo(data / "assets");
  auto start = [&](const std::string& steps) {
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.events = "window;" + steps + "quit";
    run.timeoutMs = kRunCeilingMs;
    return sandbox.Run(run);
  };
  const ProgramResult first =
      start(Settled("FirstEnterName") + "type Robin;" +
            demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) + Settled("MainMenu"));
  ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
  for (const char* name : {"Sudoku", "Shooter", "ClothesMatch", "MG01Window"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ChangeSavedProgress(sandbox, demo, [name](GameProgress_t& p) {
      p.firstRun = 0;
      p.lastMinigame = name;
    }));
    // The game opens, with its side pane and menu button (held dim while
    // a first visit's tutorial panel shows: it is skipped).
    const ProgramResult run = start(demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
                                    Logged(std::string(name) + ": level 1 opened") + Settled(name) +
                                    demo.SkipTutorialOn(name, name) +
                                    demo.Shown(demo.Descriptor("scripts/minigame.xml", "menu")));
    EXPECT_EQ(run.exitCode, 0) << run.log << run.output;
    EXPECT_EQ(run.output.find("timed out"), std::string::npos) << run.log << run.output;
    EXPECT_EQ(run.log.find("Lua Error"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("ERROR: play"), std::string::npos) << run.log;
    // Still unfinished after the quit.
    GameProgress_t saved;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, saved)) << run.log;
    EXPECT_EQ(saved.lastMinigame, TSharedString(name));
  }
}

}  // namespace
