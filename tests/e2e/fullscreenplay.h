#pragma once
// The demo played full screen on an X server whose display has another
// shape than the game (tests/e2e/barexserver.h): where the game's pixels lie
// on the display, and a person who sees the game's buttons there and
// presses them through the X server.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/barexserver.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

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
Sign SignOf(const DemoData& demo, const ScreenButton& button);
// A pixel of its first picture at that share of its width and height, for
// a button whose caption covers the middle of its picture.
Sign SignInside(const DemoData& demo, const ScreenButton& button, double fx, double fy);

// A picture of the data drawn with its top-left corner at x, y of the game.
ScreenButton PictureAt(const DemoData& demo, const std::string& picture, int x, int y);

// A run of the program in the data folder on the X server's display.
ProgramRun OnTheServer(const BareXServer& server, const std::string& data, int timeoutMs);

// A person at the full-screen game: sees its buttons and presses them.
class FullScreenHands {
 public:
  explicit FullScreenHands(XPerson& person) : person_(person) {}
  const Placement at;
  // Looks at the sign's place until it shows (or shows none of its colours).
  bool Shows(const Sign& s, int ceilingMs) const;
  bool Gone(const Sign& s, int ceilingMs) const;
  // Clicks the button until the change shows; again only while the button
  // still shows (a click that comes while a window moves in is lost).
  bool Press(const ScreenButton& button, const Sign& buttonShown, const std::function<bool(int)>& changed) const;
  // Names the first player as a person does: into the name dialog's field,
  // once it has come in whole, types the name until its letters show there
  // (keys typed while the dialog comes in may reach no one), then presses
  // OK until the program says the name was taken, and waits for the dialog
  // to go. False when it does not go.
  bool EnterName(const DemoData& demo, const std::string& name, const ProgramLog& log) const;

 private:
  // The dark pixels (letters on the light field) in a rectangle of the game.
  int DarkPixels(int x, int y, int w, int h) const;
  XPerson& person_;
};

// A display under a window manager (openbox) with a person at it; a test
// on it is skipped where the machine has no X server or window manager.
class FullScreenUnderAWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<BareXServer>(kScreenWidth, kScreenHeight);
    if (!server_->Started()) GTEST_SKIP() << server_->Why();
    manager_ = std::make_unique<XWindowManager>(server_->Name());
    if (!manager_->Started()) GTEST_SKIP() << manager_->Why();
    person_ = std::make_unique<XPerson>(server_->Name());
    ASSERT_TRUE(person_->Ready()) << "no X test extension on " << server_->Name();
  }
  const BareXServer& Server() const { return *server_; }
  XPerson& Person() { return *person_; }

 private:
  // Stopped in the opposite order: the person, the manager, the server.
  std::unique_ptr<BareXServer> server_;
  std::unique_ptr<XWindowManager> manager_;
  std::unique_ptr<XPerson> person_;
};
