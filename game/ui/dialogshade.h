#pragma once
// The shade a dialog lays over what is under it, drawn first in the dialog
// (its script places it before the panel): the style key "shadow" gives the
// picture, rectangle and alpha as a game window's darkening overlay does.
// Where the window under the dialog has darkened itself already (a menu's
// dialog opened through the modal stack), the shade is left out, so that no
// dialog darkens twice.

#include "core/windows/window.h"
#include "game/ui/shadowoverlay.h"

extern const TClassDescriptor kDialogShadeClass;

class TDialogShade : public TWindow {
 public:
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TDialogShade"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void PostInit(const TWindowStyle& style) override;
  void Draw() override;

  // Whether the shade shows now: false over a window that is darkened already.
  bool IsShading() const;
  const ShadowOverlay_t& GetOverlay() const { return overlay_; }

 private:
  ShadowOverlay_t overlay_;
};
