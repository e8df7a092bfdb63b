/*
 * Tests how CloudsLayer_t loads from a Clouds XML element, how its per-Update offsets drift and
 * wrap, and how it draws. The fixture adds a sky picture and two cloud pictures to the scene
 * test's shelf. DrawLayer records one framed Draw call, capturing each picture's name, position,
 * flags and clip rectangle. Wrapping and second-copy positions follow from the picture sizes set
 * here.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "game/ui/cloudslayer.h"
#include "tests/game/play/scenedrawtest.h"

namespace {

class CloudsTest : public SceneDrawTest {
 protected:
  // The cloud picture sizes set the wrap lengths: 800 wide or 100 high for the first layer, and
  // 400 wide for the second.
  void SetUp() override {
    SceneDrawTest::SetUp();
    shelf.Add("sky", 800, 600);
    shelf.Add("clouds", 800, 100);
    shelf.Add("clouds2", 400, 50);
  }
  static TiXmlElement Element(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    TiXmlElement e("Clouds");
    for (const auto& a : attributes) e.SetAttribute(a.first, a.second);
    return e;
  }
  std::vector<PictureDraw> DrawLayer(CloudsLayer_t& layer) {
    return DrawFramed([&] { layer.Draw(); });
  }

};

// A rectangle with four numbers and a background picture are both required; without either,
// loading fails and logs an error. Only "1" makes the layer vertical. drawBehindPicts defaults to
// true and only "1" keeps it true, so "0" and "2" both give false. Each cloud picture enables one
// layer.
TEST_F(CloudsTest, LoadReadsTheElement) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> attributes;
    bool loads, first, second, up, behind;
  } cases[] = {
      {{{"rect", "0,0,800,300"}, {"imgback", "sky"}}, true, false, false, false, true},
      {{{"rect", "0,0,800,300"}, {"imgback", "sky"}, {"imgclouds", "clouds"}, {"speed", "0.5"}},
       true, true, false, false, true},
      {{{"rect", "0,0,800,300"}, {"imgback", "sky"}, {"imgclouds", "clouds"}, {"imgclouds2", "clouds2"},
        {"up", "1"}, {"drawBehindPicts", "1"}},
       true, true, true, true, true},
      {{{"rect", "0,0,800,300"}, {"imgback", "sky"}, {"up", "2"}, {"drawBehindPicts", "0"}},
       true, false, false, false, false},
      {{{"rect", "0,0,800,300"}, {"imgback", "sky"}, {"drawBehindPicts", "2"}}, true, false, false, false, false},
      {{{"imgback", "sky"}}, false, false, false, false, true},
      {{{"rect", "0,0,800"}, {"imgback", "sky"}}, false, false, false, false, true},
      {{{"rect", "0,0,800,300"}}, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    TiXmlElement e("Clouds");
    for (const auto& a : c.attributes) e.SetAttribute(a.first, a.second);
    CloudsLayer_t layer;
    EXPECT_EQ(layer.Load(e), c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(layer.HasLayer(0), c.first);
    EXPECT_EQ(layer.HasLayer(1), c.second);
    EXPECT_EQ(layer.IsVertical(), c.up);
    EXPECT_EQ(layer.DrawsBehindPictures(), c.behind);
  }
  EXPECT_TRUE(log.Contains("ERROR: Clouds without a rectangle"));
  EXPECT_TRUE(log.Contains("ERROR: Clouds without a background picture"));
}

// Each Update adds the speed whatever time step is passed. After 1600 steps the offset is exactly
// 800, the picture width, and stays unwrapped. One more step reaches 800.5, which exceeds the
// width and wraps to 0.5.
TEST_F(CloudsTest, AnOffsetWrapsOnlyOnceItExceedsThePictureWidth) {
  CloudsLayer_t layer;
  ASSERT_TRUE(layer.Load(Element({{"rect", "0,0,800,300"}, {"imgback", "sky"}, {"imgclouds", "clouds"},
                                  {"speed", "0.5"}})));
  for (int i = 0; i < 1600; ++i) layer.Update(10.0f);  // the time step plays no part
  EXPECT_EQ(layer.GetOffset(0), 800.0f);
  layer.Update(0);
  EXPECT_EQ(layer.GetOffset(0), 0.5f);
  EXPECT_EQ(layer.GetOffset(1), 0.0f);  // no second layer: no drift
}

// 0-300 = -300 wraps to 500; 500-300 = 200; 200-300 = -100 wraps to 700.
TEST_F(CloudsTest, ANegativeSpeedWrapsToo) {
  CloudsLayer_t layer;
  ASSERT_TRUE(layer.Load(Element({{"rect", "0,0,800,300"}, {"imgback", "sky"}, {"imgclouds", "clouds"},
                                  {"speed", "-300"}})));
  layer.Update(0);
  EXPECT_EQ(layer.GetOffset(0), 500.0f);
  layer.Update(0);
  layer.Update(0);
  EXPECT_EQ(layer.GetOffset(0), 700.0f);
}

// The rectangle spans x -10..800 and y -20..280, and the clip cuts its negative left and top to 0.
// Each copy starts at the rectangle's left plus the offset, with a second copy one picture width
// further left. For the first layer that gives -10+100 = 90 and 90-800 = -710. For the second
// layer it gives -10+50 = 40 and 40-400 = -360.
TEST_F(CloudsTest, HorizontalLayersDrawTwoCopiesInsideTheClippedRectangle) {
  CloudsLayer_t layer;
  ASSERT_TRUE(layer.Load(Element({{"rect", "-10,-20,810,300"}, {"imgback", "sky"}, {"imgclouds", "clouds"},
                                  {"speed", "100"}, {"imgclouds2", "clouds2"}, {"speed2", "50"}})));
  layer.Update(0);
  const auto draws = DrawLayer(layer);
  const struct {
    const char* name;
    float x, y;
  } expected[] = {{"sky", -10, -20}, {"clouds", 90, -20}, {"clouds", -710, -20}, {"clouds2", 40, -20},
                  {"clouds2", -360, -20}};
  ASSERT_EQ(draws.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(draws[i].name, expected[i].name);
    EXPECT_EQ(draws[i].x, expected[i].x) << i;
    EXPECT_EQ(draws[i].y, expected[i].y) << i;
    EXPECT_EQ(draws[i].flags, 8);
    EXPECT_EQ(draws[i].clip, TPixelRect(0, 0, 800, 280));
  }
  EXPECT_EQ(clipAfter, clipBefore);  // popped again
}

// A vertical layer moves up: 100-30 = 70, and the second copy sits one picture height (100) below,
// at 170. Four more steps give 30+120 = 150, which wraps to 50.
TEST_F(CloudsTest, VerticalLayersPutTheSecondCopyOnePictureHeightBelow) {
  CloudsLayer_t layer;
  ASSERT_TRUE(layer.Load(Element({{"rect", "0,100,800,300"}, {"imgback", "sky"}, {"imgclouds", "clouds"},
                                  {"speed", "30"}, {"up", "1"}})));
  layer.Update(0);
  const auto draws = DrawLayer(layer);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1].x, 0);
  EXPECT_EQ(draws[1].y, 70);
  EXPECT_EQ(draws[2].y, 170);
  for (int i = 0; i < 4; ++i) layer.Update(0);  // 150 > 100: wraps on the height
  EXPECT_EQ(layer.GetOffset(0), 50.0f);
}

// With the filter on, the second copy moves by +0.5 when its fractional part is above -0.5. For
// example, 300.75-800 = -499.25 becomes -498.75, while -499.75, -799.5 and -1099.5 are left
// unchanged. With canusefilter "0", -499.25 stays as it is.
TEST_F(CloudsTest, TheHalfPixelAdjustmentOfTheSecondCopy) {
  struct Case {
    const char* filter;
    const char* left;
    float speed;
    float x1, x2;
  } cases[] = {
      {"1", "0", 0.5f, 0.5f, -799.5f},  // fraction of x2 -0.5 is not above -0.5
      {"1", "0", 300.75f, 300.75f, -498.75f},
      {"1", "0", 300.25f, 300.25f, -499.75f},  // x1's fraction below 0.5
      {"0", "0", 300.75f, 300.75f, -499.25f},
      {"1", "-300", 0.5f, -299.5f, -1099.5f},
  };
  for (const Case& c : cases) {
    CloudsLayer_t layer;
    const std::string rect = std::string(c.left) + ",0,800,300";
    char speed[32];
    // Written with %g so fractional speeds such as 300.75 reach the element as their exact decimal
    // text.
    std::snprintf(speed, sizeof speed, "%g", double(c.speed));
    ASSERT_TRUE(layer.Load(Element({{"rect", rect.c_str()}, {"imgback", "sky"}, {"imgclouds", "clouds"},
                                    {"speed", speed}, {"canusefilter", c.filter}})));
    layer.Update(0);
    const auto draws = DrawLayer(layer);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1].x, c.x1) << c.speed;
    EXPECT_EQ(draws[2].x, c.x2) << c.speed << " filter " << c.filter;
  }
}

}  // namespace
