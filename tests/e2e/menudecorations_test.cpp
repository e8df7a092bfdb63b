// The main menu's decorations from menu/pictures.xml, seen as a player sees
// them: the motto under the title, drawn as a text sprite, and the brass
// compass rose, a model drawn from its mesh file. Each is checked in a frame
// of the running program against the menu's background picture under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

struct Decoration {
  std::string line;  // the element's text in the pictures file
  int x = 0, y = 0;
};

// The last such element of the pictures file: the one drawn on top (a
// caption's shadow lies under it).
Decoration Find(const DemoData& demo, const std::string& element) {
  const std::string text = demo.Read("menu/pictures.xml");
  const std::regex pattern("<" + element + "\\b[^>]*pos=\"(\\d+),(\\d+)\"[^>]*>");
  Decoration last;
  for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
    last = {(*m)[0].str(), std::stoi((*m)[1]), std::stoi((*m)[2])};
  if (last.line.empty()) ADD_FAILURE() << "menu/pictures.xml has no " << element;
  return last;
}

std::string Attribute(const Decoration& d, const std::string& name) {
  std::smatch m;
  return std::regex_search(d.line, m, std::regex(name + "=\"([^\"]*)\"")) ? m[1].str() : std::string();
}

// The menu's background (the "pane3" picture of scripts/mainmenu.lua).
bool DecodeBackground(const DemoData& demo, TDecodedImage& image) {
  std::smatch m;
  const std::string script = demo.Read("scripts/mainmenu.lua");
  if (!std::regex_search(script, m, std::regex("pane3 = \"([^,\"]+)"))) return false;
  std::ifstream in(demo.Assets() / m[1].str(), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(bytes.data(), bytes.size());
  return !bytes.empty() && DecodeJpeg(source, image);
}

class ProgramMenuDecorations : public ::testing::Test {
 protected:
  ProgramMenuDecorations() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }
  // A first start's name, then a frame of the settled main menu.
  Frame PlayToTheMenu(ProgramResult& run) {
    const std::string shot = sandbox.folder() / "menu";
    ProgramRun program;
    program.commandLine = "-wd=" + data.string();
    program.events = "window;" + Settled("FirstEnterName") + "type Robin;" +
                     demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                     "move 1000 750;" + Settled("MainMenu") + "shot " + shot + ";quit";
    program.timeoutMs = kRunCeilingMs;
    run = sandbox.Run(program);
    EXPECT_EQ(run.output.find("timed out"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.log << run.output;
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
    return ReadFrame(shot);
  }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
};

TEST_F(ProgramMenuDecorations, TheMottoIsATextSpriteInItsColourUnderTheTitle) {
  const Decoration motto = Find(demo, "Caption");
  int w = 0, h = 0, r = 0, g = 0, b = 0;
  ASSERT_EQ(std::sscanf(Attribute(motto, "size").c_str(), "%d,%d", &w, &h), 2) << motto.line;
  ASSERT_GE(std::sscanf(Attribute(motto, "color").c_str(), "%d,%d,%d", &r, &g, &b), 3) << motto.line;
  TDecodedImage background;
  ASSERT_TRUE(DecodeBackground(demo, background));
  ProgramResult run;
  const Frame frame = PlayToTheMenu(run);
  EXPECT_NE(run.log.find("main menu: caption " + Attribute(motto, "label") + " shown as a text sprite at " +
                         std::to_string(motto.x) + "," + std::to_string(motto.y)),
            std::string::npos)
      << run.log;
  ASSERT_EQ(frame.width, 1024);
  // The text's ink: pixels of its colour in its box (centred on pos), where
  // the background has none.
  auto near = [&](int pr, int pg, int pb) { return std::abs(pr - r) + std::abs(pg - g) + std::abs(pb - b) < 60; };
  int inFrame = 0, inBackground = 0;
  for (int y = motto.y - h / 2; y < motto.y + h / 2; ++y)
    for (int x = motto.x - w / 2; x < motto.x + w / 2; ++x) {
      const unsigned char* p = frame.At(x, y);
      if (near(p[0], p[1], p[2])) ++inFrame;
      const uint8_t* q = background.Pixel(x, y);  // blue first
      if (near(q[2], q[1], q[0])) ++inBackground;
    }
  EXPECT_GT(inFrame, 300) << "the motto's ink";
  EXPECT_LT(inBackground, 20);
}

TEST_F(ProgramMenuDecorations, TheCompassRoseIsAModelDrawnInBrass) {
  const Decoration rose = Find(demo, "Model");
  const std::string mesh = Attribute(rose, "file");
  ASSERT_EQ(fs::path(mesh).extension(), ".mesh") << rose.line;
  // Its mesh as the program reads it: "TRIS", vertex and triangle counts.
  std::ifstream in(demo.Assets() / mesh, std::ios::binary);
  unsigned char head[8] = {};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), 8)) << mesh;
  ASSERT_EQ(std::string(reinterpret_cast<char*>(head), 4), "TRIS");
  const int vertices = head[4] | head[5] << 8, triangles = head[6] | head[7] << 8;
  ASSERT_GT(triangles, 0);
  TDecodedImage background;
  ASSERT_TRUE(DecodeBackground(demo, background));

  ProgramResult run;
  const Frame frame = PlayToTheMenu(run);
  EXPECT_NE(run.log.find("main menu: model " + mesh + " shown at " + std::to_string(rose.x) + "," +
                         std::to_string(rose.y) + ": " + std::to_string(vertices) + " vertices, " +
                         std::to_string(triangles) + " triangles"),
            std::string::npos)
      << run.log;
  ASSERT_EQ(frame.width, 1024);
  // The rose's middle, which every sway keeps covered: the brass picture's
  // hue (green and blue in its proportions to red), lit or in shade, where
  // the background mostly shows something else.
  TDecodedImage brass;
  ASSERT_TRUE(DecodePicture(demo, Attribute(rose, "texture"), brass));
  const uint8_t* metal = brass.Pixel(brass.width / 2, brass.height / 2);  // blue first
  const double green = double(metal[1]) / metal[2], blue = double(metal[0]) / metal[2];
  int unlikeBackground = 0;
  for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {6, 0}, {-6, 0}, {0, 6}, {0, -6}}) {
    const unsigned char* p = frame.At(rose.x + dx, rose.y + dy);
    const uint8_t* q = background.Pixel(rose.x + dx, rose.y + dy);
    ASSERT_GT(p[0], 30) << dx << "," << dy;
    EXPECT_NEAR(double(p[1]) / p[0], green, 0.12) << dx << "," << dy;
    EXPECT_NEAR(double(p[2]) / p[0], blue, 0.15) << dx << "," << dy;
    if (std::abs(p[0] - q[2]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[0]) > 40) ++unlikeBackground;
  }
  EXPECT_GE(unlikeBackground, 3);
}

}  // namespace
