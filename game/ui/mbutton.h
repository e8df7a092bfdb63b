#pragma once
// The framework button under a class name of its own, for the window type
// "MButton" that the game's scripts create.

#include "core/windows/button.h"

class TMButton : public TButton {
 public:
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TMButton"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
};
