#include "game/startup/quitverify.h"

#include "core/files/log.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/platform.h"
#include "core/runtime/platformevent.h"
#include "core/script/windowscript.h"
#include "core/windows/windowmanager.h"

namespace {

constexpr const char* kScript = "scripts/quitverify.lua";
constexpr const char* kAnswer = "quitverify";

TSharedString Answer() {
  TGameState* state = TGameState::Get();
  return state ? state->GetState(kAnswer) : TSharedString();
}

}  // namespace

bool RunQuitVerify(TPlatform& platform, const TEventServer& serve) {
  TWindowScript* script = GetRootWindowScript();
  TGameState* state = TGameState::Get();
  if (!script || !platform.GetWindowManager() || !state || !serve) return true;
  state->SetState(kAnswer, "");
  // A waiting window script runs the chunk inside itself; without one the
  // chunk hands back its question to become the script.
  script->SetGlobalString("gQuitVerifyInScript", script->IsYielded() ? "1" : "");
  if (!script->RunScript(kScript)) {
    LogPrintf("%s did not run: the game closes", kScript);
    return true;
  }
  // The script hands its question to the window script, which asks it when
  // the windows next run.
  TPlatformEvent event;
  int idlePasses = 0;
  while (Answer().IsEmpty() || Answer() == TSharedString("asking")) {
    if (!platform.GetEvent(event) || event.type == kEventQuit) return true;
    if (event.type == kEventCloseRequest) continue;  // closing already
    if (!serve(event)) return true;
    // A script that has asked nothing after a few frames leaves it at the close.
    if (event.type == kEventIdle && Answer().IsEmpty() && ++idlePasses > 10) return true;
  }
  const bool leave = Answer() != TSharedString("2");
  LogPrintf("The quit question was answered: %s", leave ? "the game closes" : "the game goes on");
  return leave;
}
