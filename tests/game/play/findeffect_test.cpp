// Where a found picture flies, falls or goes, and which sound its find plays.
#include <gtest/gtest.h>

#include "game/play/findeffect.h"

namespace {

// One row of the plan table: the effect name and flags fed in, then the expected effect name,
// target and side flags. The slot, picture and button position are the same for every row.
struct PlanCase {
  const char* what;
  std::string effFindName;
  bool hasButton, buttonFound, mainScreen;
  std::string wantName;
  float wantX, wantY;
  bool wantSparkle, wantMenuLock, wantFly;
};

// The slot centre is (650, 510) and the picture is 41 x 20, so the default target is (630, 500),
// with half of 41 counted as 20. A fall keeps the picture's x of 100; in a close-up it lands at
// the picture's top, 200, plus 130. A found button is aimed at its position as given, with no
// half-size offset.
TEST(FindEffectPlan, TargetsAndSideEffects) {
  // The picture is 41 x 20 at (100, 200); the slot is 600..700 x 500..520.
  const PlanCase cases[] = {
      {"default flies to the slot centre minus half the size", "", false, false, true, "EffFind", 650 - 20, 510 - 10,
       true, false, false},
      {"an explicit EffFind gets no sparkle", "EffFind", false, false, true, "EffFind", 630, 500, false, false, false},
      {"fall on the main screen drops to 800", "EffFindFall", false, false, true, "EffFindFall", 100, 800, false,
       false, false},
      {"fall in a close-up drops 130 below the top", "EffFindFall", false, false, false, "EffFindFall", 100, 330,
       false, false, false},
      {"a turning effect locks the menu", "EffFind3D", false, false, true, "EffFind3D", 630, 500, false, true, false},
      {"a button target replaces the slot", "", true, true, true, "EffFind", 125.5f, 40, true, false, true},
      {"a missing button keeps the slot but still waits", "", true, false, true, "EffFind", 630, 500, true, false,
       true},
  };
  for (const PlanCase& c : cases) {
    FindEffectInput_t in;
    in.slot = TPixelRect(600, 500, 700, 520);
    in.pict = TPixelRect(100, 200, 141, 220);
    in.effFindName = c.effFindName;
    in.hasButton = c.hasButton;
    in.buttonFound = c.buttonFound;
    // Set in every row, but the expected targets use it only when a button is wanted and found.
    in.buttonPos = TVec2(125.5f, 40);
    in.mainScreen = c.mainScreen;
    const FindEffectPlan_t plan = PlanFindEffect(in);
    EXPECT_EQ(plan.effectName, c.wantName) << c.what;
    EXPECT_FLOAT_EQ(plan.target.x, c.wantX) << c.what;
    EXPECT_FLOAT_EQ(plan.target.y, c.wantY) << c.what;
    EXPECT_EQ(plan.sparkle, c.wantSparkle) << c.what;
    EXPECT_EQ(plan.disableMenu, c.wantMenuLock) << c.what;
    EXPECT_EQ(plan.flyToButton, c.wantFly) << c.what;
  }
}

// With no slot set, the 20 x 40 picture aims at the origin minus half its size, (-10, -20).
TEST(FindEffectPlan, ItemWithoutCellAimsAtTheOrigin) {
  FindEffectInput_t in;
  in.pict = TPixelRect(10, 10, 30, 50);
  const FindEffectPlan_t plan = PlanFindEffect(in);
  EXPECT_FLOAT_EQ(plan.target.x, -10);
  EXPECT_FLOAT_EQ(plan.target.y, -20);
}

// An item's own sound plays even for a part or a non-primary find. Otherwise the default sound
// needs a primary, whole find with no tool or the FlashLight tool; the Key tool silences it.
TEST(FindEffectPlan, FindSound) {
  struct Case {
    std::string itemSound, forTool;
    bool partOnly, primary;
    std::string want;
  } cases[] = {
      {"", "", false, true, "item_finding"},
      {"chime", "Key", true, false, "chime"},
      {"", "FlashLight", false, true, "item_finding"},
      {"", "Key", false, true, ""},
      {"", "", true, true, ""},
      {"", "", false, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindSoundName(c.itemSound, c.forTool, c.partOnly, c.primary), c.want)
        << c.itemSound << "/" << c.forTool << "/" << c.partOnly << c.primary;
}

}  // namespace
