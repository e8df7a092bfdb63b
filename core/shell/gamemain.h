#pragma once
// What the framework calls of the game: its main callback, run once on the
// main thread when start-up is complete. Its return starts the shutdown.

#include <functional>

#include "core/base/sharedstring.h"

class TPlatform;

using TGameMain = std::function<void(TPlatform* platform, const TSharedString& commandLine)>;
