#pragma once
// The event record the event pump fills and the main loop and the window
// manager read, with its types and key codes.

#include <cstdint>

struct TPlatformEvent {
  int32_t type = 0;
  int32_t parameter = 0;  // button code, key code, character or state flag
  int32_t x = 0, y = 0;   // game coordinates, 0 when the type has none
  int32_t extra = 0;      // modifier bits where the type has them
};

enum : int32_t {
  kEventIdle = 1,
  kEventNothing = 2,
  kEventCloseRequest = 3,
  kEventQuit = 4,
  kEventLeftDown = 5,
  kEventOtherButton = 6,
  kEventLeftUp = 7,
  kEventMouseMove = 8,
  kEventMouseLeave = 9,
  kEventMouseHover = 10,
  kEventKeyDown = 11,
  kEventKeyUp = 12,
  kEventChar = 13,
  kEventWideChar = 14,
  kEventRedraw = 15,
  kEventDisplayModeChanged = 17,
  kEventActivation = 18,
  kEventFullScreenSwitched = 19,
};

// Button codes of kEventOtherButton.
enum : int32_t {
  kButtonRightUp = 0,
  kButtonRightDown = 1,
  kButtonMiddleUp = 2,
  kButtonMiddleDown = 3,
  kButtonX1Down = 4,
  kButtonX2Down = 5,
  kWheelAway = 6,
  kWheelToward = 7,
};

// Modifier bits: mouse events use Shift and Ctrl; key events all four.
enum : int32_t { kModShift = 1, kModCtrl = 2, kModAlt = 4, kModExtended = 8 };

// The key codes of the cursor, page and editing keys.
enum : int32_t {
  kKeyUp = -128,
  kKeyDown = -127,
  kKeyLeft = -126,
  kKeyRight = -125,
  kKeyInsert = -124,
  kKeyPageUp = -123,
  kKeyPageDown = -122,
  kKeyDelete = -1,
};

// Enter and Escape keep their virtual-key codes.
enum : int32_t { kKeyEnter = 13, kKeyEscape = 27 };

// The key code of a Windows virtual-key code.
int32_t TranslateVirtualKey(int32_t virtualKey);
