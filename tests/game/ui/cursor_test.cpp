/*
 * Tests the cursor manager against a fake platform that records every image, hardware-cursor and
 * arrow call, and a picture shelf whose textures log each draw. The fixture installs the fake
 * platform and shelves five 40 x 20 pictures before each test. Its destructor then tears down the
 * shared manager, the shadow state, the board hiding flag and the platform, so the tests that use
 * GetCursorManager leave nothing behind. Each test sets a name and state, then reads the
 * platform's last image and the shelf's draw log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/cursoranimation.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorplatform.h"
#include "game/ui/hidingflag.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

// Keeps a log of what the manager asks of the system pointer, so tests can check both the last
// value and the number of calls.
class FakeCursorPlatform : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>& image) override {
    // The cast relies on every image being one of the shelf's RecordingTextures; a null image is
    // logged as "(none)".
    images.push_back(image ? static_cast<RecordingTexture*>(image.get())->name : "(none)");
  }
  void SetHardwareCursor(bool on) override { hardware.push_back(on); }
  // Reports whatever ShowArrow last set, or the value a test seeds directly into arrow.
  bool IsArrowShown() const override { return arrow; }
  void ShowArrow(bool show) override {
    arrow = show;
    arrowCalls.push_back(show);
  }
  // Returns "" before any image has been set, so comparisons never touch an empty vector.
  std::string LastImage() const { return images.empty() ? "" : images.back(); }

  std::vector<std::string> images;
  std::vector<bool> hardware;
  std::vector<bool> arrowCalls;
  bool arrow = false;
};

// Writes update, move and draw calls into a log shared with the fixture, so a test can check their
// order; frames decides whether the manager keeps the animation at all.
class FakeAnimation : public CursorAnimation_t {
 public:
  explicit FakeAnimation(std::vector<std::string>* log, bool frames = true) : log(log), frames(frames) {}
  bool HasFrames() const override { return frames; }
  void SetPlaying(bool on) override { playing = on; }
  bool IsPlaying() const override { return playing; }
  // Seconds are logged as whole milliseconds, so 0.25 becomes "update 250".
  void Update(float s) override { log->push_back("update " + std::to_string(int(s * 1000))); }
  void MoveTo(int x, int y) override { log->push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void Draw() override { log->push_back("draw"); }
  std::vector<std::string>* log;
  bool frames;
  bool playing = true;
};

class CursorTest : public ::testing::Test {
 protected:
  CursorTest() {
    // The platform must be in place before any manager is created, because creating one already
    // sets an image.
    SetCursorPlatform(&platform);
    for (const char* name : {"cursor/cursor", "cursor/cursor_empty", "cursor/footsteps", "tools/key", "tools/alt"})
      shelf.Add(name, 40, 20);
  }
  // The manager is destroyed before the platform is cleared, since it may still call the platform
  // while it shuts down.
  ~CursorTest() override {
    DestroyCursorManager();
    ResetCursorShadowState();
    SetBoardHidingFlag(false);
    SetCursorPlatform(nullptr);
  }

  FakeCursorPlatform platform;
  PictureShelf shelf;
  std::vector<std::string> animationLog;
};

// The shared manager is created once and then returned again; a new one shows the default picture
// in state 0 with the custom cursor on, and sets exactly one image.
TEST_F(CursorTest, CreationSetsTheDefaultPicture) {
  CursorManager_t* cursor = GetCursorManager();
  EXPECT_EQ(GetCursorManager(), cursor);
  EXPECT_STREQ(cursor->GetName().CStr(), "cursor/cursor");
  EXPECT_EQ(cursor->GetState(), 0);
  EXPECT_TRUE(cursor->IsCustomCursor());
  EXPECT_EQ(platform.images, std::vector<std::string>{"cursor/cursor"});
}

// With the pointer at (100, 200) and a 40 x 20 picture: state 1 puts the corner at the pointer;
// state 2 centres it (100 - 20, 200 - 10 = 80, 190); state 3 sits 32 to the right, centred in
// height (132, 190); state 4 ends at the pointer (60, 200); state 5 gives (80, 196). In state 0
// the platform shows the picture itself and nothing is drawn.
TEST_F(CursorTest, StatesChooseTheCursorImageAndWhereThePictureIsDrawn) {
  struct Case {
    int32_t state;
    const char* alternative;
    const char* image;
    bool drawn;
    float x, y;  // pointer at (100, 200), picture 40 x 20
  } cases[] = {
      {0, "", "tools/key", false, 0, 0},
      {1, "", "cursor/cursor_empty", true, 100, 200},
      {1, "tools/alt", "tools/alt", true, 100, 200},
      {2, "", "cursor/cursor_empty", true, 80, 190},
      {3, "tools/alt", "cursor/cursor", true, 132, 190},
      {4, "", "cursor/cursor_empty", true, 60, 200},
      {5, "", "cursor/cursor_empty", true, 80, 196},
  };
  // A fresh manager for each case keeps one case's name and state from turning the next call into
  // an unchanged one.
  for (const Case& c : cases) {
    CursorManager_t cursor;
    cursor.SetPos(100, 200);
    EXPECT_TRUE(cursor.SetCursorByName("tools/key", c.state, c.alternative)) << c.state;
    EXPECT_EQ(platform.LastImage(), c.image) << c.state;
    shelf.draws.clear();
    cursor.Draw();
    if (!c.drawn) {
      EXPECT_TRUE(shelf.draws.empty()) << c.state;
      continue;
    }
    ASSERT_EQ(shelf.draws.size(), 1u) << c.state;
    EXPECT_EQ(shelf.draws[0].name, "tools/key");
    EXPECT_EQ(shelf.draws[0].x, c.x) << c.state;
    EXPECT_EQ(shelf.draws[0].y, c.y) << c.state;
    EXPECT_EQ(shelf.draws[0].flags, 8);
  }
}

// A repeated name and state returns false and sets no image, even when the alternative differs.
TEST_F(CursorTest, SettingTheSameNameAndStateTwiceChangesNothing) {
  CursorManager_t cursor;
  EXPECT_TRUE(cursor.SetCursorByName("tools/key", 2, ""));
  const size_t images = platform.images.size();
  EXPECT_FALSE(cursor.SetCursorByName("tools/key", 2, "tools/alt"));
  EXPECT_EQ(platform.images.size(), images);
  EXPECT_TRUE(cursor.SetCursorByName("tools/key", 1, ""));  // another state is a change
  // The footsteps picture keeps the current state (1 here), and asking for it a second time is no
  // change.
  EXPECT_TRUE(cursor.SetFootstepsCursor());
  EXPECT_STREQ(cursor.GetName().CStr(), "cursor/footsteps");
  EXPECT_EQ(cursor.GetState(), 1);
  EXPECT_FALSE(cursor.SetFootstepsCursor());
}

// An empty name forces state 0 and ignores the alternative, so nothing is drawn.
TEST_F(CursorTest, AnEmptyNameIsTheInvisiblePictureInStateZero) {
  CursorManager_t cursor;
  EXPECT_TRUE(cursor.SetCursorByName("", 2, "tools/alt"));
  EXPECT_STREQ(cursor.GetName().CStr(), "cursor/cursor_empty");
  EXPECT_EQ(cursor.GetState(), 0);
  EXPECT_EQ(platform.LastImage(), "cursor/cursor_empty");
  cursor.Draw();
  EXPECT_TRUE(shelf.draws.empty());
}

// Without an animation, state 6 falls back to the default picture in state 0.
TEST_F(CursorTest, StateSixWithoutAnAnimationFallsBackToTheDefault) {
  CursorManager_t cursor;
  cursor.SetCursorByName("tools/key", 1, "");
  EXPECT_TRUE(cursor.SetCursorByName("quest", 6, ""));
  EXPECT_STREQ(cursor.GetName().CStr(), "cursor/cursor");
  EXPECT_EQ(cursor.GetState(), 0);
  EXPECT_EQ(platform.LastImage(), "cursor/cursor");
}

// An animation without frames is dropped. One with frames is kept but stopped, and it gets no
// updates until state 6 starts it.
TEST_F(CursorTest, StateSixPlaysTheAnimationAtThePointer) {
  CursorManager_t cursor;
  cursor.SetCursorAnimation(std::make_unique<FakeAnimation>(&animationLog, false));
  EXPECT_FALSE(cursor.GetAnimation());  // no frames: not kept
  cursor.SetCursorAnimation(std::make_unique<FakeAnimation>(&animationLog));
  ASSERT_TRUE(cursor.GetAnimation());
  EXPECT_FALSE(cursor.GetAnimation()->IsPlaying());
  cursor.UpdateAnimation(0.5f);
  EXPECT_TRUE(animationLog.empty());

  // State 6 blanks the platform image and plays the animation, which moves to the pointer before
  // it draws.
  EXPECT_TRUE(cursor.SetCursorByName("quest", 6, ""));
  EXPECT_EQ(cursor.GetState(), 6);
  EXPECT_EQ(platform.LastImage(), "cursor/cursor_empty");
  EXPECT_TRUE(cursor.GetAnimation()->IsPlaying());
  cursor.SetPos(7, 9);
  cursor.UpdateAnimation(0.25f);
  cursor.Draw();
  EXPECT_EQ(animationLog, (std::vector<std::string>{"update 250", "move 7,9", "draw"}));

  // Leaving state 6 stops the animation, and a null picture element discards it.
  cursor.SetCursorByName("tools/key", 1, "");
  EXPECT_FALSE(cursor.GetAnimation()->IsPlaying());
  cursor.SetCursorPict(nullptr);
  EXPECT_FALSE(cursor.GetAnimation());
}

// ResetCursor(true) sets no image while the default is showing; ResetCursor(false) sets it again
// anyway.
TEST_F(CursorTest, ResetOnlyIfChangedLeavesTheDefaultAlone) {
  CursorManager_t cursor;
  const size_t images = platform.images.size();
  cursor.ResetCursor(true);
  EXPECT_EQ(platform.images.size(), images);
  cursor.ResetCursor(false);
  EXPECT_EQ(platform.images.size(), images + 1);
  cursor.SetCursorByName("tools/key", 2, "");
  cursor.ResetCursor(true);
  EXPECT_EQ(platform.LastImage(), "cursor/cursor");
  EXPECT_EQ(cursor.GetState(), 0);
}

// With the custom cursor off, the system arrow shows only in states 0 and 3. A state-3 picture is
// drawn 32 pixels right of the pointer, here 50 + 32 = 82.
TEST_F(CursorTest, WithoutTheCustomCursorTheArrowShowsOnlyInStatesZeroAndThree) {
  CursorManager_t cursor;
  platform.arrow = false;
  cursor.SetCustomCursor(false);
  EXPECT_EQ(platform.hardware.back(), false);
  EXPECT_TRUE(platform.arrow);  // state 0: the arrow

  cursor.SetPos(50, 50);
  cursor.SetCursorByName("tools/key", 1, "");
  cursor.ApplySystemCursor();
  EXPECT_FALSE(platform.arrow);  // a tool picture hides the arrow
  shelf.draws.clear();
  cursor.Draw();
  ASSERT_EQ(shelf.draws.size(), 1u);
  EXPECT_EQ(shelf.draws[0].x, 50);

  cursor.SetCursorByName("tools/key", 3, "");
  shelf.draws.clear();
  cursor.Draw();  // drawing applies the rule too
  EXPECT_TRUE(platform.arrow);
  ASSERT_EQ(shelf.draws.size(), 1u);
  EXPECT_EQ(shelf.draws[0].x, 82);  // 32 right of the arrow

  // Back on: the framework draws, the arrow goes, and the rule no longer applies.
  cursor.SetCustomCursor(true);
  EXPECT_EQ(platform.hardware.back(), true);
  EXPECT_FALSE(platform.arrow);
  const size_t calls = platform.arrowCalls.size();
  cursor.ApplySystemCursor();
  EXPECT_EQ(platform.arrowCalls.size(), calls);
}

// While the custom cursor is on, EnableCursor switches the hardware cursor and keeps the state.
// With it off, disabling makes no hardware call and resets the state to 0.
TEST_F(CursorTest, EnableCursor) {
  CursorManager_t cursor;
  cursor.SetCursorByName("tools/key", 2, "");
  cursor.EnableCursor(false);
  EXPECT_EQ(platform.hardware.back(), false);
  EXPECT_EQ(cursor.GetState(), 2);
  cursor.EnableCursor(true);
  EXPECT_EQ(platform.hardware.back(), true);
  cursor.SetCustomCursor(false);
  const size_t hardwareCalls = platform.hardware.size();
  cursor.EnableCursor(false);
  EXPECT_EQ(cursor.GetState(), 0);
  EXPECT_EQ(platform.hardware.size(), hardwareCalls);
}

// A rise of the board hiding flag saves the cursor and shows the default; a fall restores what was
// saved, but only when no other cursor was set in between.
TEST_F(CursorTest, AShadowedDialogResetsTheCursorAndClosingItRestoresTheTool) {
  CursorManager_t* cursor = GetCursorManager();
  cursor->SetCursorByName("tools/key", 2, "");

  // Without a main game window the shadow is ignored.
  SetBoardHidingFlag(true);
  UpdateCursorForShadow();
  EXPECT_STREQ(cursor->GetName().CStr(), "tools/key");
  SetBoardHidingFlag(false);
  UpdateCursorForShadow();

  // After enabling, an update with the flag still false sees no change of the flag and leaves the
  // tool alone.
  SetCursorUpdateEnabled(1);
  UpdateCursorForShadow();  // no change of the flag: nothing
  EXPECT_STREQ(cursor->GetName().CStr(), "tools/key");
  SetBoardHidingFlag(true);
  UpdateCursorForShadow();
  EXPECT_STREQ(cursor->GetName().CStr(), "cursor/cursor");
  EXPECT_EQ(cursor->GetState(), 0);
  // A second update while the flag stays true changes nothing.
  UpdateCursorForShadow();
  SetBoardHidingFlag(false);
  UpdateCursorForShadow();
  EXPECT_STREQ(cursor->GetName().CStr(), "tools/key");
  EXPECT_EQ(cursor->GetState(), 2);

  // A shadow over the default cursor restores nothing.
  cursor->ResetCursor(true);
  SetBoardHidingFlag(true);
  UpdateCursorForShadow();
  // Setting a cursor while the board is hidden replaces what would be restored, so lifting the
  // flag keeps tools/alt.
  cursor->SetCursorByName("tools/alt", 1, "");  // changed while dark
  SetBoardHidingFlag(false);
  UpdateCursorForShadow();
  EXPECT_STREQ(cursor->GetName().CStr(), "tools/alt");
}

}  // namespace
