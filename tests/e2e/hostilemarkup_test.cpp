// Mark-up that nests a hundred thousand levels deep, in the credits file and
// in a string-table text of the main menu: the real program lays it out
// (nesting beyond its stacks is left out, the credits' with a log line naming
// the file), stays responsive, and ends in order on a quit request.
// Before, such a text took a minute to lay out, and a quit request waited.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDepth = 100000;

std::string Repeated(const std::string& piece, int count) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Replaces a file of the linked demo data (a link into the build's copy).
void WriteDataFile(const fs::path& data, const std::string& file, const std::string& text) {
  const fs::path target = data / "assets" / file;
  fs::remove(target);
  std::ofstream(target, std::ios::binary) << text;
}

TEST(ProgramHostileMarkup, DeepNestingIsBoundedAndAQuitRequestIsHeard) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string newPlayer = Settled("FirstEnterName") + "type Robin;" +
                                demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok"));
  std::string strings = demo.Read("strings.xml");
  const std::string welcome = "<Data ss:Type=\"String\">Welcome,</Data>";
  ASSERT_NE(strings.find(welcome), std::string::npos);
  strings.replace(strings.find(welcome), welcome.size(),
                  "<Data ss:Type=\"String\">" + Repeated("&lt;font size='20'&gt;", kDepth) + "Welcome,</Data>");
  const struct {
    const char* name;
    const char* file;
    std::string text;
    std::string steps;   // to the screen that lays the text out
    std::string logged;  // the line that tells the layout is done
  } cases[] = {
      {"credits of '['", "credits.txt", std::string(kDepth, '[') + "\nThe end\n",
       newPlayer + demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "credit")),
       "TCredits: the credits file 'credits.txt': too deeply nested"},
      // The menu greets the new player with the hostile text once the name is
      // taken; its settled frame shows the text was laid out.
      {"welcome text of font tags", "strings.xml", strings, newPlayer + Settled("MainMenu"),
       "players: 'Robin' plays"},
  };
  const struct {
    const char* name;
    const char* step;
  } asks[] = {{"close button and Yes", nullptr}, {"SIGTERM", "term"}};
  for (const auto& c : cases) {
    for (const auto& a : asks) {
      SCOPED_TRACE(std::string(c.name) + ", " + a.name);
      ProgramSandbox sandbox;
      const fs::path data = sandbox.LinkDemoData(demo.Read("scripts/mainloop.lua"));
      WriteDataFile(data, c.file, c.text);
      // The ask comes once the text is laid out; the run's ceiling only
      // catches a program that does not end.
      const ProgramResult result = sandbox.Play(data.string(), "window;" + c.steps + Logged(c.logged) + (a.step ? std::string(a.step) : QuitWithYes()));
      EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
      EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
      EXPECT_NE(result.log.find(c.logged), std::string::npos) << result.log;
      EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << result.log;
    }
  }
}

}  // namespace
