// Close-up screens: their keys, the placing and round clipping of their
// pictures, the drawing order, the items left on a screen and the hover.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/play/screens/gamescreenset.h"
#include "game/play/screens/lightmask.h"
#include "game/ui/shadowoverlay.h"
#include "game/ui/cursormanager.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// Locks the picture, reads one pixel and unlocks it; pitch is counted in 32-bit pixels.
uint32_t PixelOf(const std::shared_ptr<PixelPicture>& picture, int32_t x, int32_t y) {
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!picture->Lock(pixels, pitch)) return 0xDEADBEEFu;
  const uint32_t value = pixels[y * pitch + x];
  picture->Unlock();
  return value;
}

// The distance is truncated toward zero, so 88.9 counts as 88; the clipping checks compare against
// these whole numbers.
int32_t DistanceFrom(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return static_cast<int32_t>(std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy))));
}

// Every test has back (800x600) and chest (60x60) pictures, plus whatever it adds.
class GameScreenSetTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("back", 800, 600);
    Add("chest", 60, 60);
  }
  void TearDown() override {
    // The screen set goes first because it was built over the list and pictures that are released
    // next.
    set.reset();
    list.reset();
    picts.reset();
    ScenePictTest::TearDown();
  }
  // A picture set with these items, a current list with these entries, and
  // the screens of this ScreenInfo element.
  void Build(const std::string& items, const std::string& screenInfo, const std::string& entries = "") {
    // The old set is dropped before the document and the pictures it points into are rebuilt.
    set.reset();
    document.Clear();
    document.Parse(("<Level><Pict name='scene'>" + items + "</Pict>" + screenInfo + "<List>" + entries +
                    "</List></Level>")
                       .c_str());
    const TiXmlElement* root = document.RootElement();
    desc = std::make_unique<PictMixDesc_t>();
    desc->Load(*root->FirstChildElement("Pict"));
    // The screen set is built last, from the pictures, the ScreenInfo element and the current
    // list.
    picts = std::make_unique<PictMix_t>(desc.get(), 0, 0, 1.0f, 0, nullptr);
    list = std::make_unique<ItemList_t>();
    int32_t counter = 0;
    // counter is passed by reference and updated by Load.
    list->Load(*root->FirstChildElement("List"), picts.get(), counter);
    set = std::make_unique<GameScreenSet_t>(picts.get(), root->FirstChildElement("ScreenInfo"), list.get());
  }
  PictSmall_t* Pict(const char* name) const { return picts->FindPict(name); }

  TiXmlDocument document;
  std::unique_ptr<PictMixDesc_t> desc;
  std::unique_ptr<PictMix_t> picts;
  std::unique_ptr<ItemList_t> list;
  std::unique_ptr<GameScreenSet_t> set;
};

// In this table, needsTool is true when the key is missing, '1' or not an integer, and false for
// '0' and '2'; frameRing equals needsTool in every row, and only CircleClip='1' makes the screen
// round.
TEST_F(GameScreenSetTest, ScreenKeysAndDefaults) {
  struct Case {
    const char* keys;
    bool needsTool, frameRing, round;
    int32_t maxInd;
  } cases[] = {
      {"", true, true, false, -1},
      {"needTool='0'", false, false, false, -1},
      {"needTool='1' CircleClip='1'", true, true, true, -1},
      {"needTool='2' CircleClip='2'", false, false, false, -1},
      {"needTool='yes' MaxIndNotShadowImage='x'", true, true, false, -1},  // not integers: defaults
      {"MaxIndNotShadowImage='0'", true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // One screen element gives one screen, numbered 2.
    Build("<Item name='back'/>", std::string("<ScreenInfo><screen ") + c.keys + "/></ScreenInfo>");
    ASSERT_EQ(set->GetCount(), 1);
    const GameScreen_t* screen = set->GetScreen(2);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->needsTool, c.needsTool);
    EXPECT_EQ(set->NeedsTool(2), c.needsTool);
    EXPECT_EQ(screen->frameRing, c.frameRing);
    EXPECT_EQ(screen->round, c.round);
    EXPECT_EQ(screen->maxIndNotShadowImage, c.maxInd);
    EXPECT_EQ(screen->gameCursor, CursorManager_t::GetDefaultCursorName());
    EXPECT_EQ(screen->switchCursor, CursorManager_t::GetDefaultCursorName());
    EXPECT_EQ(screen->overlay, nullptr);
  }
}

// The first screen element is number 2 and the second is number 3.
TEST_F(GameScreenSetTest, ScreensAreNumberedFromTwoAndMissingOnesAnswerNothing) {
  Build("<Item name='back'/>",
        "<ScreenInfo><screen x='10' y='20' w='30' h='40' sound='audio/a.ogg'/><screen needTool='0'/></ScreenInfo>");
  EXPECT_EQ(set->GetCount(), 2);
  // The rectangle runs from (x, y) to (x + w, y + h): (10,20) to (40,60).
  EXPECT_EQ(set->GetScreen(2)->GetRect(), TPixelRect(10, 20, 40, 60));
  EXPECT_EQ(set->GetScreen(2)->sound, "audio/a.ogg");
  EXPECT_FALSE(set->GetScreen(3)->needsTool);
  // Numbers below 2 or past the last screen give no screen, no items and no tool need.
  for (int32_t n : {-1, 0, 1, 4}) {
    EXPECT_EQ(set->GetScreen(n), nullptr) << n;
    EXPECT_FALSE(set->HasItems(n)) << n;
    EXPECT_FALSE(set->NeedsTool(n)) << n;
  }
  // Without the element there is no screen at all.
  Build("<Item name='back'/>", "");
  EXPECT_EQ(set->GetCount(), 0);
  EXPECT_EQ(set->GetScreen(2), nullptr);
}

// The screen's dx and dy move its pictures; chest at (5,6), size 60, ends at (105,56)-(165,116).
TEST_F(GameScreenSetTest, PicturesAreMovedByTheirScreenOnceAndListedInOrder) {
  Add("lamp_", 20, 20);
  // back appears twice but is on no screen, so the screen keeps only chest and lamp_, in document
  // order.
  Build("<Item name='back'/><Item name='chest' pos='5,6' screen='2'/><Item name='lamp_' pos='1,2' screen='2'/>"
        "<Item name='back' pos='0,0'/>",
        "<ScreenInfo><screen dx='100' dy='50'/></ScreenInfo>");
  const GameScreen_t* screen = set->GetScreen(2);
  ASSERT_EQ(screen->pictures.size(), 2u);
  EXPECT_EQ(screen->pictures[0], Pict("chest"));
  EXPECT_EQ(screen->pictures[1], Pict("lamp_"));
  EXPECT_EQ(Pict("chest")->screenRect, TPixelRect(105, 56, 165, 116));
  EXPECT_FALSE(Pict("chest")->trailingUnderscore);
  EXPECT_TRUE(Pict("lamp_")->trailingUnderscore);
  // Placing again (after deferred pictures were loaded) moves nothing twice.
  set->PlacePictures();
  EXPECT_EQ(Pict("chest")->screenRect, TPixelRect(105, 56, 165, 116));
  EXPECT_EQ(Pict("lamp_")->sceneRect, TPixelRect(101, 52, 121, 72));
}

// The screen is 180x180 with its centre at (90,90); every picture pixel whose truncated distance
// from that centre is 89 or more is cleared to 0.
TEST_F(GameScreenSetTest, RoundScreenClearsEveryPixelFromRadiusMinusOne) {
  auto disc = Add("disc", 180, 180);
  auto corner = Add("corner", 40, 40);
  Build("<Item name='back'/><Item name='disc' pos='0,0' screen='2'/><Item name='corner' pos='130,130' screen='2'/>"
        "<Item name='chest' pos='0,0'/>",
        "<ScreenInfo><screen x='300' y='200' w='180' h='180' dx='300' dy='200' CircleClip='1'/></ScreenInfo>");
  int32_t cleared = 0, kept = 0;
  for (int32_t y = 0; y < 180; ++y) {
    for (int32_t x = 0; x < 180; ++x) {
      // The disc's origin is the screen's origin, so its pixel coordinates are screen coordinates.
      const bool outside = DistanceFrom(x, y, 90, 90) >= 89;
      const uint32_t pixel = PixelOf(disc, x, y);
      ASSERT_EQ(pixel == 0, outside) << x << "," << y;
      (outside ? cleared : kept) += 1;
    }
  }
  EXPECT_GT(cleared, 0);
  EXPECT_GT(kept, 0);
  // A picture away from the corner is measured from the screen's centre too.
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x)
      ASSERT_EQ(PixelOf(corner, x, y) == 0, DistanceFrom(130 + x, 130 + y, 90, 90) >= 89) << x << "," << y;
  // The hit test follows the clipped pixels.
  EXPECT_FALSE(Pict("disc")->HitTest(301, 201));
  EXPECT_TRUE(Pict("disc")->HitTest(390, 290));
}

// With CircleClip, the default needTool gives the ring: 0 inside and a darker pixel outside.
// needTool='0' clears the outside and keeps the inside at alpha 200 (0xC8808080).
TEST_F(GameScreenSetTest, FrameRingDarkensOutsideAndClearsInsideOnlyForTheLastPictureWithTheFlag) {
  struct Case {
    const char* needTool;
    bool ring;
  } cases[] = {{"", true}, {"needTool='0'", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needTool);
    const std::string name = c.ring ? "ring" : "plain";
    // A new name per case, so each case clips its own freshly filled picture.
    auto ring = Add(name, 102, 102, [](int, int) { return uint8_t(200); });
    Build("<Item name='back'/><Item name='" + name + "' pos='-1,-1' screen='2'/>",
          std::string("<ScreenInfo><screen w='100' h='100' CircleClip='1' ") + c.needTool + "/></ScreenInfo>");
    // Centre at (50, 50) of the screen; the picture starts one pixel up-left.
    const uint32_t inside = PixelOf(ring, 51, 51), edge = PixelOf(ring, 1, 1);
    EXPECT_EQ(inside, c.ring ? 0u : 0xC8808080u);
    EXPECT_EQ(edge, c.ring ? 0xC8202020u : 0u);
    // A restore clips again from the first pixels: the ring is not darkened twice.
    GameScrTextureRefreshTask_t task(set.get());
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(PixelOf(ring, 1, 1), edge);
  }
}

// maxInd -1 redraws nothing, 0 redraws the first picture, and 7 reaches past both, so both are
// redrawn; the frame always comes last.
TEST_F(GameScreenSetTest, DrawOrderWithTheRedrawnPicturesAndTheFrame) {
  Add("first", 20, 20);
  Add("second", 20, 20);
  Add("frame", 100, 100);
  struct Case {
    const char* maxInd;
    std::vector<std::string> names;
  } cases[] = {
      {"-1", {"first", "second", "frame"}},
      {"0", {"first", "second", "first", "frame"}},
      {"7", {"first", "second", "first", "second", "frame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxInd);
    // chest is not on screen 2, so it never shows in the drawn names.
    Build("<Item name='back'/><Item name='first' screen='2'/><Item name='chest'/><Item name='second' screen='2'/>",
          std::string("<ScreenInfo frameIm='frame'><screen needTool='0' w='100' h='100' MaxIndNotShadowImage='") +
              c.maxInd + "'/></ScreenInfo>");
    EXPECT_EQ(DrawNames([&] { set->Draw(2, nullptr); }), c.names);
    // Nothing is drawn for the scene or an unknown screen.
    EXPECT_TRUE(DrawNames([&] { set->Draw(1, nullptr); set->Draw(3, nullptr); }).empty());
  }
}

// chest is the hot spot for screen 2, which holds coin and ring; cup is in the list but not on the
// screen.
TEST_F(GameScreenSetTest, ItemsOfAScreenAndTheEventOncePerEmptyingFind) {
  Add("coin", 20, 20);
  Add("ring", 20, 20);
  Add("cup", 20, 20);
  Build("<Item name='back'/><Item name='chest' switch_to_screen='2'/><Item name='coin' screen='2'/>"
        "<Item name='ring' screen='2'/><Item name='cup'/>",
        "<ScreenInfo><screen needTool='0'/></ScreenInfo>",
        "<Item name='coin'/><Item name='ring'/><Item name='cup'/>");
  EXPECT_TRUE(set->HasItems(2));
  std::vector<std::string> events;
  // Records each event as "name:screen"; the return value is false.
  auto raise = [&](const char* name, int32_t number) {
    events.push_back(std::string(name) + ":" + std::to_string(number));
    return false;
  };
  bool hasItems = false;
  list->MarkFound("coin");
  // With ring still unfound, the screen keeps items and no event is raised.
  set->UpdateScreenItems(2, nullptr, raise, hasItems, picts.get());
  EXPECT_TRUE(hasItems);
  EXPECT_TRUE(events.empty());
  list->MarkFound("ring");
  // The find that empties the screen raises the event once and clears hasItems.
  set->UpdateScreenItems(2, nullptr, raise, hasItems, picts.get());
  EXPECT_FALSE(hasItems);
  EXPECT_FALSE(set->HasItems(2));
  EXPECT_EQ(events, std::vector<std::string>{"OnAllItemsFoundInHotSpot:2"});
  // Without a tutorial nothing is told; an unknown screen is left alone.
  set->UpdateScreenItems(2, nullptr, nullptr, hasItems, picts.get());
  set->UpdateScreenItems(5, nullptr, raise, hasItems, picts.get());
  EXPECT_EQ(events.size(), 1u);
  // A new current list is asked again.
  ItemList_t other;
  TiXmlDocument entries;
  entries.Parse("<List><Item name='coin'/></List>");
  int32_t counter = 0;
  other.Load(*entries.RootElement(), picts.get(), counter);
  // The new list has coin unfound, so the screen has items again.
  set->SetItemLists(&other, picts.get(), nullptr);
  EXPECT_TRUE(set->HasItems(2));
}

// With no tool in hand, a picture matches only if neither it nor its screen names a tool, or if
// there is no such screen.
TEST_F(GameScreenSetTest, MatchesToolWithoutAToolInHand) {
  Add("coin", 20, 20);
  Add("gem", 20, 20);
  Build("<Item name='back'/><Item name='coin' screen='2'/><Item name='gem' screen='3' ForTool='Key'/>",
        "<ScreenInfo><screen needTool='0'/><screen toolIdForObjSelect='FlashLight'/></ScreenInfo>");
  EXPECT_TRUE(set->MatchesTool(2, Pict("coin"), nullptr));
  EXPECT_TRUE(set->MatchesTool(1, Pict("coin"), nullptr));    // no such screen: only bare-handed
  EXPECT_FALSE(set->MatchesTool(3, Pict("coin"), nullptr));   // the screen wants the flash light
  EXPECT_FALSE(set->MatchesTool(2, Pict("gem"), nullptr));    // the picture names its tool
  // A null picture never matches.
  EXPECT_FALSE(set->MatchesTool(2, nullptr, nullptr));
}

// chest and box both switch to screen 2; sheet, loaded after box at the same place, hides the hot
// spots behind it.
TEST_F(GameScreenSetTest, HoverShowsTheSwitchCursorOnlyOverHotSpotsWithItems) {
  Add("coin", 20, 20);
  Add("sheet", 100, 100);
  Add("box", 40, 40);
  Build("<Item name='back'/><Item name='chest' pos='100,100' switch_to_screen='2'/>"
        "<Item name='box' pos='300,300' switch_to_screen='2'/><Item name='sheet' pos='300,300' hide_hotspot='1'/>"
        "<Item name='coin' screen='2'/>",
        "<ScreenInfo><screen needTool='0' switchCursor='cursor/lens'/></ScreenInfo>",
        "<Item name='coin'/>");
  CursorManager_t* cursor = GetCursorManager();
  ASSERT_NE(cursor, nullptr);
  // Over a hot spot whose screen still has items, the hot spot is returned and the screen's switch
  // cursor is set with state 1.
  EXPECT_EQ(set->OnMouseMove(120, 120, 1, nullptr), Pict("chest"));
  EXPECT_EQ(std::string(cursor->GetName().CStr()), "cursor/lens");
  EXPECT_EQ(cursor->GetState(), 1);
  // Off the hot spot the plain cursor comes back (the system's, not drawn by the game).
  EXPECT_EQ(set->OnMouseMove(20, 20, 1, nullptr), nullptr);
  EXPECT_EQ(std::string(cursor->GetName().CStr()), CursorManager_t::GetDefaultCursorName());
  EXPECT_EQ(cursor->GetState(), 0);
  // A picture that hides the hot spots behind it ends the search.
  EXPECT_EQ(set->OnMouseMove(310, 310, 1, nullptr), nullptr);
  EXPECT_EQ(std::string(cursor->GetName().CStr()), CursorManager_t::GetDefaultCursorName());
  // On the close-up itself the scene's hot spots are not offered.
  EXPECT_EQ(set->OnMouseMove(120, 120, 2, nullptr), nullptr);
  // Once the screen is empty its hot spot gets the plain cursor.
  list->MarkFound("coin");
  // The list is set again, so the screen's item state is worked out anew after coin was found.
  set->SetItemLists(list.get(), picts.get(), nullptr);
  // The hot spot is still returned, but with the plain cursor.
  EXPECT_EQ(set->OnMouseMove(120, 120, 1, nullptr), Pict("chest"));
  EXPECT_EQ(std::string(cursor->GetName().CStr()), CursorManager_t::GetDefaultCursorName());
}

}  // namespace
