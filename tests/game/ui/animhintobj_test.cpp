/*
 * Checks AnimHintObj_t, built from a hint descriptor and a button descriptor. The descriptor gives
 * a recharge time, the picture rectangle as x,y,width,height and the picture name, and may add
 * further fields. After Reset the hint recharges through Update: its picture is uncovered from the
 * bottom up and its button stays disabled. When the charge is full, the button is enabled and a
 * highlight effect runs on the recording particles for a set time. Mouse input and hit tests go to
 * both the picture and the button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/datafile/datanumber.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/data/gamechapter.h"
#include "game/ui/hintparticles.h"
#include "game/particles/particlessystem.h"
#include "tests/game/play/scenedrawtest.h"

namespace {

// Turns each particle request into a line of text, so a test can compare the whole sequence of
// calls.
class RecordingParticles : public HintParticles_t {
 public:
  void StopEmitter(const std::string& name) override { calls.push_back("stop " + name); }
  void StartAt(const std::string& name, float x, float y, int32_t layer, bool shown) override {
    char text[128];
    std::snprintf(text, sizeof text, "start %s %g,%g layer %d%s", name.c_str(), double(x), double(y), layer,
                  shown ? " shown" : "");
    calls.push_back(text);
  }
  void DrawLayer(int32_t layer, int32_t group) override {
    calls.push_back("draw " + std::to_string(layer) + " " + std::to_string(group));
  }
  std::vector<std::string> calls;
};

// A button named hint covering 700..759 by 500..539. The tests expect h/n drawn plain, h/h under
// the pointer and h/d while disabled.
constexpr const char* kButton = "hint;700,500,60,40;f;0,0,0,255;0,0,0,255;12;h/n;h/p;h/h;h/d";

class HintTest : public SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    // Picture sizes match the button and the hint rectangle, so the drawn positions and clips can
    // be checked.
    for (const char* name : {"h/n", "h/p", "h/h", "h/d"}) shelf.Add(name, 60, 40);
    shelf.Add("hint/fill", 50, 80);
  }
  void TearDown() override {
    // Some tests install a global chapter source; clearing it keeps the next test from seeing it.
    SetGameChapterSource(nullptr);
    SceneDrawTest::TearDown();
  }
  std::unique_ptr<AnimHintObj_t> Make(const char* descriptor = "60;10,20,50,80;hint/fill") {
    std::unique_ptr<AnimHintObj_t> hint(AnimHintObj_t::Create(descriptor, kButton, nullptr, true));
    // Create returns null for a bad descriptor, so the particles are attached only to a hint that
    // exists.
    if (hint) hint->SetParticles(&particles);
    return hint;
  }
  std::vector<PictureDraw> DrawHint(AnimHintObj_t& hint) {
    return DrawFramed([&] { hint.Draw(); });
  }

  RecordingParticles particles;
};

TEST_F(HintTest, RechargeAndHighlightTimesFromTheDescriptor) {
  struct Case {
    const char* descriptor;
    int32_t chapter;
    float recharge, highlight;
  } cases[] = {
      {"60;10,20,50,80;hint/fill", 1, 60, 3},
      {"60;10,20,50,80;hint/fill", 5, 60, 3},
      {"60;10,20,50,80;hint/fill;15", 3, 90, 3},
      {"60;10,20,50,80;hint/fill;15", 1, 60, 3},
      {"60;10,20,50,80;hint/fill;15;5", 2, 75, 5},
  };
  for (const Case& c : cases) {
    const int32_t chapter = c.chapter;
    SetGameChapterSource([chapter] { return chapter; });
    auto hint = Make(c.descriptor);
    ASSERT_TRUE(hint) << c.descriptor;
    EXPECT_FLOAT_EQ(hint->GetRechargeTime(), c.recharge) << c.descriptor << " chapter " << c.chapter;
    EXPECT_FLOAT_EQ(hint->GetHighlightTime(), c.highlight) << c.descriptor;
    EXPECT_TRUE(hint->IsFull());
    // The picture's x,y,width,height of 10,20,50,80 become the rectangle 10,20 to 60,100.
    EXPECT_EQ(hint->GetPictureRect(), TPixelRect(10, 20, 60, 100));
    EXPECT_STREQ(hint->GetButton()->GetName().CStr(), "hint");
  }
  // Each of these lacks a field: the rectangle, the picture, or two of the rectangle's numbers.
  for (const char* bad : {"", "60", "60;10,20,50,80", "60;10,20;hint/fill"}) {
    EXPECT_FALSE(AnimHintObj_t::Create(bad, kButton, nullptr, true)) << bad;
  }
  EXPECT_TRUE(log.Contains("ERROR: Invalid hint description 60;10,20;hint/fill"));
}

TEST_F(HintTest, ABoundedTimeNamesTheFileOfItsDescriptor) {
  // Being static, lines can be used by the lambda without a capture.
  static std::vector<std::string> lines;
  datanumber::SetReporter([](const char* line) { lines.push_back(line); });
  std::unique_ptr<AnimHintObj_t> hint(
      AnimHintObj_t::Create("5e9;10,20,50,80;hint/fill", kButton, nullptr, true, "scripts/maingameres.xml"));
  // The reporter is removed before any ASSERT can return early and leave it installed.
  datanumber::SetReporter(nullptr);
  ASSERT_TRUE(hint);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("Data: scripts/maingameres.xml: "), 0u) << lines[0];
}

TEST_F(HintTest, HalfwayThroughTheRechargeTheTopHalfIsClippedAway) {
  auto hint = Make();
  hint->Reset();
  EXPECT_TRUE(hint->GetButton()->IsDisabled());
  // 30 of 60 seconds: half of the 80-pixel height shows, so the clip's top is 100 − 40 = 60. After
  // 15 more seconds, 45/60 of the height shows, which is 60 pixels, so the top is 40.
  hint->Update(30);
  auto draws = DrawHint(*hint);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].name, "h/d");  // the disabled button
  EXPECT_EQ(draws[1].name, "hint/fill");
  EXPECT_EQ(draws[1].x, 10);
  EXPECT_EQ(draws[1].y, 20);
  EXPECT_EQ(draws[1].clip, TPixelRect(10, 60, 60, 100));
  hint->Update(15);
  draws = DrawHint(*hint);
  EXPECT_EQ(draws[1].clip, TPixelRect(10, 40, 60, 100));
  // Drawing the hint must leave the clip as it found it.
  EXPECT_EQ(clipAfter, clipBefore);
}

TEST_F(HintTest, ChargedItEnablesTheButtonAndHighlightsForItsTime) {
  auto hint = Make("10;10,20,50,80;hint/fill;0;2");
  hint->Reset();
  // Reset stops the highlight emitter even though none was started.
  EXPECT_EQ(particles.calls, std::vector<std::string>{"stop hint_highlight"});
  particles.calls.clear();
  hint->Update(9.5f);
  EXPECT_FALSE(hint->IsFull());
  // 9.5 + 0.5 reaches the 10-second recharge exactly.
  hint->Update(0.5f);
  EXPECT_TRUE(hint->IsFull());
  EXPECT_FLOAT_EQ(hint->GetCharge(), 10);
  EXPECT_FALSE(hint->GetButton()->IsDisabled());
  EXPECT_EQ(particles.calls, std::vector<std::string>{"start hint_highlight 730,519 layer -100 shown"});
  EXPECT_TRUE(hint->IsHighlighting());

  const auto draws = DrawHint(*hint);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].name, "h/n");
  EXPECT_EQ(draws[1].name, "hint/fill");
  EXPECT_EQ(draws[1].clip, clipBefore);  // not clipped
  EXPECT_EQ(particles.calls.back(), "draw -100 0");

  particles.calls.clear();
  // With a highlight time of 2, exactly 2 seconds still counts as highlighting; 0.01 more ends it
  // and stops the emitter.
  hint->Update(2.0f);  // not past the highlight time yet
  EXPECT_TRUE(hint->IsHighlighting());
  hint->Update(0.01f);
  EXPECT_FALSE(hint->IsHighlighting());
  EXPECT_EQ(particles.calls, std::vector<std::string>{"stop hint_highlight"});
}

TEST_F(HintTest, WithoutParticlesItStillRecharges) {
  std::unique_ptr<AnimHintObj_t> hint(AnimHintObj_t::Create("5;10,20,50,80;hint/fill", kButton, nullptr, true));
  hint->Reset();
  hint->Update(5);
  EXPECT_TRUE(hint->IsFull());
  EXPECT_FALSE(hint->GetButton()->IsDisabled());
  EXPECT_FALSE(hint->IsHighlighting());
  hint->StopHighlight(true);
}

TEST_F(HintTest, APressOnTheChargedButtonIsTakenAndNotClickedAgain) {
  auto hint = Make();
  EXPECT_FALSE(hint->OnMouseDown(10, 10));  // outside
  // The press is taken, but the button is not left pressed, so the release that follows is not
  // taken either.
  EXPECT_TRUE(hint->OnMouseDown(710, 510));
  EXPECT_FALSE(hint->GetButton()->GetPressedFlag());
  EXPECT_FALSE(hint->OnMouseUp(710, 510));
  hint->Reset();
  // While recharging, the button is disabled and ignores presses and moves.
  EXPECT_FALSE(hint->OnMouseDown(710, 510));  // recharging: disabled
  EXPECT_FALSE(hint->OnMouseMove(710, 510));
}

// Charged again, the button lights exactly when the pointer is on it, also
// when the pointer came or went while it recharged.
TEST_F(HintTest, ChargedAgainTheButtonLightsOnlyUnderThePointer) {
  struct Case {
    TPixelPoint before, during;
    const char* look;
  };
  // Only the pointer position during the recharge decides the look; where it was before Reset does
  // not matter.
  const Case cases[] = {{{710, 510}, {100, 100}, "h/n"},
                        {{100, 100}, {710, 510}, "h/h"},
                        {{710, 510}, {720, 520}, "h/h"},
                        {{100, 100}, {110, 110}, "h/n"}};
  for (const Case& c : cases) {
    auto hint = Make("5;10,20,50,80;hint/fill");
    hint->OnMouseMove(c.before.x, c.before.y);
    // Ten short frames let any hover fade settle before Reset.
    for (int i = 0; i < 10; ++i) hint->Update(0.016f);
    hint->Reset();
    hint->OnMouseMove(c.during.x, c.during.y);
    hint->Update(5);
    ASSERT_TRUE(hint->IsFull());
    for (int i = 0; i < 10; ++i) hint->Update(0.016f);  // past any cross-fade
    const auto draws = DrawHint(*hint);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].name, c.look) << c.during.x;
  }
}

TEST_F(HintTest, ThePictureAndItsButtonAreBothTheHint) {
  auto hint = Make();
  struct Case {
    int32_t x, y;
    bool hit;
  };
  // The picture is 10,20 to 60,100; the button 700,500 to 760,540.
  const Case cases[] = {{10, 20, true}, {59, 99, true}, {60, 99, false}, {700, 500, true},
                        {759, 539, true}, {760, 520, false}, {730, 540, false}, {300, 300, false}};
  // The right and bottom edges are outside: 60,99 misses the picture, and 760,520 and 730,540 miss
  // the button.
  for (const Case& c : cases) EXPECT_EQ(hint->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  // Recharging, the disabled button still shows where the hint is.
  hint->Reset();
  EXPECT_TRUE(hint->HitTest(710, 510));
  hint->GetButton()->SetVisible(false);
  // Once the button is hidden, its area no longer counts as the hint.
  EXPECT_FALSE(hint->HitTest(710, 510));
}

TEST_F(HintTest, ClampToTargetChargesATenthOfASecondLater) {
  auto hint = Make();
  hint->ClampToTarget();
  EXPECT_FLOAT_EQ(hint->GetCharge(), 0);  // charged: nothing
  hint->Reset();
  // After 1 second, the clamp sets the charge to 59.9, a tenth of a second short of 60. Then 0.05
  // more is not enough, but 0.06 more (0.11 in all) fills it.
  hint->Update(1);
  hint->ClampToTarget();
  EXPECT_FLOAT_EQ(hint->GetCharge(), 59.9f);
  hint->Update(0.05f);
  EXPECT_FALSE(hint->IsFull());
  hint->Update(0.06f);
  EXPECT_TRUE(hint->IsFull());
}

TEST_F(HintTest, ARechargeTimeOfZeroDrawsThePictureWhole) {
  // With no recharge time the picture is never clipped, and Update(0) already fills the charge.
  auto hint = Make("0;10,20,50,80;hint/fill");
  hint->Reset();
  const auto draws = DrawHint(*hint);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().clip, TPixelRect(10, 20, 60, 100));
  hint->Update(0);
  EXPECT_TRUE(hint->IsFull());
}

TEST_F(HintTest, DestroyingAHighlightingHintStopsTheEffect) {
  auto hint = Make("1;10,20,50,80;hint/fill");
  hint->Reset();
  hint->Update(1);
  particles.calls.clear();
  // Destroying the hint while it is highlighting must stop the emitter.
  hint.reset();
  EXPECT_EQ(particles.calls, std::vector<std::string>{"stop hint_highlight"});
}

}  // namespace

namespace {

TEST_F(HintTest, TheGamesParticleSystemCanServeTheHighlight) {
  // Even with no effects to show, the highlight still runs for its default 3 seconds, and
  // Update(4) goes past that.
  ParticlesSystem_t system;  // no effects loaded: the highlight finds no emitter
  std::unique_ptr<AnimHintObj_t> hint(AnimHintObj_t::Create("1;10,20,50,80;hint/fill", kButton, nullptr, true));
  hint->SetParticles(&system);
  hint->Reset();
  hint->Update(1);
  EXPECT_TRUE(hint->IsFull());
  EXPECT_TRUE(hint->IsHighlighting());
  DrawHint(*hint);
  hint->Update(4);
  EXPECT_FALSE(hint->IsHighlighting());
  hint->SetParticles(static_cast<ParticlesSystem_t*>(nullptr));
  hint->Reset();
}

}  // namespace
