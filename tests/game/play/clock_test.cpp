// The timed mode's clock: the revealed sector, the hand and the refresh.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>
#include <filesystem>

#include "core/graphics/texture.h"
#include "game/play/clock.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/graphics/imagefixtures.h"

namespace {

class ClockTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_TRUE(MakeImage(files / "fill.png", "40x40 --kind rgba --pattern solid:20A040FF"));
    ASSERT_TRUE(MakeImage(files / "hand.png", "4x16 --kind rgba --pattern solid:101010FF"));
  }
  // A GameClock element; "::" names the test's files by absolute path.
  TiXmlElement Element(bool withHand, const char* updateTime = "1.0") {
    TiXmlElement e("GameClock");
    e.SetAttribute("imgGreen", ("::" + (files / "fill.png")).c_str());
    e.SetAttribute("imgGreenPos", "5,6");
    if (withHand) e.SetAttribute("imgClockHand", ("::" + (files / "hand.png")).c_str());
    e.SetAttribute("updateTime", updateTime);
    e.SetAttribute("fillRad", "30");
    return e;
  }
  // Alpha of the fill at (x, y).
  static int Alpha(Clock_t& clock, int x, int y) {
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!clock.GetFill()->Lock(pixels, pitch)) return -1;
    const int a = static_cast<int>(pixels[y * pitch + x] >> 24);
    clock.GetFill()->Unlock();
    return a;
  }

  TempFolder files;
  ScopedAssetManager assets;
};

TEST_F(ClockTest, TheSectorGrowsClockwiseFromTwelve) {
  const TiXmlElement e = Element(true);
  Clock_t clock(&e);
  ASSERT_NE(clock.GetFill(), nullptr);
  clock.Start(60);
  EXPECT_EQ(Alpha(clock, 30, 8), 0);  // elapsed 0: nothing shown, the hand up
  EXPECT_FLOAT_EQ(clock.GetAngle(), 0);
  clock.SetElapsed(15);               // a quarter: twelve to three o'clock
  EXPECT_EQ(Alpha(clock, 30, 10), 255);
  EXPECT_EQ(Alpha(clock, 10, 10), 0);
  EXPECT_EQ(Alpha(clock, 30, 30), 0);
  EXPECT_NEAR(clock.GetAngle(), 3.14159265f / 2, 1e-4);
  clock.SetElapsed(90);               // beyond the limit: the full circle
  EXPECT_FLOAT_EQ(clock.GetDegrees(), 360);
  EXPECT_EQ(Alpha(clock, 10, 30), 255);
  // A restored device clears the fill until the next refresh.
  clock.Run();
  EXPECT_EQ(Alpha(clock, 30, 10), 0);
}

TEST_F(ClockTest, RefreshesOnlyEveryUpdateTimeButCountsEveryFrame) {
  const TiXmlElement e = Element(false);
  Clock_t clock(&e);
  clock.Start(100);
  for (int frame = 1; frame <= 3; ++frame) {
    clock.Update(0.3f);
    EXPECT_FLOAT_EQ(clock.GetDegrees(), 0) << frame;
  }
  clock.Update(0.3f);
  EXPECT_NEAR(clock.GetElapsed(), 1.2f, 1e-6);
  EXPECT_NEAR(clock.GetDegrees(), 1.2f * 3.6f, 1e-4);
  // Without a hand the rest still draws.
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  device()->draws.clear();
  clock.Draw();
  EXPECT_EQ(device()->draws.size(), 1u);
  renderer->End2d();
  renderer->EndDraw(false);
}

}  // namespace
