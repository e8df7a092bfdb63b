// Files that data files name lie inside the data folder: a picture, the
// music, a picture set and a script named by the main menu's screen script,
// and a picture, the music, a font and the comics named by the game's data
// files, with a root ("::", "user:", "common:") are refused with a log line
// and never opened; a named pipe in the data folder is refused, not opened.
// The program goes on and ends in order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// A copy of the demo in a sandbox, with the player's, the common and an
// outside folder made, where copies of the demo's own files are put so that
// each name would open if it were followed.
class ProgramDataPaths : public ::testing::Test {
 protected:
  ProgramDataPaths() {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
    fs::create_directories(outside);
    fs::create_directories(user);
    fs::create_directories(common);
  }

  ProgramSandbox sandbox;
  const fs::path root{sandbox.folder().path()};
  const fs::path data = root / "demo";
  const fs::path assets = data / "assets";
  const fs::path outside = root / "outside";
  const fs::path user{sandbox.UserFolder()};
  const fs::path common = root / "common";
};

TEST_F(ProgramDataPaths, NamesOutsideTheDataFolderAreRefused) {
  fs::copy_file(assets / "menu" / "background.jpg", outside / "background.jpg");
  fs::copy_file(assets / "menu" / "pictures.xml", outside / "pictures.xml");
  fs::copy_file(assets / "audio" / "music" / "menu.ogg", fs::path(sandbox.UserFolder()) / "menu.ogg");
  fs::copy_file(assets / "menu" / "title.png", root / "common" / "title.png");
  std::ofstream(fs::path(sandbox.UserFolder()) / "x.lua") << "_ALERT('the outside script ran')\n";

  const struct {
    const char* key;  // what the screen script names, as it stands in the demo
    std::string name;
  } cases[] = {
      {"menu/background.jpg", "::" + (outside / "background.jpg").string()},
      {"menu/pictures.xml", "::" + (outside / "pictures.xml").string()},
      {"audio/music/menu.ogg", "user:menu.ogg"},
      {"menu/title.png", "common:title.png"},
  };
  const fs::path script = assets / "scripts" / "mainmenu.lua";
  std::string text = ReadAll(script);
  for (const auto& c : cases) {
    const size_t at = text.find(std::string("\"") + c.key);
    ASSERT_NE(at, std::string::npos) << c.key;
    text.replace(at + 1, std::string(c.key).size(), c.name);
  }
  // Last, so that its refusal (a script error) leaves the menu made.
  std::ofstream(script, std::ios::trunc) << text << "\nReadFile( \"user:x.lua\" )\n";

  const ProgramResult result = sandbox.Play(data.string(), "window;" + Settled("FirstEnterName") + "quit", 300000);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  for (const auto& c : cases)
    EXPECT_NE(result.log.find(c.name + " is outside the data folder; refused"), std::string::npos)
        << c.name << "\n" << result.log;
  EXPECT_NE(result.log.find("user:x.lua is outside the data folder; refused"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("the outside script ran"), std::string::npos) << result.log;
}

// Replaces the first quoted `key` of a data file by `name`.
void Rename(const fs::path& file, const std::string& key, const std::string& name) {
  std::string text = ReadAll(file);
  const size_t at = text.find("\"" + key + "\"");
  ASSERT_NE(at, std::string::npos) << key << " in " << file;
  text.replace(at + 1, key.size(), name);
  std::ofstream(file, std::ios::trunc | std::ios::binary) << text;
}

TEST_F(ProgramDataPaths, NamesInTheGamesDataOutsideTheDataFolderAreRefusedAndPlayGoesOn) {
  const DemoData demo(assets);
  fs::copy_file(assets / "decoys" / "garden" / "mushroom.png", outside / "mushroom.png");
  fs::copy_file(assets / "splash" / "level1.xml", outside / "level1.xml");
  fs::copy_file(assets / "audio" / "music" / "garden.ogg", fs::path(sandbox.UserFolder()) / "garden.ogg");
  fs::copy_file(assets / "fonts" / "arialBold.mvec", root / "common" / "arialBold.mvec");

  const struct {
    const char* file;  // the data file that names it
    const char* key;   // the name as it stands in the demo
    std::string name;
  } cases[] = {
      {"levels/garden.xml", "decoys/garden/mushroom", "::" + (outside / "mushroom").string()},
      {"levels/garden.xml", "audio/music/garden.ogg", "user:garden.ogg"},
      {"levels/garden.xml", "fonts/arialBold.mvec", "common:arialBold.mvec"},
      {"main.xml", "splash/level1.xml", "::" + (outside / "level1.xml").string()},
  };
  for (const auto& c : cases) Rename(assets / c.file, c.key, c.name);
  // The garden's ambient sound, a named pipe with no writer: opening it
  // would wait for one.
  const fs::path pipe = assets / "audio" / "ambient" / "garden.ogg";
  fs::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

  // A first start: the name, then "play" into the comics, whose file is
  // refused (the page says so and its skip button still leads on), and the
  // garden played to its end.
  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ProgramResult result = sandbox.Play(
      data.string(),
      "window;" + Settled("FirstEnterName") + "type Robin;" + demo.PressOn("FirstEnterName", ok) +
          demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
          demo.SkipComics() + demo.Arrive("garden") +
          demo.FindAllItems("garden") + demo.ConfirmWin("garden") + Logged(LoadingLine("library")) + "quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  // A reader may name the file with the ending it tried ("mushroom.png").
  auto refused = [&](const std::string& name) {
    std::istringstream lines(result.log);
    for (std::string line; std::getline(lines, line);)
      if (line.find(name) != std::string::npos && line.find("is outside the data folder; refused") != std::string::npos)
        return true;
    return false;
  };
  for (const auto& c : cases) EXPECT_TRUE(refused(c.name)) << c.file << ": " << c.name << "\n" << result.log;
  EXPECT_NE(result.log.find("audio/ambient/garden.ogg is not a regular file: refused"), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("cannot be shown; the player is told"), std::string::npos) << result.log;
}

// A puzzle of the map whose script lies outside the data folder is refused
// before the screen darkens: the player is told, the map stays working and
// Back leads to the menu.
TEST_F(ProgramDataPaths, AMapPuzzleOutsideTheDataFolderIsRefusedAndTheMapWorks) {
  const DemoData demo(assets);
  std::ofstream(user / "x.lua") << "_ALERT('the outside script ran')\n";
  Rename(assets / "main.xml", "scripts/sudoku.lua", "user:x.lua");

  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ProgramResult result = sandbox.Play(
      data.string(),
      "window;" + Settled("FirstEnterName") + "type Robin;" + demo.PressOn("FirstEnterName", ok) +
          demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
          demo.PressOn("Map", MapGameButton(demo, "Sudoku")) + demo.PressOn("Map", MapMenuButton(demo, "map_go")) +
          Logged("user:x.lua is outside the data folder") +
          demo.PressOn("MiniGameDamaged", demo.WindowButton("scripts/minigamedamaged.lua", "ok")) +
          demo.PressOn("Map", MapMenuButton(demo, "map_back")) + Settled("MainMenu") + "quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_EQ(result.log.find("the outside script ran"), std::string::npos) << result.log;
}

// A level's mini-game named outside the data folder is refused as main.xml
// is read, and the level goes on without it. A location named there is
// never opened: Play leads to it and the player is told it cannot be
// played, as for a level that cannot be read, and OK leads to the menu,
// then and at the next Play, never on past it without a word. The level
// its name would reach, had it been followed, is a playable copy.
TEST_F(ProgramDataPaths, ALevelsMiniGameIsLeftOutAndALocationOutsideTheDataFolderIsTold) {
  const DemoData demo(assets);
  std::ofstream(user / "x.lua") << "_ALERT('the outside script ran')\n";
  Rename(assets / "main.xml", "scripts/mg01.lua", "user:x.lua");
  Rename(assets / "main.xml", "garden", "../garden");
  fs::copy_file(assets / "levels" / "garden.xml", assets / "garden.xml");

  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  const std::string play = demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
                           SettledOneOf("ComicsSpl|Unplayable") +
                           IfTop("ComicsSpl", Click(demo.Descriptor("scripts/splashstart.lua", "butskip").Centre())) +
                           Logged(LoadingLine("../garden")) + Settled("Unplayable") +
                           demo.PressOn("Unplayable", demo.WindowButton("scripts/unplayablewindow.lua", "ok")) +
                           Settled("MainMenu");
  const ProgramResult result = sandbox.Play(
      data.string(), "window;" + Settled("FirstEnterName") + "type Robin;" + demo.PressOn("FirstEnterName", ok) +
                         play + play + "quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("level mini-game: user:x.lua is outside the data folder; refused"), std::string::npos)
      << result.log;
  EXPECT_NE(result.log.find("location: ../garden is outside the data folder; refused"), std::string::npos)
      << result.log;
  EXPECT_NE(result.log.find("levels/../garden.xml is outside the data folder; refused"), std::string::npos)
      << result.log;
  EXPECT_NE(result.log.find("location '../garden' cannot be played; the player is told"), std::string::npos)
      << result.log;
  EXPECT_EQ(result.log.find(LoadingLine("library")), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("the outside script ran"), std::string::npos) << result.log;
}

}  // namespace
