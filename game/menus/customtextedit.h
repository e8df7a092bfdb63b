#pragma once
// The game's text field: letters (accented ones too, when the fonts draw
// them), digits and spaces (the underscore when allowed), any other
// character refused with a short red flash of the field, no pasting, a typing sound per accepted character, an initial
// text that the first click or key can clear (shown chosen until then),
// Enter handed to the window that holds the field, and a named window shown
// only while the field is not empty.

#include <cstdint>

#include "core/base/mersennetwister.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/clock.h"
#include "core/windows/textedit.h"

extern const TClassDescriptor kCustomTextEditClass;

class TCustomTextEdit : public TTextEdit {
 public:
  TCustomTextEdit();
  ~TCustomTextEdit() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TCustomTextEdit"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  // The initial text that the first click or key clears is drawn chosen.
  // A refused character flashes the field red for a moment.
  void Draw() override;
  bool Update() override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool AllowEdit(int32_t kind, uint8_t character) override;

  // For every field of the process.
  static void SetAllowUnderscore(bool allow);
  static bool GetAllowUnderscore();

  bool IsInitialTextCleared() const { return initialTextCleared_; }
  bool IsRefusalShown() const;
  const TSharedString& GetEnableWindow() const { return enableWindow_; }
  TAssetMap& GetSounds() { return sounds_; }

 private:
  void ClearInitialText();
  void PlayTypingSound();
  void UpdateEnableWindow(int32_t delta);
  void ShowRefusal();

  TAssetMap sounds_;
  TMersenneTwister random_;
  bool initialTextCleared_ = true;
  TSharedString enableWindow_;
  TClock refusalClock_;
  bool refusalShown_ = false;
  // Frames drawn with the flash: a slow frame never swallows it whole.
  int32_t refusalFramesDrawn_ = 0;
};
