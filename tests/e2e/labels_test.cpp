// Text windows of the real program show the string table's text for their
// labels: a window labelled "enterName" looks exactly like one given the
// demo table's text for it literally ("#" shows a text as it is), and not
// like the bare label.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The text of a label in the demo's string table.
std::string DemoString(const std::string& label) {
  std::ifstream in(fs::path(QX_BINARY_DIR) / "demo" / "assets" / "strings.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::regex row("<Data ss:Type=\"String\">" + label +
                       "</Data></Cell><Cell><Data ss:Type=\"String\">([^<]*)</Data>");
  std::smatch m;
  const std::string all = text.str();
  return std::regex_search(all, m, row) ? m[1].str() : std::string();
}

// Pixels that differ between two bands of a frame, each band's top at y.
int Differences(const Frame& f, int topA, int topB, int height, int& litA) {
  int differ = 0;
  litA = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const unsigned char* a = f.At(x, topA + y);
      const unsigned char* b = f.At(x, topB + y);
      litA += a[0] + a[1] + a[2] > 60;
      for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 8) {
          ++differ;
          break;
        }
    }
  return differ;
}

TEST(ProgramLabels, ATextWindowShowsTheStringTablesTextForItsLabel) {
  const std::string text = DemoString("enterName");
  ASSERT_FALSE(text.empty()) << "the demo's string table has no enterName";
  ASSERT_NE(text, "enterName");

  ProgramSandbox sandbox;
  // Three bands of the same font on the screen's plain ground: the label,
  // the table's text given literally, and the label given literally. A
  // picture below them tells when the screen is shown.
  const char* kScreen = R"(ReadFile( "scripts/menustyle.lua" )
local function Band( label, y )
  return Text{ x = 100, y = y, w = 800, h = 60, label = label, flags = kHAlignCenter + kVAlignCenter,
    font = { kMenuFont, 26, Color( 250, 240, 220 ) } }
end
Window{ name = "labels", x = 0, y = 0, w = 1024, h = 768,
  Band( "enterName", 100 ),
  Band( "#@TEXT@", 250 ),
  Band( "#enterName", 400 ),
  Bitmap{ x = 432, y = 600, image = "menu/dbutton.png" },
}()
)";
  std::string screen = kScreen;
  screen.replace(screen.find("@TEXT@"), 6, text);
  const std::string data = sandbox.LinkDemoData("return function()\n  DoMainWindow(\"scripts/labels.lua\")\n  while true do WaitForMessage() end\nend\n");
  std::ofstream(fs::path(data) / "assets" / "scripts" / "labels.lua") << screen;

  const DemoData demo(fs::path(data) / "assets");
  const std::string shot = sandbox.folder() / "labels.ppm";
  ProgramRun run;
  run.commandLine = "-wd=" + data;
  // The screen stands still once shown: a pointer move (clear of the
  // bands) brings the next frame.
  run.events = "window;" + demo.Shown(demo.Picture("scripts/labels.lua")) + "move 40 720;shot " + shot + ";term";
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, 0) << run.events << "\n" << result.log << result.output;
  EXPECT_EQ(result.output.find("waitpixel timed out"), std::string::npos) << result.output;

  const Frame f = ReadFrame(shot);
  ASSERT_EQ(f.width, 1024) << result.log;
  int lit = 0, ignored = 0;
  EXPECT_EQ(Differences(f, 100, 250, 60, lit), 0) << "the label does not show the table's text";
  EXPECT_GT(lit, 100) << "the label shows nothing";
  EXPECT_GT(Differences(f, 100, 400, 60, ignored), 100) << "the label shows itself";
  EXPECT_EQ(result.log.find("#####"), std::string::npos) << result.log;
}

}  // namespace
