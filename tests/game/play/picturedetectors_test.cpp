// Detectors of portal and quest pictures and the pictures that cover them.
#include <gtest/gtest.h>

#include "game/pictures/pictsmall.h"
#include "game/play/picturedetectors.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// The fixture builds pictures from two test images: "box", which the tests treat as opaque
// throughout, and "corner", whose top-left 20x20 quarter is clear.
class DetectorTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("box", 40, 40);
    // Clear top-left quarter.
    Add("corner", 40, 40, [](int x, int y) { return uint8_t(x < 20 && y < 20 ? 0 : 255); });
  }
  // The picture is owned by the fixture and appended to list, and that order is what Init sees.
  // Later entries act as pictures drawn above earlier ones.
  PictSmall_t* Pict(const char* image, int32_t x, int32_t y) {
    PictSmallDesc_t d;
    d.name = image;
    owned.push_back(std::make_unique<PictSmall_t>(d, false));
    PictSmall_t* p = owned.back().get();
    p->Load(d.name, x, y, false);
    // Look-ups map the point through screenRect, so copying sceneRect makes screen and scene
    // coordinates equal unless a test sets another rect.
    p->screenRect = p->sceneRect;
    list.push_back(p);
    return p;
  }

  std::vector<std::unique_ptr<PictSmall_t>> owned;
  std::vector<PictSmall_t*> list;
};

// On its own the "corner" target answers only at its opaque pixels, and only for its own screen
// number.
TEST_F(DetectorTest, TheTargetsOwnPixelsDecideWhereNothingCoversIt) {
  PictSmall_t* target = Pict("corner", 0, 0);
  target->portalPict = true;
  PortalDetector_t detector;
  detector.Init(target, list);
  EXPECT_EQ(detector.PictAt(5, 5, 1), nullptr);  // clear pixel
  EXPECT_EQ(detector.PictAt(30, 30, 1), target);
  EXPECT_EQ(detector.PictAt(30, 30, 2), nullptr);  // another screen
  EXPECT_EQ(detector.PictAt(45, 30, 1), nullptr);  // outside
}

TEST_F(DetectorTest, PicturesAboveTheTargetTakeTheClickAtTheirOpaquePixels) {
  PictSmall_t* target = Pict("box", 0, 0);
  target->portalPict = true;
  PictSmall_t* cover = Pict("corner", 10, 10);        // overlaps, selectable, visible
  PictSmall_t* hiddenPortal = Pict("box", 0, 0);      // same kind, invisible: not covering
  hiddenPortal->portalPict = true;
  hiddenPortal->visible = false;
  PictSmall_t* hiddenOther = Pict("box", 0, 0);       // other kind, invisible: recorded
  hiddenOther->visible = false;
  PictSmall_t* fixed = Pict("box", 0, 0);             // not selectable
  fixed->canSelect = false;
  PictSmall_t* edge = Pict("box", 40, 0);             // touching edges count
  PictSmall_t* apart = Pict("box", 41, 0);
  PictSmall_t* elsewhere = Pict("box", 0, 0);
  elsewhere->screen = 2;
  PortalDetector_t detector;
  detector.Init(target, list);
  // The covering list comes back in reverse list order. It leaves out the invisible picture of the
  // target's own kind, the unselectable one, the one a pixel apart and the one on screen 2. It
  // keeps the one that merely touches at x=40 and the invisible one of another kind.
  EXPECT_EQ(detector.GetCovering(), (std::vector<PictSmall_t*>{edge, hiddenOther, cover}));
  (void)apart;
  struct Case {
    int32_t x, y;
    PictSmall_t* expected;
  } cases[] = {{35, 35, cover}, {20, 35, cover}, {15, 15, target}, {5, 5, target}};
  for (const Case& c : cases) EXPECT_EQ(detector.PictAt(c.x, c.y, 1), c.expected) << c.x << "," << c.y;
  // Visibility is tested at every look-up.
  cover->visible = false;
  // With the cover hidden and hiddenOther still invisible, only the target is left at this point.
  EXPECT_EQ(detector.PictAt(35, 35, 1), target);
  hiddenOther->visible = true;
  EXPECT_EQ(detector.PictAt(35, 35, 1), hiddenOther);
}

TEST_F(DetectorTest, QuestPicturesAreDetectedOnlyWhileVisible) {
  PictSmall_t* target = Pict("box", 10, 10);
  target->questPict = true;
  QuestDetector_t detector;
  detector.Init(target, list);
  EXPECT_EQ(detector.PictAt(20, 20, 1), target);
  target->visible = false;
  EXPECT_EQ(detector.PictAt(20, 20, 1), nullptr);
  // Release also clears the quest flag on the target picture.
  detector.Release();
  EXPECT_FALSE(target->questPict);
}

TEST_F(DetectorTest, ATargetOutsideTheListIsNeverFound) {
  PictSmall_t* target = Pict("box", 0, 0);
  list.clear();
  Pict("box", 0, 0);
  PortalDetector_t detector;
  // The target is not in the list, so Init keeps no target. A detector that was never given one
  // answers null too.
  detector.Init(target, list);
  EXPECT_EQ(detector.GetTarget(), nullptr);
  EXPECT_TRUE(detector.GetCovering().empty());
  EXPECT_EQ(detector.PictAt(5, 5, 1), nullptr);
  PortalDetector_t none;
  EXPECT_EQ(none.PictAt(5, 5, 1), nullptr);
}

TEST_F(DetectorTest, AScaledTargetMapsThePointIntoItsMask) {
  PictSmall_t* target = Pict("corner", 0, 0);
  target->screenRect = TPixelRect(100, 100, 120, 120);  // drawn at half size
  PortalDetector_t detector;
  detector.Init(target, list);
  // A 40-pixel image drawn in 20 screen pixels maps each offset times two. (105,105) becomes pixel
  // (10,10), which is clear, and (115,115) becomes (30,30), which is opaque.
  EXPECT_EQ(detector.PictAt(105, 105, 1), nullptr);
  EXPECT_EQ(detector.PictAt(115, 115, 1), target);
  EXPECT_EQ(detector.PictAt(119, 100, 1), target);  // image pixel (38, 0)
  EXPECT_EQ(detector.PictAt(109, 100, 1), nullptr);  // image pixel (18, 0)
}

TEST_F(DetectorTest, OnAScaledSetAnOpaqueCoveringPictureTakesThePoint) {
  PictSmall_t* portal = Pict("box", 0, 0);
  PictSmall_t* cover = Pict("corner", 0, 0);
  for (PictSmall_t* p : {portal, cover}) {
    p->screenRect = TPixelRect(100, 100, 120, 120);  // both drawn at half size
    p->scaleX = p->scaleY = 0.5f;
  }
  PortalDetector_t detector;
  detector.Init(portal, list);
  // The cover comes after the portal in the list, so its opaque pixels win. Where its pixels are
  // clear, the opaque portal box below takes the point.
  EXPECT_EQ(detector.PictAt(118, 102, 1), cover);   // the cover's pixel (36, 4): opaque
  EXPECT_EQ(detector.PictAt(105, 105, 1), portal);  // its pixel (10, 10): clear
}

}  // namespace
