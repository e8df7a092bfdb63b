#include "game/startup/appidentity.h"

#include <cstdio>

#include "backend/sdl/desktop.h"
#include "core/files/stringtable.h"
#include "core/runtime/gamestate.h"
#include "core/shell/messagebox.h"
#include "core/runtime/platform.h"
#include "game/host/gameglobals.h"

namespace {

const char* const kGameModeNames[2] = {"fernwork_gamemode1", "fernwork_gamemode2"};
const char* const kMedalNames[2] = {"fernwork_medal1", "fernwork_medal2"};

}  // namespace

bool CheckScreenOrientation() {
  // Every system this runs on is a current one: only the screen's shape
  // matters. A screen that cannot be asked is taken as usable.
  int width = 0, height = 0;
  if (!sdldesktop::GetScreenArea(width, height)) return true;
  return height <= width;
}

// The preferences key is not written here: it is the "encryptionkey" entry of
// the game's settings file, so that no key lives in the program.
void SetupAppIdentity() {
  sdldesktop::HideSystemCursor();
  SetScreenCheckPassed(CheckScreenOrientation());
  TPlatform::SetSetting("gamename", "Quillmere Application");
  TPlatform::SetSetting("publisher", "Vellomark");
  TPlatform::SetSetting("qxgamehandle", "Fernwork Quillmere Application");
  char key[64];
  for (int i = 0; i < 2; ++i) {
    std::snprintf(key, sizeof key, "%s%d", "qxgamemodename", i + 1);
    TPlatform::SetSetting(key, kGameModeNames[i]);
  }
  for (int i = 0; i < 2; ++i) {
    std::snprintf(key, sizeof key, "%s%d", "qxgamemedalname", i + 1);
    TPlatform::SetSetting(key, kMedalNames[i]);
  }
}

void ShowIncorrectScreenResolution() {
  TSharedString text("IncorrectScreenResolution");
  if (TPlatform* platform = TPlatform::Get(); platform && platform->GetStringTable())
    text = platform->GetStringTable()->GetString("IncorrectScreenResolution");
  ShowMessageBox("Quillmere", text, false);
  if (TPlatform* platform = TPlatform::Get()) platform->Quit(0);
}

void DeclarePlayStatistics() {
  TGameState* state = TGameState::Get();
  if (!state) return;
  state->SetStateInt("SessionTime", 1);
  state->SetState("begin-session", "SessionData");
  state->SetState("add-value", TPlatform::GetSetting("version", ""));
  state->SetState("add-timer", "SessionTime");
  state->SetState("add-state", "HighestSwarmLevel");
  state->SetState("end-session", "SessionData");
  for (int minutes : {15, 30, 45, 59}) {
    char begin[32], end[32], name[32];
    std::snprintf(begin, sizeof begin, "begin-elapsed(%d)", minutes);
    std::snprintf(end, sizeof end, "end-elapsed(%d)", minutes);
    std::snprintf(name, sizeof name, "Progress-%d", minutes);
    state->SetState(begin, name);
    state->SetState("add-state", "PlayedSimpleGame");
    state->SetState(end, name);
  }
}
