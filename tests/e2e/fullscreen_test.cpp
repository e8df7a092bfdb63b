// Full screen on a bare X server, as on a machine without a window manager
// (the first start's default is full screen): the picture fills the display,
// and a person's pointer, keys and clicks land where the picture shows them.
// The person plays through the X server itself, not through the harness.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/barexserver.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGameWidth = 1024, kGameHeight = 768;
// A display of another shape than the game's: the picture is scaled and has
// bars above and below.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// Ceilings for a hung program on a busy machine, never waits that pass.
constexpr int kStartCeilingMs = 180000;
constexpr int kStepCeilingMs = 60000;

// Where a pixel of the game lies on the display: scaled to fit, centred.
struct Placement {
  double scale = std::min(double(kScreenWidth) / kGameWidth, double(kScreenHeight) / kGameHeight);
  double left = (kScreenWidth - kGameWidth * scale) / 2;
  double top = (kScreenHeight - kGameHeight * scale) / 2;
  int X(int gameX) const { return int(left + (gameX + 0.5) * scale); }
  int Y(int gameY) const { return int(top + (gameY + 0.5) * scale); }
};

// A pixel a button's pictures draw, as the harness would wait for it.
struct Sign {
  int x = 0, y = 0, tolerance = 0;
  std::vector<ScreenColour> colours;
};

Sign SignOf(const DemoData& demo, const ScreenButton& button) {
  // "waitpixel MS X Y TOL RRGGBB...;"
  std::istringstream in(demo.Shown(button));
  std::string verb, colour;
  int ms = 0;
  Sign s;
  in >> verb >> ms >> s.x >> s.y >> s.tolerance;
  while (in >> colour) {
    const unsigned long v = std::stoul(colour.substr(0, 6), nullptr, 16);
    s.colours.push_back({int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
  }
  // Scaling blends a pixel with its neighbours.
  s.tolerance += 12;
  return s;
}

ScreenButton PictureAt(const DemoData& demo, const std::string& picture, int x, int y) {
  std::ifstream in(demo.Assets() / picture, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  TDecodedImage image;
  EXPECT_TRUE(DecodePng(source, image)) << picture;
  return {x, y, image.width, image.height, {picture}};
}

TEST(FullScreenWithoutWindowManager, TheLowestMainMenuButtonTakesAPersonsClick) {
  BareXServer server(kScreenWidth, kScreenHeight);
  if (!server.Started()) GTEST_SKIP() << server.Why();
  XPerson person(server.Name());
  ASSERT_TRUE(person.Ready()) << "no X test extension on " << server.Name();
  ASSERT_EQ(person.ScreenWidth(), kScreenWidth);

  ProgramSandbox sandbox;
  std::ifstream loop(fs::path(QX_BINARY_DIR) / "demo" / "assets" / "scripts" / "mainloop.lua");
  const std::string mainLoop((std::istreambuf_iterator<char>(loop)), std::istreambuf_iterator<char>());
  const std::string data = sandbox.LinkDemoData(mainLoop);
  const DemoData demo(fs::path(data) / "assets");
  const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
  const ScreenButton panel = demo.Picture("scripts/menustyle.lua");  // the dialogs' panel
  const ScreenButton map = demo.WindowButton("scripts/mainmenu.lua", "map");
  ASSERT_GT(map.y, demo.MenuButton("scripts/mainmenu.lua", "quit").y) << "the map button is the lowest";
  ASSERT_GT(map.y + map.h, kGameHeight * 8 / 10);
  const ScreenButton mapPanel = PictureAt(demo, "menu/tallpanel.png", 162, 134);
  const Sign okShown = SignOf(demo, ok), dialogShown = SignOf(demo, panel), mapButtonShown = SignOf(demo, map),
             mapShown = SignOf(demo, mapPanel);
  ASSERT_FALSE(okShown.colours.empty() || dialogShown.colours.empty() || mapButtonShown.colours.empty() ||
               mapShown.colours.empty());

  ProgramRun run;
  run.commandLine = "-wd=" + data;
  run.videoDriver = "x11";
  run.display = server.Name();
  run.timeoutMs = 120000;
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  const Placement at;
  auto shows = [&](const Sign& s, int ceilingMs) {
    return person.WaitFor(at.X(s.x), at.Y(s.y), s.tolerance, s.colours, ceilingMs);
  };
  auto gone = [&](const Sign& s, int ceilingMs) {
    return person.WaitForNone(at.X(s.x), at.Y(s.y), s.tolerance, s.colours, ceilingMs);
  };
  // Clicks the button until the change shows; again only while the button
  // still shows (a click that comes while a window moves in is lost).
  auto press = [&](const ScreenButton& button, const Sign& buttonShown, auto changed) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
    while (std::chrono::steady_clock::now() < until) {
      if (shows(buttonShown, 0)) person.Click(at.X(button.Centre().x), at.Y(button.Centre().y));
      if (changed(3000)) return true;
    }
    return false;
  };
  auto finish = [&] {
    kill(pid, SIGTERM);
    return sandbox.Finish(pid, run);
  };

  // A new player is asked for a name first.
  if (!shows(okShown, kStartCeilingMs)) {
    const ProgramResult r = finish();
    FAIL() << "the name dialog's OK never showed at " << at.X(okShown.x) << "," << at.Y(okShown.y) << ": saw "
           << person.LastSeen() << "\n" << r.log << r.output;
  }
  person.MoveTo(at.X(ok.Centre().x), at.Y(ok.y - 40));
  person.Type("robin");
  if (!press(ok, okShown, [&](int ms) { return gone(dialogShown, ms); })) {
    const ProgramResult r = finish();
    FAIL() << "the name dialog never went: saw " << person.LastSeen() << "\n" << r.log << r.output;
  }

  // The lowest button, at the bottom of the display's picture.
  const bool mapCame = press(map, mapButtonShown, [&](int ms) { return shows(mapShown, ms); });
  const std::string seen = person.LastSeen();
  const ProgramResult result = finish();
  EXPECT_TRUE(mapCame) << "the map screen never showed: saw " << seen << "\n" << result.log << result.output;
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
}

}  // namespace
