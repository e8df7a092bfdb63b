#pragma once
// The one path by which every screen leaves for the next: it records what the
// shadow transition has to do, starts the sound fade and opens
// "scripts/shadow.lua". A comics of the current level that the player has not
// seen is played first; the comics window then hands over to the screen that
// was asked for. Main thread only.

#include "core/base/sharedstring.h"

class TWindow;

// What the comics window plays and where it goes afterwards.
struct SplashInfo_t {
  TSharedString name;
  TSharedString pictName;
  TSharedString nextScript;
};
const SplashInfo_t& GetSplashInfo();
// The background of the transitions of one hand-over (also the one after a comics).
TSharedString& SavedBackground();

void SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                  const TSharedString& background);
void StartShadowTransition(TWindow* window, const TSharedString& popName, const TSharedString& script,
                           const TSharedString& comicsName);
// Fills the transition data; null names are empty. An empty background is the default one.
void CSWithSh(const char* popName, const char* script, bool runScriptAsText, const TSharedString& background);
void SetSplashInfo(const TSharedString& comicsName, const TSharedString& pictName, const TSharedString& nextScript);
// Starts the next location of the current chapter, or after the last one the
// finished level's mini-game or the next level's first location. False when
// there is nothing to start (the caller chooses another screen).
bool StartLocationGame(TWindow* window, const TSharedString& popName, const TSharedString& background);
// The sound fade and the shadow window, for the window that leaves.
void RunTransitionLines(TWindow* window);
// Leaves the window through the shadow window: the transition pops the
// window's board name and opens the script, the music fade starts and the
// shadow script opens over the window.
void RunShadowTransition(TWindow* window, const TSharedString& script);

