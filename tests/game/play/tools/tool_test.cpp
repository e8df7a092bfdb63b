// Tools: the class an id asks for, how each class finds its target, the
// timed use, the two-target settling and the place and hit rectangles.
#include <gtest/gtest.h>

#include <memory>

#include "game/play/tools/flashlighttool.h"
#include "game/play/tools/infotool.h"
#include "game/play/tools/keytool.h"
#include "game/play/tools/placetool.h"
#include "game/play/tools/reachobjecttool.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/wateringcantool.h"
#include "tests/game/play/tools/tooltesting.h"

namespace {

// Builds a tool from a one-element XML snippet, with the extra attributes pasted in verbatim, and
// lets Tool_t::Create choose the class from the id. It then sets the id and limits the tool to
// screen 1, so that UseAt, HitTest and CanUseOn calls on screen 1 have a screen to match. The
// parsed document is local and is destroyed on return, so Create must read everything it needs
// from the element before then.
std::unique_ptr<Tool_t> Make(const std::string& id, const char* extra = "") {
  const std::string xml = "<Tool id='" + id + "' " + extra + "/>";
  TiXmlDocument document;
  document.Parse(xml.c_str());
  std::unique_ptr<Tool_t> tool(Tool_t::Create(id, nullptr, document.RootElement()));
  tool->id = id;
  tool->ParseScreenList("1");
  return tool;
}

// Calls UseAt on screen 1 at one pixel and, when asked, copies out the name UseAt writes, which is
// the picture the tool acted on. The bool is whether the tool was used at all.
bool Use(Tool_t& tool, const std::vector<PictSmall_t*>& picts, int32_t x, int32_t y, std::string* usedOn = nullptr) {
  std::string name;
  const bool used = tool.UseAt(TPixelPoint{x, y}, picts, name, 1);
  if (usedOn) *usedOn = name;
  return used;
}

// The ids must match exactly and with case: "flashLight" (lower f) and "WateringCan2" both fall
// back to a plain Tool_t. "KeyPlace" must still give a KeyTool_t, although "LadderPlace" gives a
// PlaceTool_t.
TEST(ToolClass, TheIdChoosesTheClassInOrder) {
  struct Case {
    const char* id;
    bool (*is)(const Tool_t*);
  } cases[] = {
      {"FlashLight", [](const Tool_t* t) { return dynamic_cast<const FlashLightTool_t*>(t) != nullptr; }},
      {"KeyPlace", [](const Tool_t* t) { return dynamic_cast<const KeyTool_t*>(t) != nullptr; }},
      {"DoorKey", [](const Tool_t* t) { return dynamic_cast<const KeyTool_t*>(t) != nullptr; }},
      {"WateringCan", [](const Tool_t* t) { return dynamic_cast<const WateringCanTool_t*>(t) != nullptr; }},
      {"info", [](const Tool_t* t) { return dynamic_cast<const InfoTool_t*>(t) != nullptr; }},
      {"LadderPlace", [](const Tool_t* t) { return dynamic_cast<const PlaceTool_t*>(t) != nullptr; }},
      {"HookReachObject", [](const Tool_t* t) { return dynamic_cast<const ReachObjectTool_t*>(t) != nullptr; }},
      {"flashLight", [](const Tool_t* t) { return typeid(*t) == typeid(Tool_t); }},
      {"WateringCan2", [](const Tool_t* t) { return typeid(*t) == typeid(Tool_t); }},
  };
  for (const Case& c : cases) {
    auto tool = Make(c.id);
    EXPECT_TRUE(c.is(tool.get())) << c.id;
  }
}

TEST(ToolKeys, PlaceRectCursorPointAndScreens) {
  // placeRect is read as left, top, width, height. So 10,20 with 30 x 40 becomes the rect
  // (10,20)-(40,60), and the text after ';' is dropped.
  auto tool = Make("LadderPlace", "placeRect='10,20,30,40;ignored' CursorPointMiddleBottomImage='true'");
  EXPECT_EQ(tool->placeRect, TPixelRect(10, 20, 40, 60));
  EXPECT_EQ(tool->pointMode, Tool_t::kPointMiddleBottom);
  // With both cursor flags set, the middle point wins over the middle-bottom one.
  auto both = Make("X", "CursorPointMiddleImage='true' CursorPointMiddleBottomImage='true'");
  EXPECT_EQ(both->pointMode, Tool_t::kPointMiddle);
  // Two numbers are not enough for a rect, so the tool ends up with no place rect.
  auto bad = Make("X", "placeRect='10,20'");
  EXPECT_FALSE(bad->HasPlaceRect());

  Tool_t screens(nullptr, nullptr);
  // Empty and non-numeric entries are skipped, which leaves {2, 3}.
  screens.ParseScreenList("2;3;;x");
  EXPECT_EQ(screens.useForScreen, (std::vector<int32_t>{2, 3}));
  EXPECT_TRUE(screens.HasSeveralScreens());
  screens.ConsumeScreen(4);  // not there: nothing changes
  EXPECT_EQ(screens.useForScreen.size(), 2u);
  // Consuming a listed screen removes only that entry; the tool stays present and unused while one
  // screen is left.
  screens.ConsumeScreen(3);
  EXPECT_EQ(screens.useForScreen, (std::vector<int32_t>{2}));
  EXPECT_TRUE(screens.present);
  EXPECT_FALSE(screens.usedUp);
  screens.ConsumeScreen(2);
  EXPECT_FALSE(screens.present);
  // Its work is over: a save keeps it, so a return does not give it back.
  EXPECT_TRUE(screens.usedUp);
}

// Reuses ToolPictTest's owned pictures and its list in drawing order, which is the order the tools
// search.
class ToolUseTest : public ToolPictTest {};

// A tool of the base class ignores a picture that waits for its exact id, and it refuses every
// screen.
TEST_F(ToolUseTest, APlainToolIsNeverUsed) {
  Pict("door", "ForTool='flashLight'", 0, 0);
  auto tool = Make("flashLight");
  EXPECT_FALSE(Use(*tool, picts, 5, 5));
  EXPECT_FALSE(tool->CanUseOn(1, "flashLight"));
}

TEST_F(ToolUseTest, AVisibleSelectablePictureOverTheLockBlocksTheKeyButNotTheInfoTool) {
  // The door covers 0..20 and the box 5..25, and the box is added later, so it lies on top. The
  // point (10,10) falls on both; (2,2) falls on the door alone.
  PictSmall_t* door = Pict("door", "ForTool='DoorKey'", 0, 0);
  PictSmall_t* box = Pict("box", "", 5, 5);
  auto key = Make("DoorKey");
  EXPECT_FALSE(Use(*key, picts, 10, 10));
  EXPECT_TRUE(door->visible);

  // Beside the box the key turns.
  std::string usedOn;
  // A key that turns hides its target, makes it unselectable and clears its forTool, so the same
  // door cannot take a second key. The key is then used up and no longer present.
  EXPECT_TRUE(Use(*key, picts, 2, 2, &usedOn));
  EXPECT_EQ(usedOn, "door");
  EXPECT_FALSE(door->visible);
  EXPECT_FALSE(door->canSelect);
  EXPECT_TRUE(door->forTool.empty());
  EXPECT_TRUE(key->usedUp);
  EXPECT_FALSE(key->present);

  // A box that cannot be selected does not block.
  door->forTool = "DoorKey";
  box->canSelect = false;
  // A fresh key is needed because the first is used up. With the box unselectable, the point
  // (10,10) now reaches the door.
  auto second = Make("DoorKey");
  EXPECT_TRUE(Use(*second, picts, 10, 10));

  // The cover is added after the letter at the same place, yet the info tool still reaches the
  // letter beneath it and uses itself up.
  PictSmall_t* letter = Pict("letter", "ForTool='info'", 40, 0);
  Pict("cover", "", 40, 0);
  auto info = Make("info");
  EXPECT_TRUE(Use(*info, picts, 45, 5, &usedOn));
  EXPECT_EQ(usedOn, "letter");
  EXPECT_TRUE(letter->forTool.empty());
  EXPECT_TRUE(info->usedUp);
}

TEST_F(ToolUseTest, APlaceToolActsOnItsEdgesWhileItsHitTestExcludesThem) {
  PictSmall_t* ladder = Pict("ladder", "ForTool='LadderPlace' vis='0'", 300, 300);
  // The hit checks use screen 1. Only points strictly inside the rect hit: (10,30) on the left
  // edge, (40,59) on the right edge and (20,60) on the bottom edge all miss.
  auto place = Make("LadderPlace", "placeRect='10,20,30,40'");  // 10..40 x 20..60
  struct Case {
    int32_t x, y;
    bool hit;
  } hits[] = {{11, 21, true}, {39, 59, true}, {10, 30, false}, {40, 59, false}, {20, 60, false}};
  for (const Case& c : hits) EXPECT_EQ(place->HitTest(c.x, c.y, 1, nullptr), c.hit) << c.x << "," << c.y;
  // On a close-up screen the place tool counts the edges.
  place->useForScreen = {1, 2};
  // With useForScreen {1, 2}, screen 2 accepts the corner (40,60), while screen 3, which is not in
  // the list, rejects it.
  EXPECT_TRUE(place->HitTest(40, 60, 2, nullptr));
  EXPECT_FALSE(place->HitTest(40, 60, 3, nullptr));

  // UseAt counts the edges that HitTest on screen 1 leaves out. (41,60) is one pixel past the
  // right edge, while the corner (40,60) succeeds even though the ladder picture lies far away at
  // (300,300).
  EXPECT_FALSE(Use(*place, picts, 41, 60));
  std::string usedOn;
  ASSERT_TRUE(Use(*place, picts, 40, 60, &usedOn));
  EXPECT_EQ(usedOn, "ladder");
  EXPECT_TRUE(ladder->visible);  // a hidden target is shown
}

TEST_F(ToolUseTest, TheWateringCanFadesAfterAPauseAndSettlesAtTheEndOfItsBlinkTime) {
  // The flower depends on the plant and starts hidden at alpha 0, so it is the picture that fades
  // in as the plant fades out.
  PictSmall_t* plant = Pict("plant", "ForTool='WateringCan'", 0, 0);
  PictSmall_t* flower = Pict("flower", "DependOn='plant' visibleTypeDepend='-1' vis='0' startAlpha='0'", 0, 0);
  auto can = Make("WateringCan", "");
  can->lifeTime = 2.0f;
  can->blinkTime = 0.5f;
  can->targets = {plant};
  can->dependents = {flower};
  ASSERT_TRUE(Use(*can, picts, 5, 5));
  EXPECT_TRUE(can->running);
  EXPECT_TRUE(plant->visible);  // the target changes only at the end

  struct Step {
    float dt;
    bool ends;
    float plantAlpha, flowerAlpha;
  } steps[] = {
      {0.3f, false, 1.0f, 0.0f},  // the pause
      {0.9f, false, 0.5f, 0.5f},  // 1.2 s: halfway
      {0.8f, false, 0.0f, 1.0f},  // 2.0 s: faded
      {0.4f, false, 0.0f, 1.0f},  // 2.4 s: still blinking
  };
  for (const Step& s : steps) {
    // lifeTime 2 s and blinkTime 0.5 s. The alphas fit a straight fade from 0.4 s to 2.0 s: at 1.2
    // s, (1.2 - 0.4) / 1.6 = 0.5. Update keeps returning false through 2.4 s.
    EXPECT_EQ(can->Update(s.dt), s.ends);
    EXPECT_NEAR(plant->alpha, s.plantAlpha, 1e-4f);
    EXPECT_NEAR(flower->alpha, s.flowerAlpha, 1e-4f);
  }
  EXPECT_TRUE(flower->visible);
  // 2.6 s is past lifeTime + blinkTime (2.5 s). Only now is the plant hidden, the flower detached
  // and the can used up. After that, Update returns false.
  EXPECT_TRUE(can->Update(0.2f));  // 2.6 s
  EXPECT_FALSE(plant->visible);
  EXPECT_TRUE(flower->visible);
  EXPECT_TRUE(flower->dependOn.empty());
  EXPECT_TRUE(can->usedUp);
  EXPECT_FALSE(can->Update(1.0f));

  // A visible picture over the target blocks the can.
  plant->forTool = "WateringCan";
  // The flower is now visible and sits at the same spot as the plant, after it in drawing order,
  // so it is the picture that covers the plant.
  plant->visible = true;
  auto blocked = Make("WateringCan");
  EXPECT_FALSE(Use(*blocked, picts, 5, 5));
  // Without a lifetime a started use never ends.
  flower->visible = false;
  auto endless = Make("WateringCan");
  // A negative lifetime means the running use never reaches its end, however long the step.
  endless->lifeTime = -1;
  ASSERT_TRUE(Use(*endless, picts, 5, 5));
  EXPECT_FALSE(endless->Update(1000.0f));
  EXPECT_TRUE(endless->running);
}

TEST_F(ToolUseTest, TheFirstOfTwoTargetsRepointsTheDependentsAndTheSecondSettlesThem) {
  PictSmall_t* a = Pict("lockA", "ForTool='DoorKey'", 0, 0);
  PictSmall_t* b = Pict("lockB", "ForTool='DoorKey'", 100, 0);
  PictSmall_t* open = Pict("open", "DependOn='lockA' visibleTypeDepend='-1' vis='0'", 50, 50);
  PictSmall_t* shut = Pict("shut", "DependOn='lockA' visibleTypeDepend='1'", 50, 50);
  auto key = Make("DoorKey");
  // The targets are listed {b, a}, but a is applied first. Applying to a target other than the
  // last one returns false and points the dependents at the target still left (lockB). The
  // dependents' visibility and the key's used-up state wait for the last target.
  key->targets = {b, a};
  key->dependents = {open, shut};
  EXPECT_FALSE(key->ApplyTo(a, true));
  EXPECT_EQ(open->dependOn, "lockB");
  EXPECT_EQ(shut->dependOn, "lockB");
  EXPECT_FALSE(open->visible);
  EXPECT_FALSE(key->usedUp);
  // The last target settles the dependents by visibleTypeDepend: -1 ("open") ends visible and 1
  // ("shut") ends hidden. Both lose their dependOn, and the key is used up.
  EXPECT_TRUE(key->ApplyTo(b, true));
  EXPECT_TRUE(open->visible);
  EXPECT_FALSE(shut->visible);
  EXPECT_TRUE(open->dependOn.empty());
  EXPECT_TRUE(key->usedUp);
  EXPECT_FALSE(key->present);
}

TEST_F(ToolUseTest, AReachToolIsUsedUpWhenOnlyCompanionTargetsRemain) {
  // The hook is used on "bottle". When "bottle_" is the only other target left, the hook is used
  // up. An extra "crate" target keeps it present and not used up.
  for (bool otherTarget : {false, true}) {
    picts.clear();
    PictSmall_t* bottle = Pict("bottle", "ForTool='HookReachObject'", 0, 0);
    Pict("bottle_", "ForTool='HookReachObject'", 100, 0);
    if (otherTarget) Pict("crate", "ForTool='HookReachObject'", 200, 0);
    PictSmall_t* ashore = Pict("ashore", "DependOn='bottle' visibleTypeDepend='-1' vis='0'", 300, 0);
    auto hook = Make("HookReachObject");
    hook->dependents = {ashore};
    std::string usedOn;
    ASSERT_TRUE(Use(*hook, picts, 5, 5, &usedOn)) << otherTarget;
    EXPECT_EQ(usedOn, "bottle");
    EXPECT_TRUE(bottle->visible);  // the reached picture keeps its visibility
    EXPECT_TRUE(bottle->forTool.empty());
    EXPECT_TRUE(ashore->visible);  // -1: the same as the bottle
    EXPECT_EQ(hook->usedUp, !otherTarget);
    EXPECT_EQ(hook->present, otherTarget);
  }
}

TEST_F(ToolUseTest, AReachToolTakesOnlyTheTopmostVisibleSelectablePicture) {
  // "wave" is added later over the bottle and is visible and selectable, so the hook cannot reach
  // the bottle. CanUseOn still follows only the screen list set in Make.
  Pict("bottle", "ForTool='HookReachObject'", 0, 0);
  Pict("wave", "", 0, 0);
  auto hook = Make("HookReachObject");
  EXPECT_FALSE(Use(*hook, picts, 5, 5));
  EXPECT_TRUE(hook->CanUseOn(1, "HookReachObject"));
  EXPECT_FALSE(hook->CanUseOn(2, "HookReachObject"));
}

TEST_F(ToolUseTest, AFoundPictureShowsOrHidesTheFlashLightsDependents) {
  PictSmall_t* found = Pict("candle", "", 0, 0);
  PictSmall_t* lit = Pict("lit", "DependOn='candle' visibleTypeDepend='1' vis='0'", 0, 0);
  PictSmall_t* dark = Pict("dark", "DependOn='candle'", 0, 0);
  auto light = Make("FlashLight");
  light->dependents = {lit, dark};
  // Both dependents name "candle". visibleTypeDepend 1 shows "lit", and "dark", which has no type
  // given, is hidden. Both are detached. CanUseOn ignores the id and checks only the screen.
  light->OnPictureFound(found);
  EXPECT_TRUE(lit->visible);
  EXPECT_FALSE(dark->visible);
  EXPECT_TRUE(lit->dependOn.empty() && dark->dependOn.empty());
  EXPECT_TRUE(light->CanUseOn(1, "anything"));
  EXPECT_FALSE(light->CanUseOn(2, "anything"));
}

}  // namespace
