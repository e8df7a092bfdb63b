#pragma once
// Where a found picture goes and how: the flight to its list slot or to a
// scene button, the fall off the screen, the default effect's sparkle. The
// scene decides from the item's names and the picture's place; the plan is
// free of scene state so that each rule can be checked on its own.

#include <string>

#include "core/base/rect.h"
#include "core/base/vec.h"

struct FindEffectInput_t {
  TPixelRect slot;               // the item's list cell; all zero without one
  TPixelRect pict;               // the moving picture's screen rectangle
  std::string effFindName;       // the item's effect name; empty = the default
  bool hasButton = false;        // the item names a scene button to fly to
  bool buttonFound = false;      // ... and the scene has it
  TVec2 buttonPos;               // its centre x and top y
  bool mainScreen = true;        // the picture belongs to the main scene
};

struct FindEffectPlan_t {
  std::string effectName;        // "EffFind" or the item's own
  TVec2 target;
  bool flyToButton = false;      // input waits until the effect ends
  bool sparkle = false;          // the default effect starts the "mg6_2" emitter
  bool disableMenu = false;      // a turning ("EffFind3D") effect locks the menu button
  bool fall = false;
};

FindEffectPlan_t PlanFindEffect(const FindEffectInput_t& in);

// The sound of a find: the item's own, else "item_finding" for pictures taken
// by hand (or with the flash light) on the first half of a click.
std::string FindSoundName(const std::string& itemSound, const std::string& forTool, bool partEffectOnly,
                          bool primary);
