#pragma once
// Which of a panel's game buttons Enter or Escape presses, as a click would.
// Enter presses the panel's way on (a dialog's OK); Escape its way back (a
// dialog's cancel or no, before its OK). A panel with a single way on and no
// way back takes Enter and Escape alike as that way. Hidden and disabled
// buttons are no way.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/sharedstring.h"

class AnimButton_t;
class TWindow;

struct PanelWays {
  std::function<bool(const AnimButton_t&)> leadsOn;
  std::function<bool(const AnimButton_t&)> leadsBack;
};

// The button the key presses; null for another key or when the panel has
// no such way.
AnimButton_t* PanelKeyButton(const std::vector<AnimButton_t*>& buttons, uint8_t key, const PanelWays& ways);

// Presses the button as a click does: its press message to its owner (or to
// the window given where it has none) and its click sound. False without a
// button or an owner.
bool PressPanelButton(AnimButton_t* button, TWindow* owner = nullptr);
