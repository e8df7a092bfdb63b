// The shape hint: descriptor parsing, fades driven by injected time, the
// delayed "EffShapeText" text, and what is drawn.
#include "game/pictures/shaper.h"

#include <gtest/gtest.h>

#include "game/data/gamedata.h"
#include "game/pictures/texteff.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

class ShaperTest : public ::testing::Test {
 protected:
  ShaperTest() {
    apple = shelf.Add("apple", 40, 40);
    pear = shelf.Add("pear", 40, 40);
    shelf.Add("frame", 60, 60);
    UseMainXml(true);
  }
  ~ShaperTest() override { GetMainXml().Clear(); }
  static void UseMainXml(bool withText) {
    TiXmlDocument& doc = GetMainXml();
    doc.Clear();
    doc.Parse(withText ? "<Main><TextEffects><EffShapeText x=\"10\" y=\"20\"/></TextEffects></Main>" : "<Main/>");
  }
  static void Run(Shaper_t& s, float dt, int steps) {
    for (int i = 0; i < steps; ++i) s.Update(dt);
  }

  LogCapture log;
  PictureShelf shelf;
  std::shared_ptr<TTexture> apple, pear;
};

TEST_F(ShaperTest, TheDescriptorNeedsFourParts) {
  struct Case {
    const char* descriptor;
    bool made;
    int32_t x, y;
    float fade, delay;
    bool background;
  } cases[] = {
      {"100,200,0.5,3", true, 100, 200, 0.5f, 3, false},
      {" 7 , 8 ,1,2,frame", true, 7, 8, 1, 2, true},
      {"1,2,1,2,missing", true, 1, 2, 1, 2, false},
      {"1,2,,0.5,3", true, 1, 2, 0.5f, 3, false},  // empty parts are dropped
      {"100,200,0.5", false, 0, 0, 0, 0, false},
      {"", false, 0, 0, 0, 0, false},
      {nullptr, false, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    auto shaper = CreateShaper(c.descriptor, true);
    const char* name = c.descriptor ? c.descriptor : "(null)";
    ASSERT_EQ(shaper != nullptr, c.made) << name;
    if (!shaper) continue;
    EXPECT_EQ(shaper->GetX(), c.x) << name;
    EXPECT_EQ(shaper->GetY(), c.y) << name;
    EXPECT_FLOAT_EQ(shaper->GetFadeTime(), c.fade) << name;
    EXPECT_FLOAT_EQ(shaper->GetTextDelay(), c.delay) << name;
    EXPECT_EQ(shaper->HasBackground(), c.background) << name;
  }
  EXPECT_TRUE(log.Contains("Invalid Shape Descr 100,200,0.5"));
  EXPECT_EQ(log.Count("Invalid Shape Descr"), 1);
}

TEST_F(ShaperTest, AShapeFadesInOverTheFadeTimeAndOutAgain) {
  auto s = CreateShaper("100,200,0.5,30", true);
  s->Advance(apple);
  EXPECT_EQ(s->GetShape(), apple);
  EXPECT_EQ(s->GetAlpha(), 0);
  Run(*s, 0.125f, 2);
  EXPECT_FLOAT_EQ(s->GetAlpha(), 0.5f);
  Run(*s, 0.125f, 2);
  EXPECT_FLOAT_EQ(s->GetAlpha(), 1);
  Run(*s, 0.125f, 1);  // the end clamps
  EXPECT_FLOAT_EQ(s->GetAlpha(), 1);
  EXPECT_FALSE(s->IsFading());
  // The same image again does not restart the fade.
  s->Advance(apple);
  EXPECT_FLOAT_EQ(s->GetAlpha(), 1);
  EXPECT_FALSE(s->IsFading());
  // Another image than the shown one is ignored by Start.
  s->Start(pear);
  EXPECT_FALSE(s->IsFading());
  s->Start(apple);
  Run(*s, 0.125f, 1);
  EXPECT_FLOAT_EQ(s->GetAlpha(), 0.75f);
  // A new shape during the fade-out fades in from nothing.
  s->Advance(pear);
  EXPECT_EQ(s->GetShape(), pear);
  EXPECT_EQ(s->GetAlpha(), 0);
  Run(*s, 0.25f, 3);
  s->Start(nullptr);
  Run(*s, 0.25f, 3);
  EXPECT_EQ(s->GetShape(), nullptr);
  EXPECT_FLOAT_EQ(s->GetAlpha(), 0);
}

TEST_F(ShaperTest, AFadeOfNoLengthEndsAtOnce) {
  auto s = CreateShaper("0,0,0,30", true);
  s->Advance(apple);
  s->Update(0.01f);
  EXPECT_EQ(s->GetAlpha(), 1);
  s->Start(nullptr);
  s->Update(0.01f);
  EXPECT_EQ(s->GetAlpha(), 0);
  EXPECT_EQ(s->GetShape(), nullptr);
}

TEST_F(ShaperTest, TheTextComesUpAfterTheDelayWithoutAShape) {
  auto s = CreateShaper("0,0,1,3", true);
  s->Advance(apple);
  Run(*s, 0.5f, 4);
  s->Start(apple);
  Run(*s, 0.5f, 3);  // the fade ends once the time passes the fade time
  ASSERT_EQ(s->GetShape(), nullptr);
  Run(*s, 0.5f, 6);  // three seconds without a shape: not yet more than the delay
  EXPECT_EQ(s->GetText(), nullptr);
  s->Update(0.5f);
  ASSERT_NE(s->GetText(), nullptr);
  // It stays through further updates, and the next shape removes it.
  Run(*s, 0.5f, 10);
  EXPECT_NE(s->GetText(), nullptr);
  s->Advance(pear);
  EXPECT_EQ(s->GetText(), nullptr);
}

TEST_F(ShaperTest, AMissingTextEntryIsTriedAgainAfterEveryDelay) {
  UseMainXml(false);
  auto s = CreateShaper("0,0,1,1", true);
  Run(*s, 0.75f, 4);
  EXPECT_EQ(s->GetText(), nullptr);
  UseMainXml(true);
  Run(*s, 0.75f, 1);  // the timer restarted at the failed attempt
  EXPECT_EQ(s->GetText(), nullptr);
  Run(*s, 0.75f, 1);
  EXPECT_NE(s->GetText(), nullptr);
}

TEST_F(ShaperTest, DrawShowsTheBackgroundAndShapeAtTheirCornerWithTheAlpha) {
  auto s = CreateShaper("100,200,1,3,frame", true);
  s->Draw();
  EXPECT_TRUE(shelf.draws.empty());
  s->Advance(apple);
  s->Update(0.25f);
  s->Draw();
  ASSERT_EQ(shelf.draws.size(), 2u);
  EXPECT_EQ(shelf.draws[0].name, "frame");
  EXPECT_EQ(shelf.draws[1].name, "apple");
  for (const PictureDraw& d : shelf.draws) {
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.y, 200);
    EXPECT_FLOAT_EQ(d.alpha, 0.25f);
    EXPECT_EQ(d.flags, 8);
  }
}

}  // namespace
