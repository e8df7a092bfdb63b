/*
 * Tests the options window. Open builds it the way its script does: one TOptions with three volume
 * sliders and three switches, inside an 800 x 600 modal with an OK button. The steps run in this
 * order: Init, then the named children are added, then the opener goes on the modal stack, and
 * PostInit runs last. PostInit finds the controls by name and sets them from the prefs and the
 * host. Moving a slider sets its sound groups at once. The prefs change only when OK is pressed,
 * scaled by 1000 (slider 0.25 is stored as 250), and a restart reads them back.
 */
#include "game/menus/options.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/files/prefs.h"
#include "core/windows/button.h"
#include "core/windows/slider.h"
#include "tests/game/menus/menufixture.h"

namespace {

class OptionsTest : public PlayerMenuTest {
 protected:
  void SetUp() override {
    PlayerMenuTest::SetUp();
    // The prefs and the mute switch are read for the current user, so each test starts with a
    // fresh profile.
    GetPlayerProfiles()->CreateNewUser("Ann");
    opener = AddOpener(false);
  }
  // The window with its sliders and switches, as its script builds it.
  TOptions* Open(MapStyle style = {}) {
    TModalWindow* modal = PushModal("OptionsWindow", 800, 600);
    auto* options = new TOptions;
    modal->AddChild(options, true);
    style.values["w"] = 800.0;
    style.values["h"] = 600.0;
    // The OK button sits at x 700, which is where the storage test's click at (710, 10) lands.
    style.values["butok"] = Button("ok", 700);
    options->Init(style);
    // The sliders are 300 px wide from x 100, stacked at y 100, 150 and 200 in the order named.
    int y = 100;
    for (const char* name : {"sfxlevelslider", "musiclevelslider", "ambientlevelslider"}) {
      auto* slider = new TSlider;
      options->AddChild(slider, true);
      slider->Init(MapStyle{{"name", std::string(name)}, {"x", 100.0}, {"y", double(y)}, {"w", 300.0},
                            {"h", 20.0}, {"hslider", true}, {"sliderimage", std::string("b/n")}});
      y += 50;
    }
    for (const char* name : {"fullscreen", "CustomCursor", "mutebox"}) {
      auto* button = new TButton;
      options->AddChild(button, true);
      button->Init(MapStyle{{"name", std::string(name)}, {"type", 1.0}, {"w", 20.0}, {"h", 20.0}});
    }
    // The opener is put on the stack before PostInit so that closing with OK has a record to
    // report to (the "OptionsWindow 3" notice).
    GetModalStack()->Add(opener, 0);
    options->PostInit(style);
    return options;
  }
  TSlider* Slider(TOptions* options, const char* name) { return TSlider::Cast(options->FindChild(name, -1)); }
  bool Toggle(TOptions* options, const char* name) { return TButton::Cast(options->FindChild(name, -1))->GetToggleState(); }
  // Volumes are stored times 1000, so 500 here matches slider value 0.5.
  int32_t Stored(const char* key) { return GetPlayerProfiles()->Prefs().GetInt(key, -1, 0); }

  OpenerBoard* opener = nullptr;
};

// With k = 0 the curve is the identity. The lower branch gives 0.05 * (1 + 0.5) = 0.075. The upper
// branch gives 0.5 + 0.1 * (0.1 + 0.35 - 0.5) = 0.495. With k = 1 the upper branch gives 0.5 +
// 0.85, which is clamped to 1.
TEST_F(OptionsTest, TheCurveBetweenSliderAndVolume) {
  const struct {
    float k, slider, volume;
  } cases[] = {
      {0, 0, 0}, {0, 0.5f, 0.5f}, {0, 1, 1},
      {0.1f, 0.05f, 0.05f * 1.5f},                 // lower branch: s (1 + 5k)
      {0.1f, 0.5f, 0.5f + 0.1f * (0.45f - 0.5f)},  // upper branch: s + k (k + 0.35 - s)
      {1.0f, 0.5f, 1.0f},                          // clamped to 0..1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " " + std::to_string(c.slider));
    const float v = TOptions::VolumeFromSliderValue(c.slider, c.k);
    EXPECT_NEAR(v, c.volume, 1e-5);
    // A volume clamped to 1 no longer shows which slider value gave it, so the round trip is
    // checked only below k = 1.
    if (c.k < 1) {
      EXPECT_NEAR(TOptions::SliderValueFromVolume(v, c.k), c.slider, 1e-5);
    }
  }
  // Parameters that would divide by zero give a place on the rail.
  for (float k : {1.0f, -0.2f}) {
    const float s = TOptions::SliderValueFromVolume(0.5f, k);
    EXPECT_TRUE(s >= 0 && s <= 1) << k;
  }
}

TEST_F(OptionsTest, SlidersSetTheirGroupsAndOkStoresThemForTheNextStart) {
  // Pref 500 must open as slider 0.5.
  GetPlayerProfiles()->Prefs().SetInt("musiclevel", 500, 0, true);
  TOptions* options = Open();
  EXPECT_FLOAT_EQ(Slider(options, "musiclevelslider")->GetValue(), 0.5f);
  Slider(options, "musiclevelslider")->SetValue(0.25f, false);
  Slider(options, "sfxlevelslider")->SetValue(0.75f, false);
  Slider(options, "ambientlevelslider")->SetValue(0.125f, false);
  // Music drives group 1001 and ambient drives group 1002. The effects slider drives both 1000 and
  // group 0.
  EXPECT_FLOAT_EQ(host.groups[1001], 0.25f);
  EXPECT_FLOAT_EQ(host.groups[1000], 0.75f);
  EXPECT_FLOAT_EQ(host.groups[0], 0.75f);
  EXPECT_FLOAT_EQ(host.groups[1002], 0.125f);
  EXPECT_EQ(Stored("musiclevel"), 500);  // stored only on OK

  // The click hits OK: the opener hears answer 3 and all three volumes are written.
  Click(710, 10);
  EXPECT_EQ(notices, std::vector<std::string>{"OptionsWindow 3"});
  EXPECT_EQ(Stored("musiclevel"), 250);
  EXPECT_EQ(Stored("soundlevel"), 750);
  EXPECT_EQ(Stored("ambientlevel"), 125);
  // Settle lets the closing modal go, so the screen is on top again.
  Settle();
  EXPECT_EQ(manager.GetTopModal(), screen);

  // A restart applies the stored volumes and the window shows them again.
  DestroyPlayerProfiles();
  // Clearing the groups means only ApplyUserSettings can refill them from the stored prefs.
  host.groups.clear();
  StartProfiles();
  GetPlayerProfiles()->ApplyUserSettings();
  EXPECT_FLOAT_EQ(host.groups[1001], 0.25f);
  EXPECT_FLOAT_EQ(host.groups[1000], 0.75f);
  EXPECT_FLOAT_EQ(host.groups[1002], 0.125f);
  options = Open();
  EXPECT_FLOAT_EQ(Slider(options, "musiclevelslider")->GetValue(), 0.25f);
  EXPECT_FLOAT_EQ(Slider(options, "ambientlevelslider")->GetValue(), 0.125f);
}

TEST_F(OptionsTest, SwitchesShowTheDisplayCursorAndMute) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    // Each switch reads its own source: the host for full screen, the cursor manager (and host)
    // for the cursor, and the soundoff pref of the current user for mute.
    host.fullScreen = on;
    host.customCursor = on;
    GetCursorManager()->SetCustomCursor(on);
    GetPlayerProfiles()->Prefs().SetInt("soundoff", on ? 1 : 0, GetPlayerProfiles()->GetCurrentUser(), true);
    TOptions* options = Open();
    EXPECT_EQ(Toggle(options, "fullscreen"), on);
    EXPECT_EQ(Toggle(options, "CustomCursor"), on);
    EXPECT_EQ(Toggle(options, "mutebox"), on);
    // The script's full-screen command: the switch is set opposite, its own flip follows.
    options->AdjustFSButton();
    EXPECT_EQ(Toggle(options, "fullscreen"), !on);
    // The window and its stack record are both removed, so the next round opens as if for the
    // first time.
    manager.PopModal();
    Settle();
    GetModalStack()->PopModal(nullptr, 0, false);
  }
}

TEST_F(OptionsTest, TheFullScreenSwitchFollowsAltEnterWhileOpen) {
  host.fullScreen = true;
  TOptions* options = Open();
  ASSERT_TRUE(Toggle(options, "fullscreen"));
  for (bool on : {false, true}) {
    host.fullScreen = on;  // switched by the keys, not by the switch
    // Update polls the host, so the switch follows a change it did not cause.
    options->Update();
    EXPECT_EQ(Toggle(options, "fullscreen"), on);
  }
}

TEST_F(OptionsTest, ARailPressPutsTheThumbUnderThePointer) {
  // With border width 20 the thumb travels 300 - 20 = 280 px, starting 10 px into the rail. A
  // press 70 px past that start is 70 / 280 = 0.25.
  TOptions* options = Open(MapStyle{{"sliderBoderwidth", std::string("20")}});
  SetLastClickPosition(TPixelPoint{100 + 10 + 70, 110});  // 70 px into the 280-px travel
  // A rail press names the slider in the message. The thumb goes to the last click position
  // instead of paging.
  options->SendMessage(new TMessage(kSliderPageUp, "musiclevelslider", nullptr));
  EXPECT_NEAR(Slider(options, "musiclevelslider")->GetValue(), 0.25f, 1e-5);
  EXPECT_FLOAT_EQ(host.groups[1001], 0.25f);
}

// Without any sliders, PostInit and SaveVolumes must run without touching the stored 300. A slider
// message for an absent slider is left unhandled (false).
TEST_F(OptionsTest, MissingSlidersAreSkipped) {
  TModalWindow* modal = PushModal("OptionsWindow", 800, 600);
  auto* options = new TOptions;
  modal->AddChild(options, true);
  MapStyle style{{"w", 800.0}, {"h", 600.0}};
  options->Init(style);
  GetPlayerProfiles()->Prefs().SetInt("musiclevel", 300, 0, true);
  options->PostInit(style);
  options->SaveVolumes();
  EXPECT_EQ(Stored("musiclevel"), 300);
  TMessage changed(kSliderValChanged, "musiclevelslider");
  EXPECT_FALSE(options->OnMessage(&changed));
}

}  // namespace
