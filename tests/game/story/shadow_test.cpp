#include "game/story/shadow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text/textblock.h"
#include "tests/game/story/handovertesting.h"

namespace {

constexpr char kSoundStep[] = "if(not(CSStep == nil)) then CSStep(0.016); end\t";

class ShadowTest : public HandOverTest {
 protected:
  // A screen script opens its screen over the shadow, as DoModal does.
  ShadowTest() {
    script.whileRunning = [this] {
      const std::string& ran = script.scripts.back();
      if (ran.rfind("DoModal('scripts/", 0) == 0 && ran != "DoModal('scripts/shadow.lua')") PushModal("screen");
    };
  }
  TShadow* Open(MapStyle style = {}) {
    TModalWindow* modal = PushModal("sShadow", 800, 600);
    auto* shadow = new TShadow;
    modal->AddChild(shadow, true);
    style.values["w"] = 800.0;
    style.values["h"] = 600.0;
    shadow->Init(style);
    shadow->PostInit(style);
    return shadow;
  }
  // Ticks until the shadow has acted at its end (or the budget is spent); the tick count.
  int TicksToEnd(TShadow* shadow, int budget = 1000) {
    const size_t before = script.scripts.size();
    for (int tick = 1; tick <= budget; ++tick) {
      shadow->Update();
      for (size_t i = before; i < script.scripts.size(); ++i) {
        if (script.scripts[i] == "PopModal('sShadow')") return tick;
      }
    }
    return -1;
  }
  long Count(const std::string& line) const { return std::count(script.scripts.begin(), script.scripts.end(), line); }
  void UseCommon(float shadowTime) {
    SetCommonFloatReader([shadowTime](const char* key, float def) {
      return std::string(key) == "shadowTime" ? shadowTime : def;
    });
  }
};

TEST_F(ShadowTest, FadesInSwapsTheScreensFadesOutAndEndsTheTransition) {
  const struct {
    float shadowTime;  // 0: the default
    bool snapshot;
    int inTicks, outTicks;
  } cases[] = {
      {0, false, 63, 63},
      {0.5f, false, 32, 32},
      // A snapshot swaps at once and fades out over four times the time.
      {0.55f, true, 1, 138},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shadowTime);
    SetUp();
    if (c.shadowTime > 0) UseCommon(c.shadowTime);
    script.scripts.clear();
    script.received.clear();
    CSWithSh("MainMenu", "scripts/maingame.lua", false, "");
    if (c.snapshot) TShadow::SetTexture(shelf.Add("snapshot", 1024, 1024));
    shelf.Add("backgrounds/sh1", 800, 600);
    TShadow* in = Open();
    EXPECT_FLOAT_EQ(in->GetAlpha(), 0.0f);
    EXPECT_EQ(TicksToEnd(in), c.inTicks);
    EXPECT_EQ(Count(kSoundStep), c.snapshot ? 1 : c.inTicks);
    const std::vector<std::string> swap(script.scripts.end() - 4, script.scripts.end());
    EXPECT_EQ(swap, (std::vector<std::string>{"PopModal('sShadow')", "PopModal('MainMenu')",
                                              "DoModal('scripts/maingame.lua')", "DoModal('scripts/shadow.lua')"}));
    EXPECT_FALSE(TShadow::FadingIn);

    // The fade-out window, as "scripts/shadow.lua" makes it, starts dark.
    TShadow* out = Open();
    EXPECT_FLOAT_EQ(out->GetAlpha(), 1.0f);
    if (c.snapshot) { EXPECT_STREQ(static_cast<RecordingTexture*>(out->GetBackground().get())->name.c_str(), "snapshot"); }
    script.scripts.clear();
    EXPECT_EQ(TicksToEnd(out), c.outTicks);
    EXPECT_EQ(Count(kSoundStep), 0);
    EXPECT_EQ(script.scripts, std::vector<std::string>{"PopModal('sShadow')"});
    EXPECT_TRUE(TShadow::FadingIn);
    manager.DispatchMessages();
    const auto ends = std::count_if(script.received.begin(), script.received.end(), [](const auto& r) {
      return r.type == TShadow::kTransitionEndMessage;
    });
    EXPECT_EQ(ends, 1);
    // Once done, later ticks change nothing.
    out->Update();
    EXPECT_EQ(script.scripts.size(), 1u);
    while (manager.GetTopModal() != screen) manager.PopModal();
    manager.DeletePendingWindows();
    // The snapshot was for one transition only.
    EXPECT_EQ(TShadow::SharedPicture, nullptr);
    SetCommonFloatReader(nullptr);
  }
}

// A screen that is taken down as it opens (its script failed, or it showed
// no way on) leaves the player at the main menu; the main menu itself is
// not tried twice.
TEST_F(ShadowTest, AScreenThatCannotBeShownLeadsToTheMainMenu) {
  script.whileRunning = nullptr;
  shelf.Add("backgrounds/sh1", 800, 600);
  for (const char* next : {"scripts/map.lua", "scripts/mainmenu.lua"}) {
    SCOPED_TRACE(next);
    script.scripts.clear();
    CSWithSh("MainMenu", next, false, "");
    TShadow* in = Open();
    TicksToEnd(in);
    const std::vector<std::string> opened = {"DoModal('" + std::string(next) + "')", "DoModal('scripts/mainmenu.lua')"};
    const bool again = std::string(next) != "scripts/mainmenu.lua";
    EXPECT_EQ(std::search(script.scripts.begin(), script.scripts.end(), opened.begin(), opened.end()) !=
                  script.scripts.end(),
              again);
    EXPECT_EQ(Count("DoModal('scripts/shadow.lua')"), 1);
    manager.PopModal();
  }
}

TEST_F(ShadowTest, ACaptionHoldsTheFullShadowOnce) {
  shelf.Add("backgrounds/sh1", 800, 600);
  shelf.Add("loc/sign", 100, 50);
  TShadow::SetChangeLocInfo({"Library", 2.5f, "loc/sign"});
  CSWithSh("MainGame", "scripts/maingame.lua", false, "");
  MapStyle style{{"text", std::string("f;20;100,300,600,40;255,255,255,255")},
                 {"texturePosX", std::string("400")}, {"texturePosY", std::string("200")}};
  TShadow* in = Open(style);
  ASSERT_NE(in->GetCaption(), nullptr);
  EXPECT_STREQ(in->GetCaption()->GetText().CStr(), "Library");
  // 157 steps of 16 ms hold 2.5 s; the tick that completes the fade is the first.
  EXPECT_EQ(TicksToEnd(in), 62 + 157);
  EXPECT_FLOAT_EQ(TShadow::ChangeLocInfo.time, 0.0f);
  EXPECT_TRUE(TShadow::ChangeLocInfo.text.IsEmpty());
  // The next transition shows none.
  manager.PopModal();
  CSWithSh("MainGame", "scripts/maingame.lua", false, "");
  TShadow* next = Open(style);
  EXPECT_TRUE(next->GetCaption()->GetText().IsEmpty());
  EXPECT_EQ(TicksToEnd(next), 63);
}

TEST_F(ShadowTest, AScriptTextRunsAsAChunkAtTheSwap) {
  CSWithSh("", "StartMap()", true, "missing/picture");
  TShadow* in = Open();
  // A missing background leaves nothing to draw; the timing stays.
  EXPECT_EQ(in->GetBackground(), nullptr);
  EXPECT_EQ(TicksToEnd(in), 63);
  const std::vector<std::string> swap(script.scripts.end() - 3, script.scripts.end());
  // No pop without a name; the chunk goes to the window script, not to DoModal.
  EXPECT_EQ(swap, (std::vector<std::string>{"PopModal('sShadow')", "StartMap()", "DoModal('scripts/shadow.lua')"}));
}

TEST_F(ShadowTest, TheWindowAnimationDrivesTheTicksOnItsModalsClock) {
  CSWithSh("Quoted'Name", "scripts/next.lua", false, "");
  Open();
  int ticks = 0;
  while (Count("DoModal('scripts/shadow.lua')") == 0 && ticks < 200) {
    time.Advance(16);
    Send(kEventIdle);
    ++ticks;
  }
  EXPECT_GE(ticks, 63);
  EXPECT_LE(ticks, 65);
  // A quote in a name cannot break the script line.
  EXPECT_EQ(Count("PopModal('Quoted\\'Name')"), 1);
}

}  // namespace
