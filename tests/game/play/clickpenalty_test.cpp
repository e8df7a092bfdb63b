// Wrong clicks in a short time start the cursor penalty.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>

#include "game/ui/cursormanager.h"
#include "game/play/clickpenalty.h"

namespace {

class ClickPenaltyTest : public ::testing::Test {
 protected:
  void SetUp() override { GetCursorManager()->SetPos(50, 60); }
  void TearDown() override { DestroyCursorManager(); }
  void Clicks(ClickPenalty_t& p, int n) {
    for (int i = 0; i < n; ++i) p.OnWrongClick();
  }
};

TEST_F(ClickPenaltyTest, TheSeventhWrongClickOfAWindowStartsIt) {
  struct Case {
    const char* what;
    int before;
    float pause;
    bool good;
    int after;
    bool active;
  } cases[] = {
      {"seven in one window", 7, 0, false, 0, true},
      {"six, a pause of a whole window, six", 6, 7.5f, false, 6, false},
      {"six, a good click, six", 6, 0, true, 6, false},
      {"eight: only the seventh counts", 8, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    ClickPenalty_t p;
    p.Load(nullptr);
    Clicks(p, c.before);
    if (c.pause > 0) p.Update(c.pause);
    if (c.good) p.Reset();
    Clicks(p, c.after);
    EXPECT_EQ(p.IsActive(), c.active) << c.what;
  }
}

TEST_F(ClickPenaltyTest, WindowsRunFromLoadingNotFromTheFirstWrongClick) {
  ClickPenalty_t p;
  p.Load(nullptr);
  p.Update(6.5f);
  Clicks(p, 3);
  p.Update(0.6f);  // the window ends here
  Clicks(p, 4);
  EXPECT_FALSE(p.IsActive());
}

TEST_F(ClickPenaltyTest, TheCursorCirclesAndReturns) {
  TiXmlElement e("EmptyClickCollector");
  e.SetAttribute("testClickCount", "2");
  ClickPenalty_t p;
  p.Load(&e);
  Clicks(p, 2);
  ASSERT_TRUE(p.IsActive());
  p.Update(0.0001f);
  EXPECT_EQ(p.GetForcedCursor().x, 625);  // (625, 360), turning towards larger y
  EXPECT_EQ(p.GetForcedCursor().y, 360);
  p.Update(0.1f);
  EXPECT_GT(p.GetForcedCursor().y, 360);
  EXPECT_EQ(GetCursorManager()->GetX(), p.GetForcedCursor().x);
  // Half way through: one full turn of the two is done.
  p.Update(2.5f - 0.1001f);
  EXPECT_NEAR(p.GetForcedCursor().x, 625, 1);
  Clicks(p, 5);  // ignored while active
  p.Update(2.6f);
  EXPECT_FALSE(p.IsActive());
  EXPECT_EQ(GetCursorManager()->GetX(), 50);
  EXPECT_EQ(GetCursorManager()->GetY(), 60);
  // The count stays: no new penalty until the window ends or a good click.
  EXPECT_EQ(p.GetClickCount(), 2);
  Clicks(p, 1);
  EXPECT_FALSE(p.IsActive());
  // Without a picture the scene draws its own cursor.
  EXPECT_FALSE(p.Draw());
}

}  // namespace
