// The found item's card with its caption: when it starts, what it shows,
// and whom it tells that it has ended.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "game/data/gamedata.h"
#include "game/play/picttexteffect.h"
#include "game/pictures/pictsmall.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

const char* kInfos = R"(<Infos>
  <Info id="captioned"><fragm imgInfo="face" pos="0,0"/>
    <fragm text="#A caption" rect="0,0,80,20" font="" fh="12" color="0,0,0,255"/></Info>
  <Info id="bare"><fragm imgInfo="face" pos="0,0"/></Info>
  <Info id="textonly"><fragm text="#Words" rect="0,0,80,20" font="" fh="12" color="0,0,0,255"/></Info>
</Infos>)";

struct EffectRecorder : TEffHolder_t {
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) override {
    (void)keep;
    told.push_back(pict);
    names.push_back(effectName);
  }
  std::vector<PictSmall_t*> told;
  std::vector<std::string> names;
};

class PictTextEffectTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("card", 100, 80);
    Add("face", 10, 10);
    Add("found", 20, 20);
    SetEffects("<Fly><move t1='0' speed='4000'/></Fly>");
    GetInfosXml().Clear();
    GetInfosXml().Parse(kInfos);
    PictSmallDesc_t desc;
    desc.name = "found";
    item = new PictSmall_t(desc, false);
  }
  void TearDown() override {
    delete item;
    GetInfosXml().Clear();
    ScenePictTest::TearDown();
  }
  // An effect read from a PictTextEffect element with these attributes; key-item openings are counted.
  void Load(PictTextEffect_t& effect, const std::string& attributes) {
    TiXmlDocument doc;
    doc.Parse(("<PictTextEffect " + attributes + "/>").c_str());
    effect.Load(doc.RootElement());
    effect.SetKeyItemOpener([this](TBoardWidget*, const TSharedString& name) { opened.push_back(name.CStr()); });
  }

  PictSmall_t* item = nullptr;
  std::vector<std::string> opened;
  EffectRecorder listener;
};

TEST_F(PictTextEffectTest, WhenItStartsAndWhatItShows) {
  struct Case {
    const char* what;
    const char* attributes;
    bool starts, caption;
  } cases[] = {
      {"an info with a caption", "ShowInfoName='captioned' imgInfo='card' effect='Fly'", true, true},
      {"no second fragment: the card without caption", "ShowInfoName='bare' imgInfo='card' effect='Fly'", true,
       false},
      {"no effect name", "ShowInfoName='captioned' imgInfo='card' effect=''", false, false},
      {"an effect nobody describes", "ShowInfoName='captioned' imgInfo='card' effect='Nope'", false, false},
      {"no picture named", "ShowInfoName='captioned' effect='Fly'", false, false},
      {"an info without its picture", "ShowInfoName='textonly' imgInfo='card' effect='Fly'", false, false},
      {"an unknown info", "ShowInfoName='missing' imgInfo='card' effect='Fly'", false, false},
  };
  for (const Case& c : cases) {
    opened.clear();
    item->visible = true;
    PictTextEffect_t effect;
    Load(effect, c.attributes);
    EXPECT_EQ(effect.Start(nullptr, true, TVec2(300, 300), &listener, item), c.starts) << c.what;
    EXPECT_EQ(effect.IsRunning(), c.starts) << c.what;
    EXPECT_EQ(item->visible, !c.starts) << c.what;  // the found picture hides while its card plays
    EXPECT_EQ(opened.size(), c.starts ? 1u : 0u) << c.what;  // a failed start opens no key-item window
    EXPECT_EQ(effect.DrawCaption(), c.caption) << c.what;
  }
}

TEST_F(PictTextEffectTest, TheListenerLearnsTheEndWithTheFoundItem) {
  PictTextEffect_t effect;
  Load(effect, "ShowInfoName='captioned' imgInfo='card' effect='Fly' xPict='10' yPict='10'");
  ASSERT_TRUE(effect.Start(nullptr, false, TVec2(600, 400), &listener, item));
  EXPECT_TRUE(opened.empty());
  int frames = 0;
  while (effect.Update(0.05f) && frames < 200) ++frames;
  ASSERT_EQ(listener.told.size(), 1u);
  EXPECT_EQ(listener.told.front(), item);  // the item given to Start, not the card
  EXPECT_EQ(listener.names.front(), "Fly");
  EXPECT_FALSE(effect.IsRunning());
  EXPECT_FALSE(effect.Update(0.05f));
  // Released: it can start again.
  EXPECT_TRUE(effect.Start(nullptr, false, TVec2(600, 400), &listener, item));
}

// A card that waits before it flies goes at once when hurried (a click while
// it shows); once on its way there is nothing to hurry.
TEST_F(PictTextEffectTest, AHurriedCardStopsWaitingAndFlies) {
  SetEffects("<Wait time='30.5'><move t1='30' speed='4000'/></Wait>");
  PictTextEffect_t effect;
  Load(effect, "ShowInfoName='captioned' imgInfo='card' effect='Wait' xPict='10' yPict='10'");
  ASSERT_TRUE(effect.Start(nullptr, false, TVec2(600, 400), &listener, item));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(effect.Update(0.05f));
  EXPECT_TRUE(listener.told.empty());
  EXPECT_TRUE(effect.Hurry());
  EXPECT_TRUE(effect.Update(0.05f));
  EXPECT_FALSE(effect.Hurry());
  int frames = 0;
  while (effect.Update(0.05f) && frames < 40) ++frames;
  EXPECT_LT(frames, 40);
  ASSERT_EQ(listener.told.size(), 1u);
  EXPECT_EQ(listener.told.front(), item);
}

}  // namespace
