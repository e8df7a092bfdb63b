/*
 * Runs the options dialog as a board widget. PostInit reads the test sound, test length, thumb
 * width and curve from the style. It then sets the switches from the profile and each slider from
 * its stored volume. Slider messages go to OnSliderChanged, which sets the group volume at once
 * and may start a test sound; Update stops that sound after testLength_. OK saves the volumes and
 * pops the dialog from the modal stack with kAccepted.
 */
#include "game/menus/options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/files/prefs.h"
#include "core/runtime/message.h"
#include "core/sound/sound.h"
#include "core/windows/button.h"
#include "core/windows/slider.h"
#include "core/windows/windowstyle.h"
#include "game/data/playerprofiles.h"
#include "game/data/xmldocs.h"
#include "game/ui/buttonnames.h"
#include "game/host/gameglobals.h"
#include "game/host/gamehost.h"
#include "game/ui/cursormanager.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"

constinit const TClassDescriptor kOptionsClass{"TOptions", &kBoardWidgetClass, &MakeInstance<TWindow, TOptions>};

namespace {

const char kOptionsName[] = "OptionsWindow";
const char kEffectsSlider[] = "sfxlevelslider";
const char kMusicSlider[] = "musiclevelslider";
const char kAmbientSlider[] = "ambientlevelslider";
// Extra wait after the test sound stops before another may start, in the units GetFrameStep adds
// to testTime_.
constexpr float kTestPause = 0.08f;

// Script entry points: object is the TOptions bound in the constructor, and each returns 0, so the
// script gets no values.
int ScriptSaveVolumes(qxlua::lua_State*, void* object) {
  static_cast<TOptions*>(object)->SaveVolumes();
  return 0;
}
int ScriptAdjustFSButton(qxlua::lua_State*, void* object) {
  static_cast<TOptions*>(object)->AdjustFSButton();
  return 0;
}
int ScriptAddBoardWidget(qxlua::lua_State*, void* object) {
  static_cast<TOptions*>(object)->AddBoardWidget();
  return 0;
}

// "%f" / "%d" keys keep the value they had when the text is not a number.
void ReadFloat(const TWindowStyle& style, const char* key, float& value) {
  const TSharedString text = style.GetString(key, TSharedString());
  float v = 0;
  // The value changes only when exactly one finite number is scanned, so a missing key, "abc" or
  // an infinite value keeps the default.
  if (!text.IsEmpty() && ScanFloats(text.CStr(), {&v}) == 1 && std::isfinite(v)) value = v;
}
void ReadInt(const TWindowStyle& style, const char* key, int32_t& value) {
  const TSharedString text = style.GetString(key, TSharedString());
  int v = 0;
  if (!text.IsEmpty() && ScanInts(text.CStr(), {&v}) == 1) value = v;
}

// Null when there are no player profiles; every caller here checks it.
TPrefs* Prefs() {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  return profiles ? &profiles->Prefs() : nullptr;
}

}  // namespace

TOptions::TOptions() : TBoardWidget(kOptionsName, true) {
  SetName(kOptionsName);
  // The globals hold this pointer, so the destructor unbinds the same three names.
  BindScriptGlobal("SaveVolumes", this, &ScriptSaveVolumes);
  BindScriptGlobal("AdjustFSButton", this, &ScriptAdjustFSButton);
  BindScriptGlobal("AddBoardWidget", this, &ScriptAddBoardWidget);
}

TOptions::~TOptions() {
  UnbindScriptGlobal("SaveVolumes", this);
  UnbindScriptGlobal("AdjustFSButton", this);
  UnbindScriptGlobal("AddBoardWidget", this);
}

TWindow* TOptions::Create() { return new TOptions; }
TClassId TOptions::ClassId() { return &kOptionsClass; }

void TOptions::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, kOptionsName);
}

// Volumes stay within 0..1 whatever the curve parameter; the divisions are
// guarded for k = 1 and k = -0.2.
float TOptions::VolumeFromSliderValue(float s, float k) {
  // Below 0.1 the slider value is scaled by 1+5k; above it, k pulls the value. With k=0.2: s=0.05
  // gives 0.1, s=0.5 gives 0.5+0.2*(0.55-0.5)=0.51, and s=1 gives 0.91. With k=0 the volume equals
  // s, and a NaN result becomes 0.
  const float v = s < 0.1f ? s * (1 + 5 * k) : s + k * (k + 0.35f - s);
  return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
}

float TOptions::SliderValueFromVolume(float v, float k) {
  float s;
  // Inverts VolumeFromSliderValue branch by branch, split at the low branch's volume for s=0.1.
  // With k=0.2 that split is 0.2, and v=0.51 gives (0.51-0.11)/0.8=0.5.
  if (v < (5 * k + 1) * 0.1f) {
    // k=-0.2 zeroes this divisor and gives 0; k=1 zeroes the one below and gives 1.
    s = 5 * k + 1 != 0 ? v / (5 * k + 1) : 0.0f;
  } else {
    s = 1 - k != 0 ? (v - k * (k + 0.35f)) / (1 - k) : 1.0f;
  }
  return std::clamp(std::isfinite(s) ? s : 0.0f, 0.0f, 1.0f);
}

TSlider* TOptions::FindSlider(const char* name) const {
  return TSlider::Cast(const_cast<TOptions*>(this)->FindChild(name, -1));
}

float TOptions::VolumeFromSlider(const char* name) const {
  TSlider* slider = FindSlider(name);
  return slider ? VolumeFromSliderValue(slider->GetValue(), curve_) : 0.0f;
}

// The style values are read before TBoardWidget::PostInit and the slider setup, so curve_ is in
// place when SetSliderFromVolume converts the stored volumes.
void TOptions::PostInit(const TWindowStyle& style) {
  const TSharedString testSound = style.GetString("TestSound", TSharedString());
  if (!testSound.IsEmpty()) {
    effectsTest_.SetSound(TSound::Get(testSound, true, kEffectsGroup));
    ambientTest_.SetSound(TSound::Get(testSound, true, kAmbientGroup));
    musicTest_.SetSound(TSound::Get(testSound, true, kMusicGroup));
  }
  ReadFloat(style, "PlayTestSoundLength", testLength_);
  ReadInt(style, "sliderBoderwidth", thumbWidth_);
  ReadFloat(style, "AddCoefIncreaseVol", curve_);
  TBoardWidget::PostInit(style);
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  SetToggle("fullscreen", profiles && profiles->IsFullScreen());
  SetToggle("CustomCursor", GetCursorManager()->IsCustomCursor());
  TPrefs* prefs = Prefs();
  SetToggle("mutebox", prefs && profiles && prefs->GetInt("soundoff", 0, profiles->GetCurrentUser()) == 1);
  SetSliderFromVolume(kAmbientSlider, "ambientlevel");
  SetSliderFromVolume(kEffectsSlider, "soundlevel");
  SetSliderFromVolume(kMusicSlider, "musiclevel");
  AddButton(style.GetString("butok", TSharedString()).CStr());
  GetCursorManager()->ResetCursor(true);
}

void TOptions::SetToggle(const char* name, bool on) {
  if (TButton* button = TButton::Cast(FindChild(name, -1))) button->SetToggleState(on);
}

void TOptions::SetSliderFromVolume(const char* name, const char* key) {
  TSlider* slider = FindSlider(name);
  if (!slider) return;
  TPrefs* prefs = Prefs();
  const int32_t stored =
      prefs ? prefs->GetInt(key, PlayerProfiles_t::kDefaultVolumeLevel, 0) : PlayerProfiles_t::kDefaultVolumeLevel;
  slider->SetValue(SliderValueFromVolume(float(stored / 1000.0), curve_), false);
}

void TOptions::SetSliderFromMouse(TSlider* slider) {
  const TPixelRect rect = slider->GetScreenRect();
  // The track is the slider's width minus one thumb, with the thumb's centre at the click. Left
  // 100, right 320 and thumb 20 give a span of 200, and a click at x 210 gives
  // (210-100-10)/200=0.5. A span of zero or less returns first.
  const float span = float(rect.right - thumbWidth_ - rect.left);
  if (span <= 0) return;
  const float x = float(GetLastClickPosition().x);
  slider->SetValue((x - float(rect.left) - 0.5f * float(thumbWidth_)) / span, false);
}

void TOptions::SaveVolumes() {
  TPrefs* prefs = Prefs();
  if (!prefs) return;
  const struct {
    const char* slider;
    const char* key;
  } volumes[] = {{kAmbientSlider, "ambientlevel"}, {kEffectsSlider, "soundlevel"}, {kMusicSlider, "musiclevel"}};
  for (const auto& v : volumes) {
    // Only sliders that exist write their key, and the value is truncated: 0.5126 is stored as
    // 512.
    if (FindSlider(v.slider)) prefs->SetInt(v.key, int32_t(VolumeFromSlider(v.slider) * 1000), 0, true);
  }
}

void TOptions::AdjustFSButton() {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  SetToggle("fullscreen", !(profiles && profiles->IsFullScreen()));
}

void TOptions::AddBoardWidget() { GetModalStack()->Add(this, 0); }

bool TOptions::OnSliderChanged(const TSharedString& name) {
  GameSound_t* test = nullptr;
  bool* skip = nullptr;
  const float v = VolumeFromSlider(name.CStr());
  GameHost_t& host = GetGameHost();
  // The effects slider also sets group 0. Any other name but music falls to ambience, and
  // OnMessage lets only the three slider names through.
  if (name == kEffectsSlider) {
    host.SetGroupVolume(kEffectsGroup, v);
    host.SetGroupVolume(0, v);
    test = &effectsTest_;
    skip = &skipEffects_;
  } else if (name == kMusicSlider) {
    host.SetGroupVolume(kMusicGroup, v);
    test = &musicTest_;
    skip = &skipMusic_;
  } else {
    host.SetGroupVolume(kAmbientGroup, v);
    test = &ambientTest_;
    skip = &skipAmbient_;
  }
  // Each slider's skip flag starts true and is cleared after its first change, so that first
  // change plays nothing. Later changes play unless a test is still within testLength_ plus
  // kTestPause.
  if (!*skip && !testPlaying_ && test->GetSound()) {
    test->Play(true);
    testPlaying_ = true;
  }
  *skip = false;
  return true;
}

bool TOptions::OnMessage(TMessage* message) {
  if (!message) return false;
  const TSharedString& name = message->GetName();
  const int32_t type = message->GetType();
  // A press of any other button returns false, so the message goes on. OK saves before popping the
  // dialog.
  if (type == kButtonPress) {
    if (!IsButtonName(name, "ok")) return false;
    SaveVolumes();
    GetModalStack()->PopModal(this, kAccepted, true);
    return true;
  }
  if (type != kSliderValChanged && type != kSliderPageUp && type != kSliderPageDown) return false;
  if (!(name == kEffectsSlider || name == kMusicSlider || name == kAmbientSlider)) return false;
  TSlider* slider = FindSlider(name.CStr());
  if (!slider) return false;
  // Page up and page down do not page: they put the slider at the last click position.
  if (type == kSliderValChanged) return OnSliderChanged(name);
  SetSliderFromMouse(slider);
  return true;
}

bool TOptions::Update() {
  TBoardWidget::Update();
  // Alt+Enter switches the display while the window is open: the switch
  // shows what the display does.
  if (TButton* full = TButton::Cast(FindChild("fullscreen", -1))) {
    PlayerProfiles_t* profiles = GetPlayerProfiles();
    const bool on = profiles && profiles->IsFullScreen();
    if (full->GetToggleState() != on) full->SetToggleState(on);
  }
  // With a length of 0.5, the stops begin past 0.5 and testPlaying_ clears past 0.58; Stop runs on
  // every frame in between.
  if (testPlaying_) {
    testTime_ += GetFrameStep();
    if (testTime_ > testLength_) {
      effectsTest_.Stop();
      ambientTest_.Stop();
      musicTest_.Stop();
    }
    if (testTime_ > testLength_ + kTestPause) {
      testPlaying_ = false;
      testTime_ = 0;
    }
  }
  GetOverlay()->Update(GetFrameStep());
  return true;
}

void TOptions::Draw() {
  TBoardWidget::Draw();
  // The overlay draws after the widget, over it.
  GetOverlay()->Draw();
}
