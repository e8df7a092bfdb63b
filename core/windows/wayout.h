#pragma once
// Whether a modal window shows the player a way out of it: a window inside
// it that can be seen and used (a button on the screen, where a click comes
// to it), or one that closes by itself. A dialog that shows none is a dead end.

#include "core/base/rect.h"

class TModalWindow;

// The screen is where clicks can come, in screen coordinates.
bool ModalShowsWayOut(TModalWindow& modal, const TPixelRect& screen);
