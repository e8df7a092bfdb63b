#pragma once
// The options dialog: three volume sliders (effects, music, ambience) that
// change their sound group at once and play a short test sound, the full
// screen, game cursor and mute switches (toggled by its script), and OK,
// which stores the volumes in the players' preferences and closes it.

#include "game/sound/gamesound.h"
#include "game/ui/boardwidget.h"

class TSlider;

extern const TClassDescriptor kOptionsClass;

class TOptions : public TBoardWidget {
 public:
  enum : int32_t { kEffectsGroup = 1000, kMusicGroup = 1001, kAmbientGroup = 1002, kAccepted = 3 };

  TOptions();
  ~TOptions() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TOptions"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool Update() override;
  void Draw() override;

  void SaveVolumes();
  void AdjustFSButton();
  void AddBoardWidget();

  // The curve between a slider's place and its volume, with parameter k.
  static float VolumeFromSliderValue(float s, float k);
  static float SliderValueFromVolume(float v, float k);
  float VolumeFromSlider(const char* name) const;
  bool IsTestPlaying() const { return testPlaying_; }

 private:
  TSlider* FindSlider(const char* name) const;
  void SetSliderFromVolume(const char* slider, const char* key);
  void SetSliderFromMouse(TSlider* slider);
  void SetToggle(const char* button, bool on);
  bool OnSliderChanged(const TSharedString& name);

  GameSound_t effectsTest_;
  GameSound_t ambientTest_;
  GameSound_t musicTest_;
  int32_t thumbWidth_ = 0;
  float curve_ = 0;
  bool testPlaying_ = false;
  float testTime_ = 0;
  float testLength_ = 0;
  bool skipEffects_ = true;
  bool skipAmbient_ = true;
  bool skipMusic_ = true;
};
