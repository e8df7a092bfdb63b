// The picture set of a scene: placement, look-ups, the picture under a point
// and the drawing order.
#include <gtest/gtest.h>

#include "game/play/pictmix.h"
#include "game/play/picturedetectors.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

class PictMixTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("back", 800, 600);
    Add("box", 40, 40);
    // Clear top-left quarter.
    Add("corner", 40, 40, [](int x, int y) { return uint8_t(x < 20 && y < 20 ? 0 : 255); });
  }
  std::unique_ptr<PictMix_t> Build(const std::string& items, int32_t x = 0, int32_t y = 0, float scale = 1.0f,
                                   const char* keys = "name='scene'") {
    document.Clear();
    document.Parse(("<Pict " + std::string(keys) + ">" + items + "</Pict>").c_str());
    desc = std::make_unique<PictMixDesc_t>();
    desc->Load(*document.RootElement());
    return std::make_unique<PictMix_t>(desc.get(), x, y, scale, 0, nullptr);
  }
  struct Hit {
    bool hit;
    int32_t index, screen;
  };
  static Hit At(const PictMix_t& set, int32_t x, int32_t y, int32_t screen) {
    Hit h{false, -2, screen};
    h.hit = set.PictAt(x, y, h.index, h.screen);
    return h;
  }

  TiXmlDocument document;
  std::unique_ptr<PictMixDesc_t> desc;
};

TEST_F(PictMixTest, TheReferencePictureGivesTheDestination) {
  auto set = Build("<Item name='back'/><Item name='box' pos='100,200'/>", 10, 20, 0.5f);
  EXPECT_EQ(set->sourceRect, TPixelRect(0, 0, 800, 600));
  EXPECT_EQ(set->destRect, TPixelRect(10, 20, 410, 320));
  EXPECT_EQ(set->destRectAtStart, set->destRect);
  EXPECT_EQ(set->GetPict(1)->screenRect, TPixelRect(60, 120, 80, 140));
  EXPECT_FLOAT_EQ(set->GetPict(1)->scaleX, 0.5f);
  EXPECT_EQ(set->name, "scene");
}

TEST_F(PictMixTest, DescriptionKeys) {
  struct Case {
    const char* keys;
    bool useMask;
    const char* startEffect;
  } cases[] = {{"", false, ""}, {"useMask='1' needStartEffectForLastPict='EffIn'", true, "EffIn"},
               {"useMask='2'", false, ""}};
  for (const Case& c : cases) {
    auto set = Build("<Item name='box'/>", 0, 0, 1.0f, c.keys);
    EXPECT_EQ(desc->useMask, c.useMask) << c.keys;
    EXPECT_EQ(set->useMask, c.useMask) << c.keys;
    EXPECT_EQ(desc->startEffectForLastPict, c.startEffect) << c.keys;
    EXPECT_EQ(desc->element, document.RootElement());
  }
}

TEST_F(PictMixTest, LookupsByNameAndIndex) {
  auto set = Build("<Item name='back'/><Item name='box' pos='10,10' id='1'/><Item name='box' pos='30,30' id='2'/>");
  ASSERT_NE(set->FindPict("box"), nullptr);
  EXPECT_EQ(set->FindPict("box")->id, 1);  // the earlier of two
  EXPECT_EQ(set->IndexOfPict("box"), 1);
  EXPECT_EQ(set->FindPict("Box"), nullptr);  // case counts
  EXPECT_EQ(set->IndexOfPict("none"), -1);
  EXPECT_EQ(set->GetPict(-1), nullptr);
  EXPECT_EQ(set->GetPict(3), nullptr);
  // Where the two overlap the later one is on top.
  const Hit h = At(*set, 45, 45, 1);
  EXPECT_TRUE(h.hit);
  EXPECT_EQ(h.index, 2);
  EXPECT_EQ(At(*set, 15, 15, 1).index, 1);
}

TEST_F(PictMixTest, ScreensDecideWhatAClickCanHit) {
  auto set = Build(
      "<Item name='back' CanSelect='0'/>"
      "<Item name='box' pos='0,0'/>"                            // 1: main scene
      "<Item name='box' pos='100,0' screen='2'/>"               // 2: close-up 2
      "<Item name='box' pos='200,0' switch_to_screen='4'/>"     // 3: hot spot opening 4
      "<Item name='box' pos='300,0' screen='3'/>"               // 4: close-up 3
      "<Item name='box' pos='400,0' screen='3' DependOn='x'/>"  // 5: waits on close-up 3
      "<Item name='box' pos='500,0' screen='3' DependOn='x' NeedCaptureClick='1'/>"
      "<Item name='corner' pos='600,0'/>"
      "<Item name='box' pos='700,0' DependOn='x'/>");
  struct Case {
    int32_t x, screen;
    bool hit;
    int32_t index, screenAfter;
  } cases[] = {
      {10, 3, true, 1, 1},    // a main-scene picture from close-up 3, which becomes its screen
      {10, 1, true, 1, 1},
      {110, 3, false, -1, 3},  // another close-up's picture
      {110, 2, true, 2, 2},
      {110, 1, false, -1, 1},
      {210, 1, true, 3, 4},   // the hot spot switches to its screen
      {310, 3, true, 4, 3},
      {410, 3, false, -1, 3},  // depends on a picture and waits for no click
      {410, 1, false, -1, 1},
      {710, 1, true, 8, 1},  // a dependency holds only on close-ups
      {710, 3, true, 8, 1},
      {510, 3, true, 6, 3},
      {605, 1, false, -1, 1},  // clear pixel; the background cannot be selected
      {625, 1, true, 7, 1},
  };
  for (const Case& c : cases) {
    const Hit h = At(*set, c.x, 10, c.screen);
    EXPECT_EQ(h.hit, c.hit) << c.x << " on " << c.screen;
    EXPECT_EQ(h.index, c.index) << c.x << " on " << c.screen;
    EXPECT_EQ(h.screen, c.screenAfter) << c.x << " on " << c.screen;
  }
  // An open close-up covers the scene's pictures beneath it, never its own
  // nor the scene's pictures beside it.
  const TPixelRect cover(250, 0, 650, 100);
  struct Covered {
    int32_t x, screen;
    bool hit;
    int32_t index, screenAfter;
  } covered[] = {
      {310, 3, true, 4, 3},    // the close-up's own picture
      {625, 3, false, -1, 3},  // a scene picture beneath: a miss that keeps the close-up
      {710, 3, true, 8, 1},    // a scene picture beside the close-up closes it
  };
  for (const Covered& c : covered) {
    Hit h{false, -2, c.screen};
    h.hit = set->PictAt(c.x, 10, h.index, h.screen, &cover);
    EXPECT_EQ(h.hit, c.hit) << c.x;
    EXPECT_EQ(h.index, c.index) << c.x;
    EXPECT_EQ(h.screen, c.screenAfter) << c.x;
  }
  auto empty = Build("");
  EXPECT_FALSE(At(*empty, 0, 0, 1).hit);
  EXPECT_EQ(At(*empty, 0, 0, 1).index, -1);
}

TEST_F(PictMixTest, HotSpots) {
  auto set = Build(
      "<Item name='box' switch_to_screen='4'/>"
      "<Item name='box' screen='2' switch_to_screen='2'/>"
      "<Item name='box' screen='1' switch_to_screen='2' hide_hotspot='1'/>"
      "<Item name='box' hide_hotspot='1'/>");
  ASSERT_EQ(set->hotspots.size(), 3u);
  EXPECT_EQ(set->TakeHotspotScreen(set->GetPict(0)), -1);  // stays
  EXPECT_EQ(set->TakeHotspotScreen(set->GetPict(1)), -1);  // not a hot spot
  EXPECT_EQ(set->TakeHotspotScreen(set->GetPict(2)), 2);
  EXPECT_EQ(set->TakeHotspotScreen(set->GetPict(2)), -1);  // taken once
  EXPECT_EQ(set->hotspots.size(), 2u);
}

TEST_F(PictMixTest, PicturesUnderAnEffectAreDrawnLast) {
  Add("a", 10, 10);
  Add("b", 10, 10);
  Add("c", 10, 10);
  SetEffects("<Glow time='1'/>");
  auto set = Build("<Item name='a'/><Item name='b' vis='0'/><Item name='c'/>");
  EXPECT_EQ(DrawNames([&] { set->Draw(); }), (std::vector<std::string>{"a", "c"}));
  ASSERT_TRUE(set->GetPict(0)->SetEffect("Glow", nullptr, nullptr));
  EXPECT_EQ(DrawNames([&] { set->Draw(); }), (std::vector<std::string>{"c", "a"}));
  // The hit order keeps the set order.
  EXPECT_EQ(At(*set, 5, 5, 1).index, 2);
  set->Update(2.0f);
  EXPECT_EQ(set->GetPict(0)->GetEffect(), nullptr);
  EXPECT_EQ(DrawNames([&] { set->Draw(); }), (std::vector<std::string>{"a", "c"}));
}

TEST_F(PictMixTest, AScaledSetMapsThePointIntoTheImage) {
  auto set = Build("<Item name='back' CanSelect='0'/><Item name='corner' pos='100,100'/>", 10, 10, 0.5f);
  // The corner picture lies at (60, 60)-(80, 80); its clear quarter at (60, 60)-(70, 70).
  EXPECT_FALSE(At(*set, 65, 65, 1).hit);
  const Hit h = At(*set, 75, 75, 1);
  EXPECT_TRUE(h.hit);
  EXPECT_EQ(h.index, 1);
  EXPECT_EQ(h.screen, 1);
  EXPECT_FALSE(At(*set, 85, 75, 1).hit);
  // (78, 62) is the picture's own pixel (36, 4), opaque; at its unscaled offset (18, 2) it would be clear.
  EXPECT_EQ(At(*set, 78, 62, 1).index, 1);
}

TEST_F(PictMixTest, InAScaledSetAnOpaquePictureTakesTheClickFromThePortalUnderIt) {
  auto set = Build("<Item name='back' CanSelect='0'/><Item name='box' pos='100,100' PortalPict='1'/>"
                   "<Item name='corner' pos='100,100'/>",
                   10, 10, 0.5f);
  const Hit h = At(*set, 78, 62, 1);
  EXPECT_TRUE(h.hit);
  EXPECT_EQ(h.index, 2);
  EXPECT_EQ(At(*set, 62, 62, 1).index, 1);  // the corner's clear quarter shows the portal
}

TEST_F(PictMixTest, DeferredPicturesLoadLater) {
  document.Parse("<Pict><Item name='back'/><Item name='box' pos='100,50'/></Pict>");
  PictMixDesc_t d;
  d.Load(*document.RootElement());
  PictMix_t set(&d, 0, 0, 1.0f, 1, nullptr);
  EXPECT_FALSE(set.loaded);
  EXPECT_FALSE(set.GetPict(0)->image.IsValid());
  EXPECT_EQ(set.GetPict(0)->sceneRect, TPixelRect(0, 0, 0, 0));
  EXPECT_EQ(set.sourceRect, TPixelRect(0, 0, 140, 90));  // the first loaded picture is the reference
  set.LoadDeferred(5, 1.0f);
  EXPECT_TRUE(set.loaded);
  EXPECT_EQ(set.GetPict(0)->screenRect, TPixelRect(0, 0, 800, 600));
  EXPECT_EQ(set.GetPict(1)->screenRect, TPixelRect(100, 50, 140, 90));
}

TEST_F(PictMixTest, PortalPicturesGetDetectorsInReverseOrder) {
  auto set = Build(
      "<Item name='box' PortalPict='1'/><Item name='box' PortalPict='1' vis='0'/><Item name='box' PortalPict='1'/>");
  ASSERT_EQ(set->portalDetectors.size(), 2u);
  EXPECT_EQ(set->portalDetectors[0]->GetTarget(), set->GetPict(2));
  EXPECT_EQ(set->portalDetectors[1]->GetTarget(), set->GetPict(0));
  auto* quest = new QuestDetector_t();
  set->GetPict(1)->questPict = true;
  quest->Init(set->GetPict(1), set->pictures);
  set->AddQuestDetector(quest);
  set->ClearQuestDetectors();
  EXPECT_FALSE(set->GetPict(1)->questPict);
  EXPECT_TRUE(set->questDetectors.empty());
}

}  // namespace
