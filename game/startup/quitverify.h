#pragma once
// The close request's question: "scripts/quitverify.lua" may ask the player
// whether to leave. While it asks, the windows go on being served; the answer
// is the game state "quitverify" ("1" leave, "2" stay).

#include "game/startup/mainloop.h"

class TPlatform;

// True when the game is to close: no script, a script that asks nothing, a
// "leave" answer, or the program being ended meanwhile. The events that come
// while the question is open go to `serve`, the main loop's own handling.
bool RunQuitVerify(TPlatform& platform, const TEventServer& serve);
