#pragma once
// The game's main loop: it fetches the framework's events, acts itself on
// the few that concern the whole game, and hands the rest to the windows.

#include <functional>

#include "core/runtime/platformevent.h"

// Serves one event as the main loop does (the game's own handling of the few
// kinds that concern it, then the windows); false when the game is to end at
// once because the screen check failed on reactivation.
using TEventServer = std::function<bool(TPlatformEvent&)>;

// What the loop does beside routing; an empty hook does nothing.
struct TMainLoopHooks {
  // Fetches the next event; false when there are no more.
  std::function<bool(TPlatformEvent&)> nextEvent;
  // The window manager's handling of an event.
  std::function<void(TPlatformEvent&)> dispatch;
  // The cursor manager: after a press or a move, and after every dispatch.
  std::function<void()> refreshSystemCursor;
  std::function<void()> updateCursor;
  // Stores the full-screen state after Alt+Enter.
  std::function<void()> storeFullScreen;
  // Saves the location being played: on a close request before the
  // quit-verify script runs, on a failed screen check and when the loop ends
  // on a quit. The player may answer the question that he stays: false then
  // goes on playing. The
  // question serves the events that come while it is open with the loop's
  // own server, so Alt+Enter, activation and the cursor are handled there too.
  std::function<void()> saveMainGame;
  std::function<bool(const TEventServer& serve)> runQuitVerify;
  // The screen check repeated on activation; CheckScreenOrientation when empty.
  std::function<bool()> checkScreen;
};

enum class TMainLoopEnd {
  kQuit,               // quit event, or no more events
  kClosed,             // close request, after the close path
  kScreenCheckFailed,  // reactivated on an unusable screen, after saving the location
};

TMainLoopEnd RunMainLoop(const TMainLoopHooks& hooks);
