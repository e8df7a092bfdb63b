/*
 * Checks how a window turns a style map into a rectangle, name and flags, and how it finds
 * children, decides it is shown, formats its id, runs animations and draws its tree. Every test
 * uses the WindowTest fixture: AddProbe hangs a logging probe window under a parent with a given
 * rectangle, Send feeds one platform event through the manager, and time is advanced by hand.
 * Layout codes are checked with worked rectangles against an 800 x 600 parent. Out-of-range values
 * are checked by comparing each damaged window with one given the bound itself.
 */
#include "core/windows/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/files/logcapture.h"
#include "tests/core/windows/windowtesting.h"

namespace {

using ::testing::ElementsAre;

// One layout row: a label for the trace, the style handed to Init, and the rectangle Init must
// produce.
struct LayoutCase {
  const char* what;
  MapStyle style;
  TPixelRect expected;  // in the parent's coordinates
};

// A parent 800 x 600 on the screen.
TEST_F(WindowTest, StyleLayoutCodesResolveAgainstTheParent) {
  // Worked rows for the 800 x 600 parent: centred 200 wide gives (800 - 200) / 2 = 300; an x of
  // 160000 - 110 puts the left edge 110 from the far side, 690; align 2 makes x the right edge
  // instead, 800 - 10 = 790; a negative x without align counts from the far edge (800 - 10 = 790
  // left), but with align 2 it is a plain right edge at -10; align 5 centres on 400,300; align 8
  // makes y the bottom edge; a negative width grows leftwards from 300.
  const LayoutCase cases[] = {
      {"plain pixels", {{"x", 20.0}, {"y", 30.0}, {"w", 100.0}, {"h", 50.0}}, {20, 30, 120, 80}},
      {"centred", {{"x", 80000.0}, {"y", 80000.0}, {"w", 200.0}, {"h", 100.0}}, {300, 250, 500, 350}},
      {"centred with an offset", {{"x", 80010.0}, {"y", 0.0}, {"w", 200.0}, {"h", 10.0}}, {310, 0, 510, 10}},
      {"far edge by right edge",
       {{"x", 160000.0 - 10}, {"y", 0.0}, {"w", 100.0}, {"h", 10.0}, {"align", 2.0}},
       {690, 0, 790, 10}},
      {"far edge code", {{"x", 160000.0 - 110}, {"y", 0.0}, {"w", 100.0}, {"h", 10.0}}, {690, 0, 790, 10}},
      {"stretch", {{"x", 20.0}, {"y", 0.0}, {"w", 160000.0 - 20}, {"h", 10.0}}, {20, 0, 780, 10}},
      {"negative without align", {{"x", -10.0}, {"y", 0.0}, {"w", 100.0}, {"h", 10.0}}, {790, 0, 890, 10}},
      {"negative with align", {{"x", -10.0}, {"y", 0.0}, {"w", 100.0}, {"h", 10.0}, {"align", 2.0}},
       {-110, 0, -10, 10}},
      {"centre bit", {{"x", 400.0}, {"y", 300.0}, {"w", 100.0}, {"h", 50.0}, {"align", 5.0}}, {350, 275, 450, 325}},
      {"bottom edge bit", {{"x", 0.0}, {"y", 600.0}, {"w", 100.0}, {"h", 50.0}, {"align", 8.0}}, {0, 550, 100, 600}},
      {"negative size extends back", {{"x", 300.0}, {"y", 0.0}, {"w", -100.0}, {"h", 10.0}}, {200, 0, 300, 10}},
  };
  ProbeWindow* parent = AddProbe(screen, "parent", {0, 0, 800, 600});
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh probe with an all-zero rectangle, so Init fills in all four sides.
    ProbeWindow* w = AddProbe(parent, "w", {0, 0, 0, 0});
    w->Init(c.style);
    EXPECT_EQ(w->GetRect(), c.expected) << w->GetRect().left << "," << w->GetRect().top << ","
                                        << w->GetRect().right << "," << w->GetRect().bottom;
  }
}

// A value past every code (a damaged script's numbers: the ends of 32 bits,
// or more than any int holds) lies where the farthest code lies, with a
// log line; with every align bit too. Nothing overflows on the way (the
// sanitizer build ends at a signed overflow).
TEST_F(WindowTest, StyleLayoutValuesOutOfRangeAreBoundedAndLogged) {
  // The keys take the 32-bit int limits or 1e300, and each is bounded at plus or minus 200000.
  // Each is tried with align -1 and align 15.
  LogCapture captured;
  ProbeWindow* parent = AddProbe(screen, "parent", {0, 0, 800, 600});
  const struct {
    const char* key;
    double value;
    double bound;
  } cases[] = {{"x", 2147483647.0, 200000}, {"y", -2147483648.0, -200000}, {"w", 2147483647.0, 200000},
               {"h", -2147483648.0, -200000}, {"x", 1e300, 200000},          {"w", -1e300, -200000}};
  for (const auto& c : cases) {
    for (const double align : {-1.0, 15.0}) {
      SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value) + ", align " + std::to_string(align));
      // Only the key under test differs between the two styles; the other values and align stay
      // the same, so any rectangle difference comes from that one value.
      MapStyle hostile{{"x", 20.0}, {"y", 30.0}, {"w", 100.0}, {"h", 50.0}, {"align", align}};
      MapStyle bounded = hostile;
      hostile.values[c.key] = c.value;
      bounded.values[c.key] = c.bound;
      ProbeWindow* damaged = AddProbe(parent, "damaged", {0, 0, 0, 0});
      // Distinct names let the log check tell which window logged: only 'damaged' may appear,
      // never 'farthest'.
      damaged->SetName("damaged");
      damaged->Init(hostile);
      ProbeWindow* farthest = AddProbe(parent, "farthest", {0, 0, 0, 0});
      farthest->SetName("farthest");
      farthest->Init(bounded);
      EXPECT_EQ(damaged->GetRect(), farthest->GetRect());
      EXPECT_TRUE(captured.Contains("window 'damaged': its " + std::string(c.key))) << captured.Text();
    }
  }
  EXPECT_FALSE(captured.Contains("'farthest'")) << captured.Text();
}

// A style with no "name" entry leaves the existing name; one with "name" replaces it.
TEST_F(WindowTest, ADescriptionWithoutANameKeepsTheWindowsName) {
  ProbeWindow* w = AddProbe(screen, "w", {0, 0, 10, 10});
  w->SetName("YesNo");
  w->Init(MapStyle{{"x", 1.0}});
  EXPECT_STREQ(w->GetName().CStr(), "YesNo");
  w->Init(MapStyle{{"name", std::string("b_yes")}});
  EXPECT_STREQ(w->GetName().CStr(), "b_yes");
}

// With a zero-sized parent, Init leaves the rectangle untouched. Once the parent is 400 x 300,
// PostInit centres the 100-wide window at (400 - 100) / 2 = 150. After SetPosition(5, 6), position
// and size are all non-zero, so the second PostInit changes nothing: 5 + 100 = 105 and 6 + 10 = 16
// come from the old size.
TEST_F(WindowTest, LayoutFillsOnlyWhatIsStillZeroAndWaitsForAParentSize) {
  ProbeWindow* parent = AddProbe(screen, "parent", {0, 0, 0, 0});
  ProbeWindow* w = AddProbe(parent, "w", {0, 0, 0, 0});
  MapStyle centred{{"x", 80000.0}, {"y", 10.0}, {"w", 100.0}, {"h", 10.0}};
  w->Init(centred);  // the parent has no size yet: nothing changes
  EXPECT_EQ(w->GetRect(), TPixelRect(0, 0, 0, 0));
  parent->SetSize(400, 300);
  w->PostInit(centred);
  EXPECT_EQ(w->GetRect(), TPixelRect(150, 10, 250, 20));

  w->SetPosition(5, 6);
  w->PostInit(MapStyle{{"x", 100.0}, {"y", 100.0}, {"w", 7.0}, {"h", 8.0}});
  EXPECT_EQ(w->GetRect(), TPixelRect(5, 6, 105, 16));
}

// Child a reaches x 120 and b reaches y 90, so the 50 x 50 parent grows to 120 x 90. Children are
// in the parent's coordinates.
TEST_F(WindowTest, FitToChildrenGrowsToTheFarthestChildEdge) {
  ProbeWindow* parent = AddProbe(screen, "parent", {0, 0, 50, 50});
  AddProbe(parent, "a", {10, 10, 120, 20});
  AddProbe(parent, "b", {0, 40, 10, 90});
  parent->PostInit(MapStyle{{"fit", true}});
  EXPECT_EQ(parent->GetWidth(), 120);
  EXPECT_EQ(parent->GetHeight(), 90);
}

// 0x12345678 with its low byte masked is 0x12345600. The low byte keeps the modal's own two flags,
// bits 16 to 31 come back zero, and 0x5600 survives in bits 8 to 15.
TEST_F(WindowTest, SetFlagsKeepsTheLowBitsAndClearsTheHighOnes) {
  TModalWindow* modal = PushModal("m", 100, 100);
  modal->SetFlags(0x12345678u & ~0xFFu);
  EXPECT_EQ(modal->GetFlags() & 0xFFu, kWindowModalBoundary | kWindowFocusOnClick);
  EXPECT_EQ(modal->GetFlags() & 0xFFFF0000u, 0u);
  EXPECT_EQ(modal->GetFlags() & 0xFF00u, 0x5600u);
}

// Depth 0 matches only the window itself, depth 1 only its direct children, and -1 searches every
// level.
TEST_F(WindowTest, FindChildHonoursDepth) {
  ProbeWindow* a = AddProbe(screen, "a", {0, 0, 1, 1});
  ProbeWindow* b = AddProbe(a, "b", {0, 0, 1, 1});
  ProbeWindow* c = AddProbe(b, "c", {0, 0, 1, 1});
  EXPECT_EQ(a->FindChild("a", 0), a);
  EXPECT_EQ(a->FindChild("b", 0), nullptr);
  EXPECT_EQ(a->FindChild("b", 1), b);
  EXPECT_EQ(a->FindChild("c", 1), nullptr);
  EXPECT_EQ(a->FindChild("c", -1), c);
}

// Hiding a makes its child b not shown; a probe with no parent is not shown at all.
TEST_F(WindowTest, IsShownNeedsAVisibleChainUpToAModalBoundary) {
  ProbeWindow* a = AddProbe(screen, "a", {0, 0, 1, 1});
  ProbeWindow* b = AddProbe(a, "b", {0, 0, 1, 1});
  EXPECT_TRUE(b->IsShown());
  a->SetFlags(a->GetFlags() & ~kWindowVisible);
  EXPECT_FALSE(b->IsShown());
  ProbeWindow loose("loose", nullptr);
  EXPECT_FALSE(loose.IsShown());
}

// "%8x" pads a short id with spaces, so the text is eight characters for any id that fits in 32
// bits. The same text is accepted as the window's name.
TEST_F(WindowTest, IdTextIsEightCharactersOfHex) {
  ProbeWindow w("w", nullptr);
  TSharedString id = w.GetIdString();
  EXPECT_EQ(id.Length(), 8);
  EXPECT_EQ(id, TSharedString::Printf("%8x", static_cast<unsigned>(w.GetId())));
  EXPECT_TRUE(w.IsNamed(id));
}

// The first 100 ms on the modal's clock gives exactly one update. After the window is detached and
// deleted on the activation event, the next idle finds the task's window gone and drops the task
// from the modal's list.
TEST_F(WindowTest, AnimationRunsOnItsModalClockAndEndsWithItsWindow) {
  TModalWindow* modal = PushModal("m", 100, 100);
  ProbeWindow* w = AddProbe(modal, "w", {0, 0, 1, 1});
  w->Animate(100, true, true, false);
  log.clear();
  time.Advance(100);
  Send(kEventIdle);
  EXPECT_EQ(std::count(log.begin(), log.end(), "w:update"), 1);
  modal->RemoveChild(w);
  manager.ScheduleDelete(w);
  Send(kEventActivation);
  time.Advance(100);
  Send(kEventIdle);  // the task has no window any more and ends
  EXPECT_EQ(modal->GetTaskList().Count(), 0u);
}

// a covers 10..110 on the screen, so a child at 200..210 in a's coordinates lies outside it and is
// not drawn. time.Advance and Invalidate let the frame actually run.
TEST_F(WindowTest, DrawTreeClipsToTheWindowAndSkipsModalChildren) {
  ProbeWindow* a = AddProbe(screen, "a", {10, 10, 110, 110});
  AddProbe(a, "first", {0, 0, 10, 10});
  AddProbe(a, "second", {200, 200, 210, 210});  // outside a: clipped away
  time.Advance(1000);
  manager.Invalidate();
  log.clear();
  Send(kEventIdle);
  EXPECT_THAT(log, ElementsAre("a:draw", "first:draw"));
}

}  // namespace
