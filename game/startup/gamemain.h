#pragma once

#include "core/base/sharedstring.h"

class TPlatform;

// The game's main callback, handed to the framework by the process entry.
void GameMain(TPlatform* platform, const TSharedString& commandLine);
