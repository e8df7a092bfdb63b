#pragma once
// The modal window at the bottom of the stack, sized to the display. It
// clears the display while nothing is stacked above it.

#include "core/base/colour.h"
#include "core/windows/modalwindow.h"

class TScreen : public TModalWindow {
 public:
  TScreen();

  static TClassId ClassId();
  const char* GetClassName() const override { return "TScreen"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Draw() override;

  void SetAlwaysClear(bool on) { mAlwaysClear = on; }
  void SetNeverClear(bool on) { mNeverClear = on; }
  void SetClearColour(const TRgbaColor& colour) { mClearColour = colour; }

 private:
  bool mAlwaysClear = false;
  bool mNeverClear = false;
  TRgbaColor mClearColour{0, 0, 0, 0};
};
