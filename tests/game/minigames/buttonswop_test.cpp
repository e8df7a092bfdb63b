/*
 * Tests ButtonSwop_t, which swaps one button for another with a wipe. Start hides both buttons.
 * Update advances the elapsed time and widens the reveal in proportion to it. Draw paints the
 * target's disabled picture, then its normal picture and its caption at the button's corner. When
 * the duration runs out, the target becomes visible and the swop stops drawing. A duration of zero
 * or less skips the wipe.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/ui/button.h"
#include "game/minigames/buttonswop.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

class SwopTest : public ::testing::Test {
 protected:
  SwopTest() : skip("butskip", nullptr) {
    Dress(skip);
    skip.SetVisible(true);
  }
  // The skip button's place and its recorded normal and disabled pictures.
  void Dress(Button_t& button) {
    // The 80 px width is the full reveal; the corner (100, 50) is where the pictures are drawn.
    button.Place(TPixelRect::FromXYWH(100, 50, 80, 30));
    button.SetPicture(Button_t::kNormal, std::make_shared<RecordingTexture>("normal", 80, 30, &draws));
    button.SetPicture(Button_t::kDisabled, std::make_shared<RecordingTexture>("disabled", 80, 30, &draws));
  }
  std::vector<PictureDraw> draws;
  Button_t skip;
  ButtonSwop_t swop;
};

TEST_F(SwopTest, ZeroOrNegativeDurationShowsTheButtonAtOnce) {
  // With no time to wipe, the target shows at once and nothing is drawn.
  for (float duration : {0.0f, -1.0f}) {
    skip.SetVisible(false);
    swop.Start(&skip, &skip, duration);
    EXPECT_TRUE(skip.IsVisible()) << duration;
    EXPECT_FALSE(swop.IsRunning());
    swop.Draw();
    EXPECT_TRUE(draws.empty());
  }
}

TEST_F(SwopTest, TheWipeGrowsWithElapsedTimeThenShowsTheButton) {
  swop.Start(&skip, &skip, 0.5f);
  EXPECT_FALSE(skip.IsVisible());
  ASSERT_TRUE(swop.IsRunning());
  struct Step {
    float dt;
    int32_t width;
    bool running;
  };
  // Over 0.5 s and 80 px, each 0.125 s adds 20 px. At 0.5 s the swop stops and reports width 0.
  const Step steps[] = {{0.0f, 0, true}, {0.125f, 20, true}, {0.125f, 40, true}, {0.125f, 60, true}, {0.125f, 0, false}};
  for (const Step& s : steps) {
    swop.Update(s.dt);
    EXPECT_EQ(swop.IsRunning(), s.running) << swop.GetElapsed();
    EXPECT_EQ(swop.RevealWidth(), s.width) << swop.GetElapsed();
  }
  EXPECT_TRUE(skip.IsVisible());
}

TEST_F(SwopTest, DrawShowsTheDisabledPictureThenTheNormalOneAtTheButtonsCorner) {
  swop.Start(&skip, &skip, 1.0f);
  swop.Update(0.25f);
  swop.Draw();
  // The disabled picture lies under the wipe, and the normal one is drawn over it from the
  // button's corner.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].name, "disabled");
  EXPECT_EQ(draws[1].name, "normal");
  EXPECT_FLOAT_EQ(draws[1].x, 100);
  EXPECT_FLOAT_EQ(draws[1].y, 50);
}

// A button's text is drawn over its pictures, not baked into them: it shows
// over the wipe from its start, and is left to the button once it is done.
TEST_F(SwopTest, TheCaptionIsDrawnOverTheWipe) {
  // This button records each caption draw in the same list as the pictures, at its corner.
  struct CaptionedButton : Button_t {
    explicit CaptionedButton(std::vector<PictureDraw>* draws) : Button_t("butskip", nullptr), draws(draws) {}
    void DrawCaption() override { draws->push_back({"caption", float(GetRect().left), float(GetRect().top), 1.0f, 0, TPixelRect()}); }
    std::vector<PictureDraw>* draws;
  } captioned(&draws);
  Dress(captioned);
  swop.Start(&captioned, &captioned, 1.0f);
  swop.Update(0.5f);
  swop.Draw();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1].name, "normal");
  EXPECT_EQ(draws[2].name, "caption");
  // Once the full second has passed, the swop draws nothing more and the button draws itself.
  swop.Update(0.5f);
  draws.clear();
  swop.Draw();
  EXPECT_TRUE(draws.empty());
}

TEST_F(SwopTest, TwoButtonsSwapOverTheDuration) {
  Button_t other("start", nullptr);
  other.Place(TPixelRect::FromXYWH(0, 0, 10, 10));
  other.SetVisible(true);
  // Both buttons hide at the start. Only the target shows at the end, and the other stays hidden.
  swop.Start(&other, &skip, 0.1f);
  EXPECT_FALSE(other.IsVisible());
  EXPECT_FALSE(skip.IsVisible());
  for (int i = 0; i < 7; ++i) swop.Update(0.016f);  // 0.112 s
  EXPECT_FALSE(other.IsVisible());
  EXPECT_TRUE(skip.IsVisible());
}

}  // namespace
