// The letter that closes a location: loading, its flight and its states.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "game/play/infogameletter.h"
#include "game/ui/animbutton.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// OK button at (350, 400), 100 x 40; the click point (400, 420) below lies inside it.
const char* kButton = "<butLetter_ok descript='butLetter_ok;350,400,100,40;f;0,0,0,255;0,0,0,255;12'/>";

class LetterTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("paper", 200, 100);
  }
  // Wraps the attributes and children in an InfogameLetter element; children default to the OK
  // button, and the result is Load's.
  bool Load(InfogameLetter_t& letter, const std::string& attributes, const std::string& children = kButton) {
    TiXmlDocument doc;
    doc.Parse(("<InfogameLetter " + attributes + ">" + children + "</InfogameLetter>").c_str());
    return letter.Load(*doc.RootElement());
  }
};

// Velocity is distance over flight time: (400 - 100) / 2 = 150 and (300 - 700) / 2 = -200, and at
// dt 0.5 the 2 s flight reports arrival on update 5. With time 0 the velocity is (300000,
// -400000), as if the flight took 0.001 s, and arrival comes on update 2. A letter already at its
// target has zero velocity and arrives on update 1.
TEST_F(LetterTest, TheFlight) {
  struct Case {
    const char* what;
    const char* attributes;
    float dt;
    float vx, vy;
    int updatesToArrive;  // the update that reports arrival, counted from 1
  } cases[] = {
      {"two seconds up and right", "texture='paper' startX='100' startY='700' dstX='400' dstY='300' timeMoveToPoint='2'",
       0.5f, 150, -200, 5},
      {"no flight time: one step past, then there",
       "texture='paper' startX='100' startY='700' dstX='400' dstY='300' timeMoveToPoint='0'", 0.016f, 300000,
       -400000, 2},
      {"already there", "texture='paper' startX='50' startY='50' dstX='50' dstY='50'", 0.016f, 0, 0, 1},
  };
  for (const Case& c : cases) {
    InfogameLetter_t letter;
    ASSERT_TRUE(Load(letter, c.attributes)) << c.what;
    EXPECT_NEAR(letter.GetVelocity().x, c.vx, 1) << c.what;
    EXPECT_NEAR(letter.GetVelocity().y, c.vy, 1) << c.what;
    letter.SetState(InfogameLetter_t::kFlying);
    int updates = 1;
    while (!letter.Update(c.dt) && updates < 1000) ++updates;
    EXPECT_EQ(updates, c.updatesToArrive) << c.what;
  }
  InfogameLetter_t letter;
  ASSERT_TRUE(Load(letter, "texture='paper' startX='100' startY='700' dstX='400' dstY='300' timeMoveToPoint='2'"));
  // A letter that is not flying reports true at once and stays at its start.
  EXPECT_TRUE(letter.Update(0.5f));  // hidden: not flying, nothing moves
  EXPECT_FLOAT_EQ(letter.GetPosition().x, 100);
}

TEST_F(LetterTest, ALetterNeedsItsPictureAndItsButton) {
  InfogameLetter_t complete, noButton, noTexture;
  // The caption time defaults to 3, and textureForChangeLoc becomes the caption's picture name.
  EXPECT_TRUE(Load(complete, "texture='paper' textureForChangeLoc='dusk'"));
  EXPECT_TRUE(complete.GetCaption().text.IsEmpty());  // no caption text named
  EXPECT_FLOAT_EQ(complete.GetCaption().time, 3.0f);
  EXPECT_EQ(complete.GetCaption().textureName, TSharedString("dusk"));
  // Load fails without the button or without a texture.
  EXPECT_FALSE(Load(noButton, "texture='paper'", ""));
  EXPECT_FALSE(Load(noTexture, ""));
}

TEST_F(LetterTest, OnlyTheOpenLetterTakesTheMouse) {
  InfogameLetter_t letter;
  ASSERT_TRUE(Load(letter, "texture='paper'"));
  const TPixelPoint onButton(400, 420);
  // Hidden, flying and closed letters take no click; IsActive holds while flying and while open.
  for (int32_t state : {InfogameLetter_t::kHidden, InfogameLetter_t::kFlying, InfogameLetter_t::kClosed}) {
    letter.SetState(state);
    EXPECT_FALSE(letter.OnMouseDown(onButton)) << state;
    EXPECT_EQ(letter.IsActive(), state == InfogameLetter_t::kFlying) << state;
  }
  letter.SetState(InfogameLetter_t::kOpen);
  EXPECT_TRUE(letter.IsActive());
  EXPECT_TRUE(letter.OnMouseDown(onButton));
  // Even when the letter is open, a point off the button is not taken.
  EXPECT_FALSE(letter.OnMouseDown(TPixelPoint(10, 10)));
}

}  // namespace
