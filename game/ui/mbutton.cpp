/*
 * Gives TButton its own class descriptor, built on the first ClassId call.
 */
#include "game/ui/mbutton.h"

TWindow* TMButton::Create() { return new TMButton; }

TClassId TMButton::ClassId() {
  static const TClassDescriptor descriptor{"TMButton", TButton::ClassId(), &MakeInstance<TWindow, TMButton>};
  return &descriptor;
}
