#pragma once
// Window-system input as the shell reads it: one record per message, with
// Windows virtual-key codes, in the order the window system delivered them.
// Plain types only, so that the platform-independent shell can read it.

#include <cstdint>
#include <memory>

enum class TOsEventKind : int32_t {
  kOther,         // consumed, gives no input
  kQuit,          // the process was asked to end (signal or quit request)
  kCloseRequest,  // the window's close button
  kShown,         // restored or maximised
  kHidden,        // minimised
  kFocusGained,
  kFocusLost,
  kExposed,       // needs a redraw
  kMouseLeave,
  kKeyDown,
  kKeyUp,
  kChar,
  kMouseMove,
  kButtonDown,
  kButtonUp,
  kWheel,
  kUserMessage,   // a host command posted to the main window
  kPlaced,        // the window moved, changed size or the pointer came in: the pointer is read again
};

// Modifier bits of TOsEvent::modifiers.
enum : uint32_t { kOsShift = 1, kOsCtrl = 2, kOsAlt = 4 };
// Buttons of TOsEvent::button.
enum : int32_t { kOsButtonLeft = 1, kOsButtonMiddle = 2, kOsButtonRight = 3, kOsButtonX1 = 4, kOsButtonX2 = 5 };

struct TOsEvent {
  TOsEventKind kind = TOsEventKind::kOther;
  int32_t virtualKey = 0;   // keys: the Windows virtual-key code
  bool extended = false;    // keys: the extended-key flag
  uint32_t modifiers = 0;   // keys and buttons: kOsShift | kOsCtrl | kOsAlt at the time
  uint32_t codePoint = 0;   // characters
  int32_t button = 0;       // buttons
  int32_t x = 0, y = 0;     // pointer events: window coordinates
  int32_t wheel = 0;        // wheel: > 0 away from the user
  int32_t wparam = 0;       // user messages
};

// Where the shell reads window-system input from.
class TOsEventSource {
 public:
  virtual ~TOsEventSource() = default;
  // The next message, removed from the queue; false when none waits.
  virtual bool Poll(TOsEvent& event) = 0;
  // Takes a waiting quit request out of the queue, leaving the rest.
  virtual bool TakeQuit() = 0;
  // True when a quit request or the window's close button waits; the queue
  // stays as it is. Asked while a script keeps the pump from running.
  virtual bool PeekEndRequest() { return false; }
  // Waits until input arrives or the time passes.
  virtual void Wait(uint32_t ms) = 0;
  // Brings the main window to the front (another copy of the program was started).
  virtual void RaiseWindow() = 0;
  // Where the system's pointer is now, in window coordinates; false when the
  // system has no pointer of its own to ask (a headless video driver).
  virtual bool PointerInWindow(int32_t& x, int32_t& y) { return false; }
};

// The SDL event queue (SDL's video subsystem must be initialised).
std::unique_ptr<TOsEventSource> CreateSdlEventSource();

// Posts a host command to the main window's queue; false without SDL.
bool PostOsUserMessage(int32_t wparam);
