// Scene pictures: descriptions, pixel hit tests, drawing and effects.
#include <gtest/gtest.h>

#include "game/pictures/effholder.h"
#include "game/pictures/picteff.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmall.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

PictSmallDesc_t Desc(const char* attributes) {
  const std::string text = std::string("<Item ") + attributes + "/>";
  TiXmlDocument document;
  document.Parse(text.c_str());
  PictSmallDesc_t desc;
  // Malformed attributes leave no root, and the default description is returned.
  if (document.RootElement()) desc.Load(*document.RootElement());
  return desc;
}

TEST(PictSmallDesc, KeysAndTheirDefaults) {
  struct Case {
    const char* attributes;
    bool visible;
    int32_t screen, switchToScreen;
    uint8_t sensitiveAlpha;
    int32_t x, y;
  } cases[] = {
      {"name='a'", true, 1, 1, 0, 0, 0},
      {"vis='0'", false, 1, 1, 0, 0, 0},
      {"vis='2'", true, 1, 1, 0, 0, 0},
      {"vis='x'", true, 1, 1, 0, 0, 0},
      {"screen='3'", true, 3, 3, 0, 0, 0},
      {"screen='3' switch_to_screen='1'", true, 3, 1, 0, 0, 0},
      {"SensitiveAlpha='300'", true, 1, 1, 44, 0, 0},
      {"SensitiveAlpha='20'", true, 1, 1, 20, 0, 0},
      {"pos='5,6' x='7' y='8'", true, 1, 1, 0, 5, 6},
      {"x='7' y='8'", true, 1, 1, 0, 7, 8},
      {"pos='5' x='7' y='8'", true, 1, 1, 0, 7, 8},
  };
  // Only vis '0' hides a picture. switch_to_screen defaults to screen. SensitiveAlpha keeps only
  // its low byte, so 300 becomes 44. A pos with two numbers beats x and y, while a lone number
  // falls back to them.
  for (const Case& c : cases) {
    const PictSmallDesc_t d = Desc(c.attributes);
    EXPECT_EQ(d.visible, c.visible) << c.attributes;
    EXPECT_EQ(d.screen, c.screen) << c.attributes;
    EXPECT_EQ(d.switchToScreen, c.switchToScreen) << c.attributes;
    EXPECT_EQ(d.sensitiveAlpha, c.sensitiveAlpha) << c.attributes;
    EXPECT_EQ(d.x, c.x) << c.attributes;
    EXPECT_EQ(d.y, c.y) << c.attributes;
  }
  // The keys mix cases (CanSelect, effscale, typeDraw), and each is spelled exactly as the loader
  // reads it.
  const PictSmallDesc_t d = Desc("CanSelect='0' HitByRect='2' PortalPict='1' effscale='1.5' startAlpha='0.5' "
                                 "typeDraw='2' DependOn='door' NeedCaptureClick='1' animation='1'");
  EXPECT_FALSE(d.canSelect);
  EXPECT_TRUE(d.hitByRect);
  EXPECT_TRUE(d.portalPict);
  EXPECT_FLOAT_EQ(d.effectScale, 1.5f);
  EXPECT_FLOAT_EQ(d.startAlpha, 0.5f);
  EXPECT_EQ(d.typeDraw, 2);
  EXPECT_EQ(d.dependOn, "door");
  EXPECT_TRUE(d.needCaptureClick);
  EXPECT_TRUE(d.animated);
}

// A position beyond the data range is bounded, and the line names the file
// of the picture's element.
TEST(PictSmallDesc, AHostilePositionIsBoundedWithItsFileNamed) {
  LogCapture log;
  // The document is given a file name so the log line can name where the bad value came from.
  TiXmlDocument document("menu/pictures.xml");
  document.Parse("<Item name='a' pos='2147483647,-2147483648'/>");
  ASSERT_NE(document.RootElement(), nullptr);
  PictSmallDesc_t desc;
  desc.Load(*document.RootElement());
  // Both coordinates are bounded to plus or minus 1000000.
  EXPECT_EQ(desc.x, 1000000);
  EXPECT_EQ(desc.y, -1000000);
  EXPECT_TRUE(log.Contains("Data: menu/pictures.xml: pos = 2147483647 is out of range")) << log.Text();
}

class PictSmallTest : public ScenePictTest {
 protected:
  // A picture at (x, y) whose screen rectangle is its scene rectangle.
  std::unique_ptr<PictSmall_t> Make(const char* attributes, int32_t x = 0, int32_t y = 0) {
    auto pict = std::make_unique<PictSmall_t>(Desc(attributes), false);
    pict->Load(pict->name, x, y, false);
    // The screen rectangle is copied from the scene rectangle so that hit tests in screen
    // coordinates land on the placed picture.
    pict->screenRect = pict->sceneRect;
    return pict;
  }
};

TEST_F(PictSmallTest, PixelTestsHonourTheThresholdAndTheRectangleFlag) {
  // Left half: alpha 40; right half clear.
  Add("half", 10, 10, [](int x, int) { return uint8_t(x < 5 ? 40 : 0); });
  struct Case {
    const char* attributes;
    int32_t x;
    bool pointHits, hitTest;
  } cases[] = {
      {"name='half'", 2, true, true},
      {"name='half'", 7, false, false},
      {"name='half' HitByRect='1'", 7, true, false},  // the set's test takes the rectangle; HitTest never
      {"name='half' SensitiveAlpha='40'", 2, false, false},  // equal to the threshold: a miss
      {"name='half' SensitiveAlpha='39'", 2, true, true},
      {"name='half' SensitiveAlpha='296'", 2, false, false},  // 296 & 255 = 40
      {"name='half'", 12, false, false},  // outside the rectangle
  };
  PictMixDesc_t none;
  // A set with an empty description, used here only for its PointHitsPict test.
  PictMix_t set(&none, 0, 0, 1.0f, 0, nullptr);
  for (const Case& c : cases) {
    auto pict = Make(c.attributes, 100, 50);
    // A y of 55 is five rows into the picture placed at (100, 50). A pixel hits only when its
    // alpha is above SensitiveAlpha, so 40 against 40 misses.
    EXPECT_EQ(set.PointHitsPict(100 + c.x, 55, *pict), c.pointHits) << c.attributes << " x " << c.x;
    EXPECT_EQ(pict->HitTest(100 + c.x, 55), c.hitTest) << c.attributes << " x " << c.x;
  }
  // An inactive picture answers no click in the set.
  auto pict = Make("name='half' HitByRect='1'", 100, 50);
  pict->active = false;
  // Even with HitByRect, a picture whose active flag is off misses.
  EXPECT_FALSE(set.PointHitsPict(102, 55, *pict));
}

TEST_F(PictSmallTest, AMissingImageIsLoggedAndNeverHits) {
  auto pict = std::make_unique<PictSmall_t>(Desc("name='nothing' x='3' y='4'"), false);
  EXPECT_FALSE(pict->Load("ignored", 3, 4, false));
  EXPECT_TRUE(log.Contains("Invalid texture name nothing"));
  // A failed load leaves the scene rectangle empty.
  EXPECT_EQ(pict->sceneRect, TPixelRect());
  pict->screenRect = TPixelRect(0, 0, 100, 100);
  // Even inside a screen rectangle set afterwards, a picture without an image never hits.
  EXPECT_FALSE(pict->HitTest(5, 5));
  EXPECT_TRUE(DrawNames([&] { pict->Draw(0, 0); }).empty());
}

TEST_F(PictSmallTest, TheDrawingCoversTheHitRectangleWhateverTheAnchor) {
  Add("box", 40, 20);
  for (int typeDraw : {0, 1, 2}) {
    for (float scale : {1.0f, 0.5f, 2.0f}) {
      const std::string attributes = "name='box' typeDraw='" + std::to_string(typeDraw) + "'";
      auto pict = Make(attributes.c_str(), 100, 50);
      pict->scaleX = pict->scaleY = scale;
      ASSERT_EQ(DrawNames([&] { pict->Draw(3, 4); }).size(), 1u);
      const PictDraw& d = draws[0];
      // Where the picture's own top-left corner lands.
      const TVec2 corner = TVec2(-d.origin.x, -d.origin.y) * d.transform;
      EXPECT_FLOAT_EQ(corner.x, 103) << typeDraw << " " << scale;
      EXPECT_FLOAT_EQ(corner.y, 54) << typeDraw << " " << scale;
      const TVec2 far = TVec2(40 - d.origin.x, 20 - d.origin.y) * d.transform;
      // The far corner is 40 x 20 times the scale from that corner, so the drawing always covers
      // the hit rectangle.
      EXPECT_FLOAT_EQ(far.x, 103 + 40 * scale);
      EXPECT_FLOAT_EQ(far.y, 54 + 20 * scale);
    }
  }
  auto hidden = Make("name='box' vis='0'");
  EXPECT_TRUE(DrawNames([&] { hidden->Draw(0, 0); }).empty());
}

struct KeepListener : TEffHolder_t {
  // Setting k true lets the picture delete the finished effect; false keeps it drawing, as
  // finishedKept shows.
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& k) override {
    seen.push_back(effectName);
    last = pict;
    k = keep;
  }
  bool keep = true;
  std::vector<std::string> seen;
  PictSmall_t* last = nullptr;
};

TEST_F(PictSmallTest, AnEffectDrawsThePictureAndReportsItsEnd) {
  Add("box", 40, 20);
  // Registers two named effects: Fade lasting 0.5 s, and Other.
  SetEffects("<Fade time='0.5'/><Other/>");
  auto pict = Make("name='box' vis='0'", 10, 10);
  KeepListener listener;
  // An unknown name is refused, and the hidden picture stays hidden.
  EXPECT_FALSE(pict->SetEffect("Missing", &listener, nullptr));
  EXPECT_FALSE(pict->visible);
  ASSERT_TRUE(pict->SetEffect("Fade", &listener, nullptr));
  EXPECT_TRUE(pict->visible);  // shown, faded in by the effect
  EXPECT_EQ(pict->GetEffect()->alpha, 0);
  EXPECT_FALSE(pict->SetEffect("Other", &listener, nullptr));  // one at a time
  pict->UpdateEffect(0.3f);
  EXPECT_TRUE(listener.seen.empty());
  // 0.3 + 0.3 passes Fade's 0.5, so the end is reported on the second update only.
  pict->UpdateEffect(0.3f);
  EXPECT_EQ(listener.seen, std::vector<std::string>{"Fade"});
  EXPECT_EQ(listener.last, pict.get());
  EXPECT_EQ(pict->GetEffect(), nullptr);  // kept: deleted
  // Once the effect is deleted another may start, even with no listener.
  EXPECT_TRUE(pict->SetEffect("Other", nullptr, nullptr));
}

TEST_F(PictSmallTest, AListenerMayKeepTheFinishedEffectDrawing) {
  Add("box", 40, 20);
  SetEffects("<Fade time='0.1'/>");
  auto pict = Make("name='box'", 10, 10);
  KeepListener listener;
  listener.keep = false;
  ASSERT_TRUE(pict->SetEffect("Fade", &listener, nullptr));
  for (int i = 0; i < 5; ++i) pict->UpdateEffect(0.1f);
  // Five updates pass the 0.1 s end, but the listener is called once.
  EXPECT_EQ(listener.seen.size(), 1u);  // told once
  ASSERT_NE(pict->GetEffect(), nullptr);
  EXPECT_TRUE(pict->GetEffect()->finishedKept);
  // A kept finished effect still counts as the running one, so a new effect is refused.
  EXPECT_FALSE(pict->SetEffect("Fade", &listener, nullptr));
  // Drawn through the effect only: centred on its rectangle.
  ASSERT_EQ(DrawNames([&] { pict->Draw(100, 100); }).size(), 1u);
  // The offset given to Draw does not move it here; (30, 20) is the centre of the picture's
  // rectangle from (10, 10) to (50, 30).
  EXPECT_FLOAT_EQ(draws[0].x, 30);
  EXPECT_FLOAT_EQ(draws[0].y, 20);
}

TEST_F(PictSmallTest, AnEffectNamedInTheXmlStartsFromThePlacedPicture) {
  Add("box", 40, 20);
  SetEffects("<Fade time='0.1'/>");
  TiXmlDocument doc;
  doc.Parse("<Pict name='box' x='10' y='10' effect='Fade'/>");
  std::unique_ptr<PictSmall_t> pict(PictSmall_t::CreateFromXml(*doc.RootElement(), true));
  ASSERT_NE(pict->GetEffect(), nullptr);
  ASSERT_EQ(DrawNames([&] { pict->Draw(0, 0); }).size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].x, 30);  // centred on (10, 10, 50, 30), not on the origin
  EXPECT_FLOAT_EQ(draws[0].y, 20);
  // Without loading, the effect waits for the image and then starts where the picture is.
  std::unique_ptr<PictSmall_t> later(PictSmall_t::CreateFromXml(*doc.RootElement(), false));
  // With no image loaded, the named effect is not created yet.
  EXPECT_EQ(later->GetEffect(), nullptr);
  ASSERT_TRUE(later->Load(later->name, 10, 10, false));
  ASSERT_NE(later->GetEffect(), nullptr);
  ASSERT_EQ(DrawNames([&] { later->Draw(0, 0); }).size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].x, 30);
  EXPECT_FLOAT_EQ(draws[0].y, 20);
}

TEST_F(PictSmallTest, AChainPlaysItsEffectsOneAfterTheOther) {
  Add("box", 40, 20);
  SetEffects("<A time='0.1'/><B time='0.1'/>");
  auto pict = Make("name='box'", 10, 10);
  KeepListener listener;
  // A chain is refused without a holder to report its end to.
  EXPECT_FALSE(pict->SetEffectChain({{"A", TVec2(1, 2)}}, nullptr));  // no holder
  ASSERT_TRUE(pict->SetEffectChain({{"A", TVec2(1, 2)}, {"B", TVec2(5, 6)}}, &listener));
  EXPECT_STREQ(pict->GetEffect()->name.CStr(), "A");
  EXPECT_FLOAT_EQ(pict->GetEffect()->moveTarget.x, 1);
  // 0.2 passes A's 0.1, so B takes over with its own target, and the listener hears nothing for A.
  pict->UpdateEffect(0.2f);
  ASSERT_NE(pict->GetEffect(), nullptr);
  EXPECT_STREQ(pict->GetEffect()->name.CStr(), "B");
  EXPECT_FLOAT_EQ(pict->GetEffect()->moveTarget.y, 6);
  EXPECT_TRUE(listener.seen.empty());
  pict->UpdateEffect(0.2f);
  // Only the end of the last effect in the chain is reported.
  EXPECT_EQ(listener.seen, std::vector<std::string>{"B"});
  EXPECT_EQ(pict->GetEffect(), nullptr);
}

TEST_F(PictSmallTest, FactoriesPlaceThePicture) {
  Add("box", 40, 20);
  SetEffects("<Glow/>");
  std::unique_ptr<PictSmall_t> at(PictSmall_t::CreateAt("box", 10.9f, -3.2f));
  // The coordinates are cut towards zero, 10.9 to 10 and -3.2 to -3, and the rectangle takes the
  // image's 40 x 20.
  EXPECT_EQ(at->screenRect, TPixelRect(10, -3, 50, 17));
  std::unique_ptr<PictSmall_t> missing(PictSmall_t::CreateAt("none", 5, 6));
  // With no image, the rectangle is 1 x 1 at the given place.
  EXPECT_EQ(missing->screenRect, TPixelRect(5, 6, 6, 7));

  TiXmlDocument document;
  document.Parse("<P name='box' pos='7,8' angle='90' effect='Glow'/>");
  std::unique_ptr<PictSmall_t> loaded(PictSmall_t::CreateFromXml(*document.RootElement(), true));
  EXPECT_EQ(loaded->screenRect, TPixelRect(7, 8, 47, 28));
  // The angle attribute in degrees becomes radians: 90 gives half of pi.
  EXPECT_NEAR(loaded->angle, 3.14159265f / 2, 1e-6);
  ASSERT_NE(loaded->GetEffect(), nullptr);
  // Without its image yet the effect waits for the load.
  std::unique_ptr<PictSmall_t> later(PictSmall_t::CreateFromXml(*document.RootElement(), false));
  EXPECT_EQ(later->GetEffect(), nullptr);
  EXPECT_EQ(later->pendingEffect, "Glow");
  // Load starts the pending effect and clears its name.
  EXPECT_TRUE(later->Load("", 7, 8, false));
  EXPECT_NE(later->GetEffect(), nullptr);
  EXPECT_TRUE(later->pendingEffect.empty());
}

}  // namespace
