/*
 * Picks the visible, enabled button that Enter or Escape stands for, using predicates the caller
 * supplies. It then presses that button by sending its owner a button-press message and playing
 * its click sound afterwards.
 */
#include "game/ui/panelkeys.h"

#include "core/files/log.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/sound/sound.h"
#include "core/windows/window.h"
#include "core/windows/windowmanager.h"
#include "game/ui/animbutton.h"

AnimButton_t* PanelKeyButton(const std::vector<AnimButton_t*>& buttons, uint8_t key, const PanelWays& ways) {
  if (key != kKeyEnter && key != kKeyEscape) return nullptr;
  AnimButton_t* on = nullptr;
  AnimButton_t* back = nullptr;
  int waysOn = 0;
  for (AnimButton_t* button : buttons) {
    if (!button || !button->IsVisible() || button->IsDisabled()) continue;
    // A button that leads on is never also taken as the way back; only the first way on is kept,
    // but every way on is counted.
    if (ways.leadsOn && ways.leadsOn(*button)) {
      if (!on) on = button;
      ++waysOn;
    } else if (!back && ways.leadsBack && ways.leadsBack(*button)) {
      back = button;
    }
  }
  if (key == kKeyEnter) return on;
  if (back) return back;
  // Escape without a way back falls to the way on only when there is exactly one: a panel with two
  // ways on gives null.
  return waysOn == 1 ? on : nullptr;
}

bool PressPanelButton(AnimButton_t* button, TWindow* owner) {
  if (!button) return false;
  // The button's own owner takes precedence over the window passed in.
  if (button->GetOwner()) owner = button->GetOwner();
  if (!owner) return false;
  LogPrintf("keys: %s: its '%s' button pressed", owner->GetName().CStr(), button->GetName().CStr());
  // The owner may delete the button while it handles the message.
  const std::shared_ptr<TSound> sound = button->GetClickSound();
  const TActingScope acting(owner, button->GetName());
  owner->SendMessage(new TMessage(kButtonPress, button->GetName(), owner));
  if (sound) sound->Play(false);
  return true;
}
