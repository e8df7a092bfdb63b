// The demo's own level files of the traffic junction, tables, card machine
// and mosaic games can be won by a known plan of clicks, and by the skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "game/minigames/mg06window.h"
#include "game/minigames/mg09window.h"
#include "game/minigames/mg10window.h"
#include "game/minigames/mg11window.h"
#include "game/pictures/pictsmall.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

std::string DemoFile(const std::string& path) {
  // Level files are read from the source tree's data folder.
  std::ifstream in(std::string(QX_SOURCE_DIR) + "/data/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoLevelTest : public MiniGameTest {
 protected:
  DemoLevelTest() { tutorShown = false; }
  void TearDown() override {
    window.reset();
    MiniGameTest::TearDown();
  }
  template <class Window>
  Window& Open(const std::string& file, int32_t level) {
    // Copies the level file into the test's asset folder, where the window loads it.
    WriteFile("assets/" + file, DemoFile("assets/" + file));
    // The level number is set before the window is made.
    SelectedMiniGameLevel = level;
    auto made = std::make_unique<Window>();
    Window& w = *made;
    // The fixture owns the window; the returned reference stays valid until TearDown or the next
    // Open.
    window = std::move(made);
    w.Init(MapStyle{});
    w.PostInit(MapStyle{});
    current = &w;
    return w;
  }
  void Click(int32_t x, int32_t y) {
    // Move, press and release, so the widget sees the pointer over it before the click.
    window->OnMouseMove({x, y});
    window->OnMouseDown({x, y});
    window->OnMouseUp({x, y});
  }
  // Updates until the win message is asked for; the number of updates.
  int PumpToWin(const std::string& label, int limit = 5000) {
    int updates = 0;
    // Stops at the limit so a game that never wins fails the assertion instead of hanging.
    while (!Has("win " + label) && updates < limit) {
      window->Update();
      ++updates;
    }
    return updates;
  }

  std::unique_ptr<TMiniGameWidget> window;
};

TEST_F(DemoLevelTest, TrafficJunctionLevelsAreWonByTheirLightPlansAndBySkip) {
  shelf.Add("mg10/map1", 834, 768);
  shelf.Add("mg10/map2", 834, 768);
  for (const char* name : {"mg10/carred", "mg10/carblack", "mg10/carshadow"}) shelf.Add(name, 40, 20);
  for (const char* name : {"mg10/light_v", "mg10/light_v_over", "mg10/light_h", "mg10/light_h_over"}) {
    shelf.Add(name, 36, 36);
  }
  struct Case {
    int32_t level;
    std::vector<TPixelPoint> lights;  // clicked after 100 updates
  };
  const Case cases[] = {{1, {{480, 420}, {200, 420}}}, {2, {{480, 420}, {480, 640}}}};
  for (const Case& c : cases) {
    for (bool skip : {false, true}) {
      events.clear();
      auto& w = Open<TMG10Window>("minigame10_" + std::to_string(c.level) + ".xml", c.level);
      EXPECT_TRUE(w.IsLevelValid());
      // After 100 updates the cars are moving but none has reached the finish.
      for (int i = 0; i < 100; ++i) w.Update();
      EXPECT_FALSE(w.IsFinishReached());
      if (skip) {
        w.SetGameWin();
      } else {
        for (const TPixelPoint& p : c.lights) Click(p.x, p.y);
      }
      const std::string label = "minigameWinMsg10_" + std::to_string(c.level);
      EXPECT_LT(PumpToWin(label), 2000) << c.level << " " << skip;
      EXPECT_TRUE(Has("win " + label)) << c.level << " " << skip;
    }
  }
}

TEST_F(DemoLevelTest, TablesLevelsAreWonByCyclingEveryPlaceToItsRightPicture) {
  for (int32_t level : {1, 2}) {
    events.clear();
    const std::string file = DemoFile("assets/minigame6_" + std::to_string(level) + ".xml");
    // Every picture the level names, 120 x 120 (the places) or larger.
    for (size_t at = file.find("name=\"mg06/"); at != std::string::npos; at = file.find("name=\"mg06/", at + 1)) {
      const size_t end = file.find('"', at + 6);
      const std::string name = file.substr(at + 6, end - at - 6);
      // Names with "suit" or "sky" are the 120 x 120 places; everything else is sized as a full
      // 834 x 768 picture.
      const bool place = name.find("suit") != std::string::npos || name.find("sky") != std::string::npos;
      shelf.Add(name, place ? 120 : 834, place ? 120 : 768);
    }
    auto& w = Open<TMG06Window>("minigame6_" + std::to_string(level) + ".xml", level);
    // A picture is hit anywhere inside its screen rectangle.
    w.SetHitTest([](const PictSmall_t& p, int32_t x, int32_t y) { return p.screenRect.Contains({x, y}); });
    for (int table = 0; table < 2; ++table) {
      while (w.GetCurrentTable()->state != MG06Table_t::kPlaying) w.Update();
      ASSERT_EQ(w.GetCurrentIndex(), table);
      for (const MG06Group_t& group : w.GetCurrentTable()->groups) {
        // Each group has exactly one valid picture, so cycling reaches it.
        ASSERT_EQ(std::count_if(group.items.begin(), group.items.end(), [](auto& i) { return i.valid; }), 1);
        // Each click cycles the shown picture; four clicks are enough for a group of up to five.
        for (int clicks = 0; clicks < 4 && !group.IsComplete(); ++clicks) {
          for (const MG06Item_t& item : group.items) {
            if (item.shown) {
              const TPixelPoint at = PictureCentre(*item.picture);
              Click(at.x, at.y);
              break;
            }
          }
        }
        EXPECT_TRUE(group.IsComplete()) << level;
      }
      EXPECT_EQ(w.GetCurrentTable()->state, MG06Table_t::kCompleting);
      if (table == 0) {
        while (w.GetCurrentIndex() == 0) w.Update();
      }
    }
    EXPECT_LT(PumpToWin("minigameWinMsg6_" + std::to_string(level)), 500) << level;
  }
}

TEST_F(DemoLevelTest, CardMachineLevelsAreWonByTheCodeOnTheirPaper) {
  for (const char* name : {"mg11/key1", "mg11/key2", "mg11/key3", "mg11/key4", "mg11/key1_over", "mg11/key2_over",
                           "mg11/key3_over", "mg11/key4_over", "mg11/key1_down", "mg11/key2_down", "mg11/key3_down",
                           "mg11/key4_down"}) {
    shelf.Add(name, 90, 90);
  }
  shelf.Add("mg11/machine1", 834, 768);
  shelf.Add("mg11/machine2", 834, 768);
  shelf.Add("mg11/lamp_green", 60, 60);
  shelf.Add("mg11/lamp_red", 60, 60);
  shelf.Add("mg11/paper", 240, 120);
  shelf.Add("mg11/paper2", 280, 120);
  shelf.Add("mg11/paper_icon", 120, 70);
  shelf.Add("mg11/stamp", 60, 60);
  shelf.Add("mg11/card", 140, 80);
  shelf.Add("mg11/card_icon", 100, 56);
  shelf.Add("mg11/handle", 34, 190);
  shelf.Add("mg11/star", 100, 100);
  struct Case {
    int32_t level;
    std::vector<int> code;
  };
  const Case cases[] = {{1, {3, 1, 4}}, {2, {2, 4, 1, 3}}};
  for (const Case& c : cases) {
    events.clear();
    auto& w = Open<TMG11Window>("minigame11_" + std::to_string(c.level) + ".xml", c.level);
    ASSERT_EQ(w.GetCode().size(), c.code.size());
    // The centre of a picture's screen rectangle.
    auto centre = [](const PictSmall_t* p) {
      return TPixelPoint{(p->screenRect.left + p->screenRect.right) / 2, (p->screenRect.top + p->screenRect.bottom) / 2};
    };
    const TPixelPoint paper = centre(w.GetPicture("TextPrev"));
    // The paper and card previews are each clicked, followed by the next click. After 60 updates
    // the machine must wait for keys.
    Click(paper.x, paper.y);
    Click(200, 140);
    const TPixelPoint card = centre(w.GetPicture("CardPrev"));
    Click(card.x, card.y);
    Click(600, 100);
    for (int i = 0; i < 60; ++i) w.Update();
    ASSERT_EQ(w.GetMachineState(), TMG11Window::kKeys) << c.level;
    for (int key : c.code) {
      // Codes count keys from 1, and GetKeys counts from 0.
      const TPixelRect& r = w.GetKeys()[size_t(key - 1)]->GetRect();
      Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The last right key sets the handle turning, which leads to the win.
    EXPECT_EQ(w.GetMachineState(), TMG11Window::kHandleTurning) << c.level;
    EXPECT_LT(PumpToWin("minigameWinMsg11_" + std::to_string(c.level)), 300) << c.level;
  }
}

TEST_F(DemoLevelTest, MosaicLevelsAreWonByLayingEachTileFromTheTrayOnItsOwnPlace) {
  struct Case {
    int32_t level;
    int32_t tileW, tileH, previewW, previewH;
    size_t shownAtFirst;  // tray entries in view before any is taken
  };
  // The sizes assets-mgames1.cmake cuts the levels' pictures to.
  const Case cases[] = {{1, 140, 140, 70, 70, 6}, {2, 120, 100, 72, 60, 9}};
  for (const Case& c : cases) {
    events.clear();
    const std::string file = DemoFile("assets/minigame9_" + std::to_string(c.level) + ".xml");
    shelf.Add("mg09/back" + std::to_string(c.level) + ".jpg", 834, 768);
    for (int k = 1; k <= 12; ++k) {
      const std::string prefix = "mg09/l" + std::to_string(c.level) + "_";
      shelf.Add(prefix + "piece" + std::to_string(k), c.tileW, c.tileH);
      shelf.Add(prefix + "set" + std::to_string(k), c.tileW, c.tileH);
      shelf.Add(prefix + "preview" + std::to_string(k), c.previewW, c.previewH);
    }
    auto& w = Open<TMG09Window>("minigame9_" + std::to_string(c.level) + ".xml", c.level);
    ASSERT_EQ(w.GetPieces().size(), w.GetPlaces().size()) << c.level;
    // lastShown is an index, so the count in view is one more.
    EXPECT_EQ(size_t(w.GetTray().lastShown + 1), c.shownAtFirst) << c.level;
    const TPixelRect tray = w.GetTray().rect;
    for (size_t i = 0; i < w.GetPieces().size(); ++i) {
      // The front of the tray holds the next piece in the file's order.
      const TVec2 front = w.GetTray().pos;
      // The centre of the front preview, where the next piece is picked up.
      const TPixelPoint take{int32_t(front.x) + c.previewW / 2, int32_t(front.y) + c.previewH / 2};
      Click(take.x, take.y);
      ASSERT_EQ(w.GetCarried(), int32_t(i)) << c.level;
      const MosaicPiece& piece = w.GetPieces()[i];
      // Exactly one place takes each piece, above the tray and left of the pane.
      const MosaicPlace* own = nullptr;
      for (const MosaicPlace& place : w.GetPlaces()) {
        // A place takes every piece number listed in its nums.
        if (std::find(place.nums.begin(), place.nums.end(), piece.num) == place.nums.end()) continue;
        EXPECT_EQ(own, nullptr) << "two places take piece " << piece.num;
        own = &place;
      }
      ASSERT_NE(own, nullptr) << c.level;
      EXPECT_LT(int32_t(own->pos.y) + c.tileH, tray.top) << c.level;
      EXPECT_LT(int32_t(own->pos.x) + c.tileW, 834) << c.level;
      // The drop keeps the grab offset. The pointer moves by the place's position minus the
      // piece's, so the piece lands exactly on its place.
      const TPixelPoint to{take.x + int32_t(own->pos.x - piece.pos.x), take.y + int32_t(own->pos.y - piece.pos.y)};
      Click(to.x, to.y);
      EXPECT_TRUE(piece.fixed) << c.level << " piece " << piece.num;
    }
    EXPECT_TRUE(w.IsComplete()) << c.level;
    // After the last piece is laid, the win follows within a few updates.
    EXPECT_LT(PumpToWin("minigameWinMsg9_" + std::to_string(c.level)), 5) << c.level;
  }
}

}  // namespace
