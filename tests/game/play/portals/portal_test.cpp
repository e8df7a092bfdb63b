// Portals: loading, hover, destination records, locks and blinking.
#include <gtest/gtest.h>

#include "game/data/gameprogress.h"
#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/play/portals/portal.h"
#include "game/play/portals/portallist.h"
#include "game/ui/cursormanager.h"
#include "tests/game/play/tools/tooltesting.h"

namespace {

// Each door and gate has a lit twin loaded hidden (vis='0'). The twin is what hover and blinking
// switch to.
class PortalTest : public ToolPictTest {
 protected:
  void SetUp() override {
    ToolPictTest::SetUp();
    // Location records are cleared on both sides of each test so that records edited through
    // Record do not carry over.
    GetGameProgress().locations.clear();
    set = std::make_unique<PictMix_t>(&none, 0, 0, 1.0f, 0, nullptr);
    door = Own(Pict("door", "", 100, 100));
    doorLit = Own(Pict("door_lit", "vis='0'", 100, 100));
    gate = Own(Pict("gate", "", 300, 100));
    gateLit = Own(Pict("gate_lit", "vis='0'", 300, 100));
  }
  void TearDown() override {
    // The set is reset first, while the pictures it deletes are still its own.
    set.reset();
    GetGameProgress().locations.clear();
    ToolPictTest::TearDown();
  }
  // The set deletes its pictures: the fixture gives them up.
  PictSmall_t* Own(PictSmall_t* pict) {
    for (auto& p : owned)
      if (p.get() == pict) p.release();
    set->pictures.push_back(pict);
    return pict;
  }
  void Load(const std::string& items, const char* attributes = "") {
    // Extra attributes go on the Portals root, where the list-wide blinking settings are read.
    TiXmlElement element = Element(std::string("<Portals ") + attributes + ">" + items + "</Portals>");
    list.Load(&element, set.get());
  }
  static LocInfo_t& Record(const char* name) { return GetGameProgress().GetLocInfo(TSharedString(name)); }

  PictMixDesc_t none;
  std::unique_ptr<PictMix_t> set;
  PictSmall_t *door, *doorLit, *gate, *gateLit;
  PortalList_t list;
};

TEST_F(PortalTest, ItemsWithoutPictureOrDestinationAreDropped) {
  // One item has an unknown picture, one has no loc and one has no name, so only the gate is kept.
  // The lookup then reports the gate's loc and its needTool and clears freeItems. The door has no
  // portal and gets an empty string.
  Load("<Item name='nothing' loc='a'/><Item name='door'/><Item loc='a'/>"
       "<Item name='gate' loc='lighthouse' needTool='Key' ClosedByLock='chest'/>");
  ASSERT_EQ(list.GetPortals().size(), 1u);
  const Portal_t* portal = list.GetPortals()[0];
  EXPECT_EQ(portal->picture, gate);
  EXPECT_EQ(portal->loc, "lighthouse");
  EXPECT_EQ(portal->emptyCursor, "cursor/cursor_empty");
  std::string needTool;
  bool freeItems = true;
  EXPECT_EQ(list.FindPortalAt(gate, TPixelPoint{305, 105}, needTool, freeItems), "lighthouse");
  EXPECT_EQ(needTool, "Key");
  EXPECT_FALSE(freeItems);
  EXPECT_EQ(list.FindPortalAt(door, TPixelPoint{105, 105}, needTool, freeItems), "");
}

TEST_F(PortalTest, HoverSwapsThePicturesOnlyWithAHoverPicture) {
  Load("<Item name='door' loc='a' TextureOnMouseMove='door_lit' EnterCursorName='cursor/enter'/>"
       "<Item name='gate' loc='b'/>");
  CursorManager_t* cursor = GetCursorManager();
  cursor->SetCursorByName(TSharedString("cursor/cursor"), 1, TSharedString(""));
  // The gate has no hover picture: nothing changes, not even the cursor.
  EXPECT_FALSE(list.OnMouseMove(TPixelPoint{305, 105}, true, gate));
  EXPECT_TRUE(gate->visible);
  EXPECT_STREQ(cursor->GetName().CStr(), "cursor/cursor");

  EXPECT_TRUE(list.OnMouseMove(TPixelPoint{105, 105}, true, door));
  EXPECT_FALSE(door->visible);
  EXPECT_TRUE(doorLit->visible);
  EXPECT_STREQ(cursor->GetName().CStr(), "cursor/enter");
  // The lit picture counts as the same portal, so the move is still handled and nothing is swapped
  // back.
  EXPECT_TRUE(list.OnMouseMove(TPixelPoint{106, 106}, true, doorLit));  // still over it: no second swap
  EXPECT_TRUE(doorLit->visible);
  // Moving off every portal restores the plain picture and hides the lit one.
  EXPECT_FALSE(list.OnMouseMove(TPixelPoint{5, 5}, true, nullptr));
  EXPECT_TRUE(door->visible);
  EXPECT_FALSE(doorLit->visible);
}

TEST_F(PortalTest, OnlyTheFirstBlinkingPortalAdvancesAtItsFrequency) {
  Load("<Item name='door' loc='a' TextureOnMouseMove='door_lit'/>"
       "<Item name='gate' loc='b' TextureOnMouseMove='gate_lit'/>",
       "blinkingFrequency='0.5' blinkingTime='1.25'");
  // Either picture of a portal, plain or lit, picks the portal to blink. The second request waits
  // behind the first.
  list.BlinkPortalOf(door);
  list.BlinkPortalOf(gateLit);
  EXPECT_TRUE(doorLit->visible);
  EXPECT_FLOAT_EQ(doorLit->alpha, 0.0f);
  // With a frequency of 0.5 and 0.25 s steps, alpha climbs 0.5 and 1.0 over 0.5 s, then falls 0.5
  // and 0.0.
  const float doorAlphas[] = {0.5f, 1.0f, 0.5f, 0.0f};  // in over 0.5 s, then out
  for (float expected : doorAlphas) {
    list.Update(0.25f);
    EXPECT_NEAR(doorLit->alpha, expected, 1e-4f);
    EXPECT_FLOAT_EQ(gateLit->alpha, 0.0f);  // waits at its start
  }
  // The fifth step reaches blinkingTime=1.25 s, so the door's lit picture is hidden again and the
  // gate starts on the next step.
  list.Update(0.25f);  // 1.25 s: the door's blink ends
  EXPECT_FALSE(list.GetPortals()[0]->blinking);
  EXPECT_FALSE(doorLit->visible);
  EXPECT_TRUE(door->visible);
  list.Update(0.25f);
  EXPECT_NEAR(gateLit->alpha, 0.5f, 1e-4f);
  // Stopping hides the lit picture and leaves its alpha at 1.
  list.StopBlink(gateLit);
  EXPECT_FALSE(gateLit->visible);
  EXPECT_FLOAT_EQ(gateLit->alpha, 1.0f);
}

TEST_F(PortalTest, ACountdownRecordIsConsumedOneCheckAtATime) {
  Load("<Item name='door' loc='cellar'/>");
  LocInfo_t& cellar = Record("cellar");
  cellar.state = 2;
  cellar.waitingPortals = 2;
  // With state 2 and two waiting portals, a check that does not consume reports 1 and changes
  // nothing. Each consuming check reports 0 and takes one from waitingPortals. When that reaches
  // 0, state drops from 2 to 1.
  EXPECT_EQ(list.CountWaiting(false), 1);  // not consumed
  EXPECT_EQ(list.CountWaiting(true), 0);
  EXPECT_EQ(cellar.waitingPortals, 1);
  EXPECT_EQ(cellar.state, 2);
  EXPECT_EQ(list.CountWaiting(true), 0);
  EXPECT_EQ(cellar.waitingPortals, 0);
  EXPECT_EQ(cellar.state, 1);
  EXPECT_TRUE(list.GetPortals()[0]->done == false);
  // IsLastWaiting returns false here and marks the portal done as it does so.
  EXPECT_FALSE(list.IsLastWaiting());
  EXPECT_TRUE(list.GetPortals()[0]->done);
}

TEST_F(PortalTest, LocksAndDependencies) {
  Load("<Item name='door' loc='a' ClosedByLock='chest' DependOnFinishLoc='attic'/>"
       "<Item name='gate' loc='b' ClosedByLock='nothing'/>");
  ItemList_t items;
  auto* chest = new ListItem_t;
  chest->name = "chest";
  items.items.push_back(chest);
  // The door stays closed while its lock item "chest" is not done.
  EXPECT_TRUE(list.IsClosedByLock(door, &items));
  EXPECT_FALSE(list.IsClosedByLock(gate, &items));  // no such item: not closed
  chest->done = true;
  EXPECT_FALSE(list.IsClosedByLock(door, &items));

  struct Case {
    int32_t state, freeItemsDone;
    bool done;
  } cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}, {2, 0, true}};
  for (const Case& c : cases) {
    Record("attic").state = c.state;
    Record("attic").freeItemsDone = c.freeItemsDone;
    EXPECT_EQ(list.IsDependencyDone(door), c.done) << c.state << "/" << c.freeItemsDone;
  }
  EXPECT_TRUE(list.IsDependencyDone(gate));
}

TEST_F(PortalTest, OpeningPlaysTheEffectAndTheHintsChooseWhatBlinks) {
  Load("<Item name='door' loc='a' TextureOnMouseMove='door_lit' needTool='Key'/>"
       "<Item name='gate' loc='b' TextureOnMouseMove='gate_lit'/>");
  // Without an opening effect the portal opens at once, so nothing is left opening.
  EXPECT_TRUE(list.StartOpening(doorLit));  // no effect: open at once
  EXPECT_FALSE(list.IsAnyOpening());
  EXPECT_FALSE(list.BlinkForTool(""));
  // Only the door needs "Key". An empty tool name makes nothing blink.
  EXPECT_TRUE(list.BlinkForTool("Key"));
  EXPECT_TRUE(list.GetPortals()[0]->blinking);
  list.StopBlink(door);
  EXPECT_TRUE(list.BlinkAny());  // the gate needs no tool and its place has items
  EXPECT_TRUE(list.GetPortals()[1]->blinking);
  for (const char* name : {"a", "b"}) {
    Record(name).state = 1;
    Record(name).accessibleCount = 0;
  }
  list.StopBlink(gate);
  // Once both locations have state 1 and no accessible items, BlinkAny finds nothing worth
  // blinking.
  EXPECT_FALSE(list.BlinkAny());
}

}  // namespace
