#pragma once
// Whether a modal window shows the player a way out of it: a window inside
// it that can be seen and used (a button on the screen, where a click comes
// to it), or one that closes by itself. A dialog that shows none is a dead end.

#include "core/base/rect.h"

class TModalWindow;
class TWindowManager;

// The screen is where clicks can come, in screen coordinates.
bool ModalShowsWayOut(TModalWindow& modal, const TPixelRect& screen);
// Whether a way out of the dialog still works after calls made for some of
// them failed: its cancel buttons (the way Escape takes) are its ways out
// when it has any; otherwise every window that shows a way out is one.
bool ModalKeepsWorkingWayOut(TModalWindow& modal, const TPixelRect& screen);
// Where clicks can come: the screen, or without one the lowest modal window.
TPixelRect WhereClicksCome(const TWindowManager& manager);
