// Tools on close-up screens: which pictures a tool may take, where a use
// acts, and the flash light's drawing over a dark screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/graphics/texture.h"
#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/play/screens/gamescreenset.h"
#include "game/play/screens/lightmask.h"
#include "game/play/tools/flashlighttool.h"
#include "game/play/tools/tool.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

class ScreenToolsTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    for (const char* name : {"back", "chest", "coin", "lamp_"}) Add(name, 40, 40);
    Add("shade", 8, 8);
  }
  void TearDown() override {
    set.reset();
    picts.reset();
    ScenePictTest::TearDown();
  }
  void Build(const std::string& items, const std::string& screens) {
    set.reset();
    document.Clear();
    document.Parse(("<Level><Pict>" + items + "</Pict><ScreenInfo>" + screens + "</ScreenInfo></Level>").c_str());
    desc = std::make_unique<PictMixDesc_t>();
    desc->Load(*document.RootElement()->FirstChildElement("Pict"));
    picts = std::make_unique<PictMix_t>(desc.get(), 0, 0, 1.0f, 0, nullptr);
    set = std::make_unique<GameScreenSet_t>(picts.get(), document.RootElement()->FirstChildElement("ScreenInfo"),
                                            nullptr);
  }
  static std::unique_ptr<Tool_t> MakeTool(const char* id, std::vector<int32_t> screens) {
    std::unique_ptr<Tool_t> tool(Tool_t::Create(id, nullptr, nullptr));
    tool->id = id;
    tool->useForScreen = std::move(screens);
    return tool;
  }
  PictSmall_t* Pict(const char* name) const { return picts->FindPict(name); }

  TiXmlDocument document;
  std::unique_ptr<PictMixDesc_t> desc;
  std::unique_ptr<PictMix_t> picts;
  std::unique_ptr<GameScreenSet_t> set;
};

TEST_F(ScreenToolsTest, MatchesToolRules) {
  Build("<Item name='back'/><Item name='coin' screen='2'/><Item name='chest' screen='3' ForTool='Key'/>",
        "<screen needTool='0'/><screen toolIdForObjSelect='FlashLight'/>");
  auto key = MakeTool("Key", {3});
  auto light = MakeTool("FlashLight", {3});
  struct Case {
    int32_t screen;
    const char* pict;
    const Tool_t* tool;
    bool matches;
  } cases[] = {
      {3, "chest", key.get(), true},     // the picture's own tool in hand
      {3, "chest", light.get(), false},  // another tool
      {3, "chest", nullptr, false},      // bare hand
      {2, "coin", nullptr, true},        // a screen without a selecting tool
      {2, "coin", key.get(), false},
      {3, "coin", light.get(), true},    // the screen's selecting tool
      {3, "coin", key.get(), false},
      {1, "coin", key.get(), false},     // no such screen: only bare-handed
      {1, "coin", nullptr, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(set->MatchesTool(c.screen, Pict(c.pict), c.tool), c.matches)
        << c.screen << " " << c.pict << " " << (c.tool ? c.tool->id : "none");
}

TEST_F(ScreenToolsTest, UseActsOnTheOpenScreensPicturesOrOnTheSceneWhereAllowed) {
  Build("<Item name='back'/><Item name='chest' pos='100,100' ForTool='Key'/>"
        "<Item name='coin' pos='10,10' screen='2' ForTool='Key'/>",
        "<screen x='0' y='0' w='300' h='300' needTool='0'/>");
  auto key = MakeTool("Key", {2});
  std::string usedOn;
  // Not usable on the scene: the chest stays locked.
  EXPECT_FALSE(set->UseTool(TPixelPoint(110, 110), 1, key.get(), usedOn));
  EXPECT_TRUE(Pict("chest")->visible);
  EXPECT_TRUE(set->WasToolUsed());
  set->OnMouseUp();
  EXPECT_FALSE(set->WasToolUsed());
  // On the open close-up it acts on that screen's pictures.
  EXPECT_TRUE(set->UseTool(TPixelPoint(20, 20), 2, key.get(), usedOn));
  EXPECT_EQ(usedOn, "coin");
  EXPECT_FALSE(Pict("coin")->visible);
  // Without a tool nothing is used.
  EXPECT_FALSE(set->UseTool(TPixelPoint(20, 20), 2, nullptr, usedOn));
  EXPECT_TRUE(usedOn.empty());
  auto sceneKey = MakeTool("Key", {1});
  EXPECT_TRUE(set->UseTool(TPixelPoint(110, 110), 1, sceneKey.get(), usedOn));
  EXPECT_EQ(usedOn, "chest");
}

TEST_F(ScreenToolsTest, FlashLightDrawsOnlyOverADarkScreenUnderThePointer) {
  Build("<Item name='back'/><Item name='coin' pos='20,20' screen='2'/><Item name='lamp_' pos='60,60' screen='2'/>"
        "<Item name='chest' pos='0,0' screen='3'/>",
        "<screen x='0' y='0' w='200' h='200' needTool='0' shadowScreen='shade;0,0,200,200;0;0.8'/>"
        "<screen x='0' y='0' w='200' h='200' needTool='0'/>");
  auto light = MakeTool("FlashLight", {2, 3});
  const TPixelRect clip(0, 0, 199, 199);
  ASSERT_NE(set->GetScreen(2)->lightMask, nullptr);
  EXPECT_EQ(set->GetScreen(2)->lightMask->GetWidth(), kLightMaskSize);
  struct Case {
    int32_t screen;
    float x, y;
    std::vector<std::string> drawn;
  } cases[] = {
      {2, 100, 100, {"coin", "lamp_"}},
      {3, 100, 100, {}},   // no overlay: no light
      {2, 250, 100, {}},   // pointer outside the screen
      {2, 0, 100, {}},     // the screen's edge is outside
      {2, 100, 200, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(DrawNames([&] { light->Draw(c.x, c.y, set->GetScreen(c.screen), clip); }), c.drawn);
  }
  // The shadow picture leans and fades with its distance from the light.
  DrawNames([&] { light->Draw(100, 100, set->GetScreen(2), clip); });
  ASSERT_EQ(draws.size(), 2u);
  const float d = 100.0f - 60.0f - 0.5f * 18.0f;  // g = 0.2 x 90
  EXPECT_FLOAT_EQ(draws[1].alpha, 0.9f - d * 0.005f);
  EXPECT_FLOAT_EQ(draws[1].transform.row[1].x, d * 0.005f);
  EXPECT_FLOAT_EQ(draws[0].alpha, 1.0f);
  EXPECT_FLOAT_EQ(draws[0].transform.row[1].x, 0.0f);
  // Nothing without a screen.
  EXPECT_TRUE(DrawNames([&] { light->Draw(100, 100, nullptr, clip); }).empty());
}

TEST_F(ScreenToolsTest, FlashLightOnARoundScreenIsCutToTheCircleAndRestored) {
  Build("<Item name='back'/><Item name='coin' pos='20,20' screen='2'/>",
        "<screen x='0' y='0' w='400' h='400' needTool='0' CircleClip='1' shadowScreen='shade;0,0,400,400;0;1'/>");
  GameScreen_t* screen = set->GetScreen(2);
  ASSERT_EQ(screen->lightAlpha.size(), size_t(kLightMaskSize) * kLightMaskSize);
  auto* light = static_cast<FlashLightTool_t*>(MakeTool("FlashLight", {2}).release());
  std::unique_ptr<Tool_t> owner(light);
  const TPixelRect clip(0, 0, 400, 400);
  auto alphaAt = [&](int32_t x, int32_t y) {
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(screen->lightMask->Lock(pixels, pitch));
    const uint32_t a = pixels[y * pitch + x] >> 24;
    screen->lightMask->Unlock();
    return a;
  };
  // Near the rim: the mask's corner texel (dark) lies outside the circle.
  DrawNames([&] { light->Draw(40, 40, screen, clip); });
  EXPECT_TRUE(light->masked);
  EXPECT_EQ(alphaAt(0, 0), 0u);
  // In the middle the light lies wholly inside: the mask is whole again.
  DrawNames([&] { light->Draw(218, 218, screen, clip); });
  EXPECT_FALSE(light->masked);
  EXPECT_EQ(alphaAt(0, 0), 255u);
  EXPECT_EQ(alphaAt(90, 90), 0u);
}

}  // namespace
