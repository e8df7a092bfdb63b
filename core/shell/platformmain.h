#pragma once
// The framework's run function: it owns the process from the game's entry
// to the end. Returns the process exit code: 0, also when another running
// copy took over; -1 when start-up cannot go on.

#include <string>

#include "core/shell/gamemain.h"

int PlatformMain(const std::string& commandLine, const TGameMain& gameMain, bool allowMultiple,
                 const TGameMayRun& mayRun = {});
