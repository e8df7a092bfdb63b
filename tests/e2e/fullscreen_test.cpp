// Full screen on a bare X server, as on a machine without a window manager
// (the first start's default is full screen): the picture fills the display,
// and a person's pointer, keys and clicks land where the picture shows them.
// Under a window manager, the window comes back from full screen with its
// frame on the display. The person plays through the X server itself, not
// through the harness.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/barexserver.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/fullscreenplay.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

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
  const ScreenButton map = demo.WindowButton("scripts/mainmenu.lua", "map");
  ASSERT_GT(map.y, demo.MenuButton("scripts/mainmenu.lua", "quit").y) << "the map button is the lowest";
  ASSERT_GT(map.y + map.h, kGameHeight * 8 / 10);
  const ScreenButton mapPanel = PictureAt(demo, "menu/tallpanel.png", 162, 134);
  const Sign mapButtonShown = SignOf(demo, map), mapShown = SignOf(demo, mapPanel);
  ASSERT_FALSE(mapButtonShown.colours.empty() || mapShown.colours.empty());

  const ProgramRun run = OnTheServer(server, data, 120000);
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  const FullScreenHands hands(person);
  auto shows = [&](const Sign& s, int ceilingMs) { return hands.Shows(s, ceilingMs); };
  auto press = [&](const ScreenButton& button, const Sign& buttonShown, const std::function<bool(int)>& changed) {
    return hands.Press(button, buttonShown, changed);
  };
  auto finish = [&] {
    kill(pid, SIGTERM);
    return sandbox.Finish(pid, run);
  };

  // A new player is asked for a name first.
  if (!hands.EnterName(demo, "robin", ProgramLog(sandbox))) {
    const ProgramResult r = finish();
    FAIL() << "the name dialog did not take the name and go: saw " << person.LastSeen() << "\n" << r.log << r.output;
  }

  // The lowest button, at the bottom of the display's picture.
  const bool mapCame = press(map, mapButtonShown, [&](int ms) { return shows(mapShown, ms); });
  const std::string seen = person.LastSeen();
  const ProgramResult result = finish();
  EXPECT_TRUE(mapCame) << "the map screen never showed: saw " << seen << "\n" << result.log << result.output;
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
}

// How much of the drawn arrow (cursor/cursor.png, its tip at the pointer)
// the display shows with its top-left corner at (x, y), drawn at the scale:
// the share of the picture's pixels whose colour shows there, best over a
// few pixels of shift. Scaled, only pixels inside a patch of one colour
// count (the scaling blends the rest with their neighbours).
double ArrowShare(XPerson& person, const TDecodedImage& arrow, int x, int y, double scale) {
  constexpr int kShift = 3;
  const int size = int(arrow.width * scale) + 2 * kShift + 2;
  const std::vector<ScreenColour> box = person.LookAt(x - kShift, y - kShift, size, size);
  if (box.empty()) return 0;
  auto same = [&](int ax, int ay, int bx, int by) {
    if (bx < 0 || by < 0 || bx >= arrow.width || by >= arrow.height) return false;
    const uint8_t *a = arrow.Pixel(ax, ay), *b = arrow.Pixel(bx, by);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
  };
  double best = 0;
  for (int dy = -kShift; dy <= kShift; ++dy)
    for (int dx = -kShift; dx <= kShift; ++dx) {
      int counted = 0, shown = 0;
      for (int cy = 0; cy < arrow.height; ++cy)
        for (int cx = 0; cx < arrow.width; ++cx) {
          const uint8_t* c = arrow.Pixel(cx, cy);  // blue first
          if (c[3] != 255) continue;
          bool patch = true;
          for (int ny = -1; ny <= 1 && scale != 1.0; ++ny)
            for (int nx = -1; nx <= 1; ++nx) patch = patch && same(cx, cy, cx + nx, cy + ny);
          if (!patch) continue;
          const int sx = int((cx + 0.5) * scale) + kShift + dx, sy = int((cy + 0.5) * scale) + kShift + dy;
          if (sx < 0 || sy < 0 || sx >= size || sy >= size) continue;
          const ScreenColour& seen = box[size_t(sy) * size_t(size) + size_t(sx)];
          ++counted;
          if (std::abs(seen.r - c[2]) <= 30 && std::abs(seen.g - c[1]) <= 30 && std::abs(seen.b - c[0]) <= 30) ++shown;
        }
      if (counted > 0) best = std::max(best, double(shown) / counted);
    }
  return best;
}

// Where around a point the arrow shows best, for a failure message.
std::string WhereTheArrowIs(XPerson& person, const TDecodedImage& arrow, double scale, int px, int py) {
  double best = 0;
  int bx = -1, by = -1;
  for (int y = std::max(0, py - 200); y < py + 200; y += 7)
    for (int x = std::max(0, px - 200); x < px + 200; x += 7) {
      const double share = ArrowShare(person, arrow, x, y, scale);
      if (share > best) best = share, bx = x, by = y;
    }
  std::ostringstream out;
  out << "the arrow shows best at " << bx << "," << by << " (" << best << ")";
  return out.str();
}

// The drawn cursor sits at a pointer that has not moved: from the first
// frame of a start under a resting pointer, and after leaving full screen
// through the options, where the pointer rests on the switch it pressed.
TEST(FullScreenWithoutWindowManager, TheDrawnCursorSitsAtTheRestingPointer) {
  BareXServer server(kScreenWidth, kScreenHeight);
  if (!server.Started()) GTEST_SKIP() << server.Why();
  XPerson person(server.Name());
  ASSERT_TRUE(person.Ready()) << "no X test extension on " << server.Name();

  ProgramSandbox sandbox;
  std::ifstream loop(fs::path(QX_BINARY_DIR) / "demo" / "assets" / "scripts" / "mainloop.lua");
  const std::string mainLoop((std::istreambuf_iterator<char>(loop)), std::istreambuf_iterator<char>());
  const std::string data = sandbox.LinkDemoData(mainLoop);
  const DemoData demo(fs::path(data) / "assets");
  const ScreenButton options = demo.MenuButton("scripts/mainmenu.lua", "option");
  const Sign okShown = SignOf(demo, demo.DialogButton("scripts/firstentername.lua", "ok")),
             optionsShown = SignOf(demo, options);
  const ScreenButton tallPanel = PictureAt(demo, "menu/tallpanel.png", 162, 84);
  const Sign optionsWindowShown = SignOf(demo, tallPanel);
  // The full-screen switch of scripts/options.lua.
  const ScreenButton fullScreen = PictureAt(demo, "menu/check_on.png", 480, 390);

  const FullScreenHands hands(person);
  const Placement& at = hands.at;
  // The pointer rests on the dark wall at the top left before the program starts.
  const int restX = at.X(40), restY = at.Y(60);
  person.MoveTo(restX, restY);

  const ProgramRun run = OnTheServer(server, data, 240000);
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  auto shows = [&](const Sign& s, int ceilingMs) { return hands.Shows(s, ceilingMs); };
  auto press = [&](const ScreenButton& button, const Sign& buttonShown, const std::function<bool(int)>& changed) {
    return hands.Press(button, buttonShown, changed);
  };
  // The arrow at the point, waited for a while (a frame may still be on its way).
  TDecodedImage arrow;
  {
    std::ifstream in(demo.Assets() / "cursor/cursor.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMemoryImageSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(DecodePng(source, arrow));
  }
  // The arrow at the point, waited for a while (a frame may still be on its way).
  constexpr double kArrowShown = 0.85;
  auto arrowAt = [&](int x, int y, double scale) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
    double share = 0;
    do {
      share = ArrowShare(person, arrow, x, y, scale);
    } while (share < kArrowShown && std::chrono::steady_clock::now() < until);
    return share;
  };
  auto finish = [&] {
    kill(pid, SIGTERM);
    return sandbox.Finish(pid, run);
  };

  if (!shows(okShown, kStartCeilingMs)) {
    const ProgramResult r = finish();
    FAIL() << "the name dialog's OK never showed: saw " << person.LastSeen() << "\n" << r.log << r.output;
  }
  const double atStart = arrowAt(restX, restY, at.scale);
  EXPECT_GE(atStart, kArrowShown) << "at start-up the arrow is not at the pointer " << restX << "," << restY
                                  << " (" << atStart << "); "
                                  << WhereTheArrowIs(person, arrow, at.scale, restX, restY);

  // A name, then the options; the full-screen switch pressed, and the pointer rests on it.
  const bool named = hands.EnterName(demo, "robin", ProgramLog(sandbox));
  const bool opened = named && press(options, optionsShown, [&](int ms) { return shows(optionsWindowShown, ms); });
  bool windowed = false;
  if (opened) {
    // The window of the game's own size comes, centred on the display: a point
    // of the panel near its left edge moves right, off where full screen drew it.
    const int gx = 175, gy = 400;
    const ScreenColour paper = person.Look(at.X(gx), at.Y(gy));
    person.Click(at.X(fullScreen.Centre().x), at.Y(fullScreen.Centre().y));
    const int left = (kScreenWidth - kGameWidth) / 2, top = (kScreenHeight - kGameHeight) / 2;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
    while (!windowed && std::chrono::steady_clock::now() < until)
      windowed = person.WaitFor(left + gx, top + gy, 10, {paper}, 200) &&
                 person.WaitForNone(at.X(gx), at.Y(gy), 10, {paper}, 0);
  }
  const int pointerX = at.X(fullScreen.Centre().x), pointerY = at.Y(fullScreen.Centre().y);
  const double afterSwitch = windowed ? arrowAt(pointerX, pointerY, 1.0) : 0.0;
  const std::string switchPlace =
      afterSwitch < kArrowShown ? WhereTheArrowIs(person, arrow, 1.0, pointerX, pointerY) : "";
  const ProgramResult result = finish();
  ASSERT_TRUE(named && opened && windowed) << "named " << named << ", options " << opened << ", windowed "
                                            << windowed << ": saw " << person.LastSeen() << "\n"
                                            << result.log << result.output;
  EXPECT_GE(afterSwitch, kArrowShown) << "after leaving full screen the arrow is not at the pointer " << pointerX
                                      << "," << pointerY << " (" << afterSwitch << "); " << switchPlace;
}

// Under a window manager that frames the window with a title bar: full
// screen and windowed by turns, each by Alt+Enter. Each time the window
// comes back with its whole frame on the display, so that its title bar and
// close button can be reached, and where the person last put it.
TEST_F(FullScreenUnderAWindowManager, TheWindowComesBackWithItsFrameOnTheDisplay) {
  const BareXServer& server = Server();
  XPerson& person = Person();

  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  const Sign okShown = SignOf(demo, demo.DialogButton("scripts/firstentername.lua", "ok"));
  ASSERT_FALSE(okShown.colours.empty());

  const ProgramRun run = OnTheServer(server, data, 240000);
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  auto finish = [&] {
    kill(pid, SIGTERM);
    return sandbox.Finish(pid, run);
  };
  // The program's frame: the largest window on the display.
  auto frame = [&] {
    XPlace largest;
    for (const XPlace& p : person.TopWindows())
      if (long(p.width) * p.height > long(largest.width) * largest.height) largest = p;
    return largest;
  };
  auto fills = [](const XPlace& p) {
    return p.x <= 0 && p.y <= 0 && p.x + p.width >= kScreenWidth && p.y + p.height >= kScreenHeight;
  };
  auto windowedOnDisplay = [&](const XPlace& p) {
    return !fills(p) && p.width >= kGameWidth && p.height >= kGameHeight && p.x >= 0 && p.y >= 0 &&
           p.x + p.width <= kScreenWidth && p.y + p.height <= kScreenHeight;
  };
  XPlace seen;
  auto waitFrame = [&](auto wanted) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
    for (;;) {
      seen = frame();
      if (wanted(seen)) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  };
  auto where = [&] {
    std::ostringstream out;
    out << "the window's frame is " << seen.width << "x" << seen.height << " at " << seen.x << "," << seen.y
        << " on a display of " << kScreenWidth << "x" << kScreenHeight;
    return out.str();
  };

  // The first start is full screen, with the name dialog.
  const Placement at;
  if (!person.WaitFor(at.X(okShown.x), at.Y(okShown.y), okShown.tolerance, okShown.colours, kStartCeilingMs) ||
      !waitFrame(fills)) {
    const ProgramResult r = finish();
    FAIL() << "the full-screen name dialog never showed: saw " << person.LastSeen() << "; " << where() << "\n"
           << r.log << r.output;
  }
  // Windowed three times: the first time the person drags the window by
  // its title bar to another place, where it comes back the other times.
  const char* const kTimes[] = {"first", "second", "third"};
  XPlace put;
  for (const char* time : kTimes) {
    person.AltEnter();
    if (!waitFrame(windowedOnDisplay)) {
      const ProgramResult r = finish();
      FAIL() << "windowed for the " << time << " time, the window never had its frame on the display: " << where()
             << "\n" << r.log << r.output;
    }
    if (time == kTimes[0]) {
      // The first time it has no place of its own yet and is centred
      // across the display; the drag waits for that, as the frame passes
      // the display's corner on its way there.
      auto centred = [&](const XPlace& p) {
        return windowedOnDisplay(p) && std::abs(2 * p.x + p.width - kScreenWidth) <= 2;
      };
      if (!waitFrame(centred)) {
        const ProgramResult r = finish();
        FAIL() << "windowed for the first time, the window was not centred: " << where() << "\n" << r.log
               << r.output;
      }
      const XPlace before = seen;
      person.Drag(before.x + before.width / 2, before.y + 8, before.x + before.width / 2 + 90, before.y + 8 - 70);
      if (!waitFrame([&](const XPlace& p) { return p.x == before.x + 90 && p.y == before.y - 70; })) {
        const ProgramResult r = finish();
        FAIL() << "the drag on the title bar did not move the window: " << where() << "\n" << r.log << r.output;
      }
      // The person lets go and sees the window settle: the window manager
      // ends its move when it has handled the release, and until then the
      // keys would go to it, not to the game.
      if (!person.WaitUntilLetGo(kStepCeilingMs)) {
        const ProgramResult r = finish();
        FAIL() << "after the drag the window manager kept holding the pointer and the keys: " << where() << "\n"
               << r.log << r.output;
      }
      put = seen;
    } else if (!waitFrame([&](const XPlace& p) { return p.x == put.x && p.y == put.y; })) {
      const ProgramResult r = finish();
      FAIL() << "windowed for the " << time << " time, the window did not come back to " << put.x << "," << put.y
             << " where the person had put it: " << where() << "\n" << r.log << r.output;
    }
    person.AltEnter();
    if (!waitFrame(fills)) {
      const ProgramResult r = finish();
      FAIL() << "full screen never came back: " << where() << "\n" << r.log << r.output;
    }
  }
  const ProgramResult result = finish();
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
}

}  // namespace
