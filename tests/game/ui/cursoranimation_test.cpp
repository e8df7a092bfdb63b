// The game cursor's animated state through the program's factory: the scene's
// "CursorQuest" element becomes an animated picture that plays at the pointer.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "core/files/packfile.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorpictanimation.h"
#include "game/ui/cursorplatform.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

class QuietPointer : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>&) override {}
  void SetHardwareCursor(bool) override {}
  bool IsArrowShown() const override { return false; }
  void ShowArrow(bool) override {}
};

class CursorAnimationTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    SetCursorPlatform(&pointer);
    InstallCursorPictAnimation();
    for (const char* f : {"f0", "f1"}) Add(f, 10, 10);
    RegisterMemoryFile("cursor/quest.xml", kAnim, sizeof kAnim - 1);
  }
  void TearDown() override {
    DestroyCursorManager();
    SetCursorAnimationFactory(nullptr);
    SetCursorPlatform(nullptr);
    ScenePictTest::TearDown();
  }
  static constexpr char kAnim[] = "<anim delay='100'><frame name='f0'/><frame name='f1'/></anim>";
  QuietPointer pointer;
};

TEST_F(CursorAnimationTest, TheQuestCursorPlaysAtThePointer) {
  TiXmlDocument doc;
  doc.Parse("<CursorQuest name='cursor/quest.xml'/>");
  CursorManager_t& cursor = *GetCursorManager();
  cursor.SetCursorPict(doc.RootElement());
  ASSERT_NE(cursor.GetAnimation(), nullptr);
  EXPECT_FALSE(cursor.GetAnimation()->IsPlaying());
  EXPECT_TRUE(cursor.SetCursorByName("quest", 6, ""));
  EXPECT_EQ(cursor.GetState(), 6);
  EXPECT_TRUE(cursor.GetAnimation()->IsPlaying());
  cursor.SetPos(100, 200);
  ASSERT_EQ(DrawNames([&] { cursor.Draw(); }), std::vector<std::string>{"f0"});
  EXPECT_FLOAT_EQ(draws[0].x, 105);  // the 10 x 10 frame's centre, its corner at the pointer
  EXPECT_FLOAT_EQ(draws[0].y, 205);
  cursor.UpdateAnimation(0.15f);
  cursor.SetPos(300, 50);
  ASSERT_EQ(DrawNames([&] { cursor.Draw(); }), std::vector<std::string>{"f1"});
  EXPECT_FLOAT_EQ(draws[0].x, 305);
  // A missing animation file gives no animation: state 6 falls back to the default cursor.
  TiXmlDocument missing;
  missing.Parse("<CursorQuest name='cursor/none.xml'/>");
  cursor.SetCursorPict(missing.RootElement());
  EXPECT_EQ(cursor.GetAnimation(), nullptr);
  cursor.ResetCursor(false);
  EXPECT_TRUE(cursor.SetCursorByName("quest", 6, ""));
  EXPECT_EQ(cursor.GetState(), 0);
}

}  // namespace
