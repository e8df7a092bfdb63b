// Sliding panes, pane pictures and fading overlays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/datafile/datanumber.h"
#include "game/pictures/shaper.h"
#include "game/play/gamepane.h"
#include "game/play/panepict.h"
#include "game/ui/shadowoverlay.h"
#include "tests/core/windows/windowtesting.h"

namespace {

struct Moves : TGamePaneEffectHolder_t {
  void OnPaneMoved(bool opened, GamePane_t*, const std::string& name) override {
    seen.push_back((opened ? "opened " : "closed ") + name);
  }
  std::vector<std::string> seen;
};

// Runs updates of dt until the slide ends; the number of updates taken.
int SlideSteps(GamePane_t& pane, float dt) {
  int steps = 0;
  while (pane.IsSliding() && steps < 1000) {
    pane.Update(dt);
    ++steps;
  }
  return steps;
}

TEST(GamePane, ClosesAtTheSlideSpeedAndStopsAtTheDistance) {
  Moves moves;
  GamePane_t pane(0, &moves);
  ASSERT_TRUE(pane.Load("-;10,20,150,40;0.5;100", "30,30;1"));
  pane.SetVisible(true);
  pane.SlideOut();
  pane.Update(0.25f);
  EXPECT_EQ(pane.GetRect().left, 60);  // 200 pixels per second
  EXPECT_EQ(pane.GetRect().right, 160);  // the right edge stays: the picture slides behind it
  SlideSteps(pane, 0.25f);
  EXPECT_EQ(pane.GetRect().left, 110);
  EXPECT_FALSE(pane.IsOpen());
  // Narrower than the pane: part of it stays on screen.
  EXPECT_TRUE(pane.IsVisible());
  EXPECT_EQ(moves.seen, (std::vector<std::string>{"closed "}));
}

TEST(GamePane, AFullSlideHidesThePaneAndSlidingBackReportsTheName) {
  Moves moves;
  GamePane_t pane(0, &moves);
  ASSERT_TRUE(pane.Load("-;0,0,100,40;1", "30,30;0;1"));  // starts closed
  EXPECT_FALSE(pane.IsOpen());
  EXPECT_EQ(pane.GetRect().left, 100);
  pane.SlideBack("tools");
  EXPECT_TRUE(pane.IsVisible());
  EXPECT_TRUE(pane.IsOpen());
  pane.SlideBack("other");  // already opening: the running slide and its name stay
  SlideSteps(pane, 0.1f);
  EXPECT_EQ(pane.GetRect().left, 0);
  EXPECT_EQ(moves.seen, (std::vector<std::string>{"opened tools"}));
  pane.SlideOut();
  SlideSteps(pane, 0.1f);
  EXPECT_FALSE(pane.IsVisible());
}

TEST(GamePane, AnOpeningSlideEndsExactlyOnTheOpenRectangle) {
  GamePane_t pane(0, nullptr);
  ASSERT_TRUE(pane.Load("-;0,0,100,40;1", "30,30;0;1"));
  pane.SlideBack("tools");
  SlideSteps(pane, 0.07f);  // 7-pixel steps overshoot the place by 5
  EXPECT_EQ(pane.GetRect(), pane.GetOpenRect());
  EXPECT_EQ(pane.GetRect(), TPixelRect(0, 0, 100, 40));
}

TEST(GamePane, ShortDescriptorsAreRefused) {
  GamePane_t pane(0, nullptr);
  for (const char* bad : {"-;0,0,10,10", "-;0,0,10;1", ""}) EXPECT_FALSE(pane.Load(bad, "1,1")) << bad;
  EXPECT_FALSE(pane.Load("-;0,0,10,10;1", "1"));
  // A zero slide time ends the slide at once instead of dividing by zero.
  ASSERT_TRUE(pane.Load("-;0,0,10,10;0", "1,1"));
  pane.SlideOut();
  EXPECT_EQ(SlideSteps(pane, 0.1f), 1);
}

TEST(PanePict, NeedsThreeParts) {
  EXPECT_EQ(PanePict_t::Create("pict,10"), nullptr);
  auto pict = PanePict_t::Create("missing.png,10.7,20,lamp");
  ASSERT_NE(pict, nullptr);
  EXPECT_EQ(pict->GetName(), "lamp");
  EXPECT_EQ(pict->GetRect().left, 10);  // no picture: an empty rectangle at the place
  EXPECT_EQ(pict->GetRect().right, 10);
}

std::vector<std::string> gNumberLines;

// A descriptor's number out of range is told as the file its reader was
// given: the line says where to mend it.
TEST(PaneDescriptors, ABoundedNumberNamesTheFileOfItsDescriptor) {
  datanumber::SetReporter([](const char* line) { gNumberLines.push_back(line); });
  const struct {
    const char* what;
    const char* file;
    std::function<void(const char*)> read;
  } cases[] = {
      {"pane picture", "levels/garden.xml", [](const char* file) { PanePict_t::Create("pict,1e9,20", file); }},
      {"shadow overlay", "scripts/maingameres.xml",
       [](const char* file) { ShadowOverlay_t().Load("shadow.png;0,0,800,600;1e9;0.6", file); }},
      {"shaper", "scripts/minigame.xml", [](const char* file) { CreateShaper("5000000000,0,1,3", true, file); }},
  };
  for (const auto& c : cases) {
    gNumberLines.clear();
    c.read(c.file);
    ASSERT_EQ(gNumberLines.size(), 1u) << c.what;
    EXPECT_EQ(gNumberLines[0].find(std::string("Data: ") + c.file + ": "), 0u) << c.what << ": " << gNumberLines[0];
  }
  datanumber::SetReporter(nullptr);
}

class OverlayTest : public WindowTest {
 protected:
  void SetUp() override { SetWindowManager(&manager); }
  void TearDown() override { SetWindowManager(nullptr); }
};

TEST_F(OverlayTest, FadeInReachesHalfWayAndRunsItsScriptOnce) {
  ShadowOverlay_t overlay;
  ASSERT_TRUE(overlay.Load("shadow.png;0,0,800,600;1.0;0.6"));
  overlay.SetScriptWindow(screen);
  overlay.StartHidingThen("Done()", false);
  EXPECT_FALSE(overlay.Update(0.5f));
  EXPECT_FLOAT_EQ(overlay.GetAlpha(), 0.3f);
  EXPECT_TRUE(overlay.Update(0.5f));
  EXPECT_FALSE(overlay.Update(0.5f));
  EXPECT_EQ(script.scripts, (std::vector<std::string>{"Done()"}));
  EXPECT_TRUE(overlay.IsShown());
  // Fading out hides it at the end; no script runs for a fade-out.
  overlay.StartLighting();
  while (!overlay.Update(0.25f)) {
  }
  EXPECT_FALSE(overlay.IsShown());
  EXPECT_NEAR(overlay.GetAlpha(), 0.0f, 1e-6);
  EXPECT_EQ(script.scripts.size(), 1u);
}

TEST_F(OverlayTest, GlobalScriptsRunWithoutTheWindowAndNoWindowMeansNoScript) {
  ShadowOverlay_t overlay;
  ASSERT_TRUE(overlay.Load("shadow.png;0,0,8,6;0.1;1"));
  overlay.StartHidingThen("Global()", true);
  while (!overlay.Update(0.1f)) {
  }
  EXPECT_TRUE(script.scripts.empty());
  overlay.SetScriptWindow(screen);
  overlay.StartHidingThen("Global()", true);
  const size_t pushed = script.pushed.size();
  while (!overlay.Update(0.1f)) {
  }
  EXPECT_EQ(script.scripts, (std::vector<std::string>{"Global()"}));
  EXPECT_EQ(script.pushed.size(), pushed);  // no creation parent for a global script
  EXPECT_FALSE(overlay.Load("shadow.png;0,0,8,6;0.1"));
}

}  // namespace
