#pragma once
// Where the pointer was at the last mouse event the window manager handled,
// whichever window took it. A picture that stands for the pointer is drawn
// there also on a screen that has had no mouse event of its own yet.

#include <cstdint>

#include "core/base/rect.h"

// In screen coordinates; (0, 0) before the first mouse event.
TPixelPoint LastPointerPlace();
// How many mouse events the window manager has handled (0 before the first).
uint32_t PointerEventCount();
