#pragma once
// What the framework calls of the game: its main callback, run once on the
// main thread when start-up is complete. Its return starts the shutdown.

#include <functional>

#include "core/base/sharedstring.h"

class TPlatform;

using TGameMain = std::function<void(TPlatform* platform, const TSharedString& commandLine)>;

// What the framework asks the game once the settings and the data's files
// are known, before it writes its log or opens a window: false ends this
// copy at once (status 0), with the log file and the screen left as they are.
using TGameMayRun = std::function<bool(TPlatform* platform)>;
