// Files that data files name lie inside the data folder: a picture, the
// music, a picture set and a script named by the main menu's screen script
// with a root ("::", "user:", "common:") are refused with a log line and
// never opened, and the program goes on to its first screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ProgramDataPaths, NamesOutsideTheDataFolderAreRefused) {
  ProgramSandbox sandbox;
  const fs::path root(sandbox.folder().path());
  const fs::path data = root / "demo";
  fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  const fs::path assets = data / "assets";
  // Copies of the demo's own files in the other folders, so that each name
  // would open if it were followed.
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  fs::create_directories(sandbox.UserFolder());
  fs::create_directories(root / "common");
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
  std::string text = ReadText(script);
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

}  // namespace
