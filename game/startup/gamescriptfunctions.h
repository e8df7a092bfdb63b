#pragma once
// The 22 global script functions of the game, registered in their fixed
// order right after "scripts/mainloop.lua" has run, and the native sides of
// those that only hand a choice over to a screen opened later.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/sharedstring.h"

namespace qxlua {
struct lua_State;
}

void RegisterGameScriptFunctions(qxlua::lua_State* state);

// "CSWithSh": the shadow transition that pops the named window and runs the
// script. The transition window installs its preparation; without one the
// screen changes at once.
using TCSWithShHandler = std::function<void(const TSharedString& popName, const TSharedString& script,
                                            bool runAsFile, const TSharedString& caption)>;
void SetCSWithShHandler(TCSWithShHandler handler);
void CSWithSh(const char* popName, const char* script, bool runAsFile, const TSharedString& caption);

// Level and chapter from "level,chapter" (blanks around allowed); false, nothing
// changed, when the text is not two integers separated by a comma.
bool SetLevelChapter(const TSharedString& text);
void StatUrl(const TSharedString& label);
// Whether a player has that name; with excludeCurrent the current player's own name does not count.
bool IsGameNameInUse(const TSharedString& name, bool excludeCurrent);
void SelectEnteredMGLevel(int32_t level);

// The info windows to show next ("SetNameInfosToRun"), read once by the info window.
void SetNameInfosToRun(const TSharedString& names);
std::vector<TSharedString> TakeNameInfosToRun();
// The splash screen to show next ("SetSplashInfo").
struct SplashInfo_t {
  TSharedString first, second, third;
};
void SetSplashInfo(const TSharedString& first, const TSharedString& second, const TSharedString& third);
const SplashInfo_t& GetSplashInfo();
