/*
 * Implements the default game host. Each method looks up the live platform, sound manager, game
 * state or window manager and forwards the call to it. When that object is absent, the method does
 * nothing or returns false or null. The cursor choice lives in a function-local static that
 * SetCursorChoice fills. GetGameHost returns the installed host, or a static default instance when
 * none is set.
 */
#include "game/host/gamehost.h"

#include <utility>

#include "core/runtime/gamestate.h"
#include "core/runtime/platform.h"
#include "core/script/windowscript.h"
#include "core/sound/soundmanager.h"
#include "core/windows/modalwindow.h"
#include "core/windows/window.h"
#include "core/windows/windowmanager.h"
#include "game/util/platformtext.h"

namespace {

GameHost_t* g_installed = nullptr;

CursorChoice_t& Cursor() {
  static CursorChoice_t choice;
  return choice;
}

TSoundManager* Sound() {
  TPlatform* platform = TPlatform::Get();
  return platform ? platform->GetSoundManager() : nullptr;
}

}  // namespace

TSharedString GameHost_t::GetString(const TSharedString& label) { return PlatformText(label); }

TSharedString GameHost_t::GetString(const TSharedString& label, const TSharedString& argument) {
  return PlatformText(label, argument);
}

void GameHost_t::SetDisplayMode(int32_t width, int32_t height, bool fullScreen) {
  if (TPlatform* platform = TPlatform::Get()) platform->SetDisplayMode(width, height, fullScreen);
}

bool GameHost_t::IsFullScreen() {
  TPlatform* platform = TPlatform::Get();
  return platform && platform->IsFullScreen();
}

bool GameHost_t::SetFullScreen(bool fullScreen) {
  TPlatform* platform = TPlatform::Get();
  return platform && platform->SetFullScreen(fullScreen);
}

void GameHost_t::SetGroupVolume(int32_t group, float volume) {
  if (TSoundManager* sound = Sound()) sound->SetGroupVolume(group, volume);
}

void GameHost_t::SetMasterVolume(float volume) {
  if (TSoundManager* sound = Sound()) sound->SetVolume(volume);
}

void GameHost_t::SetMuteState(int32_t value) {
  if (TGameState* state = TGameState::Get()) state->SetStateInt("mute", value);
}

bool GameHost_t::QueryMuteGame() {
  TGameState* state = TGameState::Get();
  return state && state->QueryMuteGame();
}

// An empty isCustom function counts as the system cursor, so it is checked before it is called.
bool GameHost_t::IsCustomCursor() { return Cursor().isCustom && Cursor().isCustom(); }

void GameHost_t::SetCustomCursor(bool on) {
  if (Cursor().setCustom) Cursor().setCustom(on);
}

void GameHost_t::CloseModalsAboveScreen() {
  TPlatform* platform = TPlatform::Get();
  TWindowManager* windows = platform ? platform->GetWindowManager() : nullptr;
  if (!windows) return;
  // Each pass must remove the top window; stop when it does not.
  TWindow* last = nullptr;
  while (TModalWindow* top = windows->GetTopModal()) {
    // A top modal without a parent stops the walk, so it and every window beneath it stay open.
    if (!top->GetParent() || top == last) break;
    last = top;
    windows->PopModalByName(top->GetIdString());
  }
}

qxlua::lua_State* GameHost_t::GetScriptState() {
  TPlatform* platform = TPlatform::Get();
  TWindowManager* windows = platform ? platform->GetWindowManager() : nullptr;
  // dynamic_cast gives null when the window script is not a TWindowScript, and the result is then
  // null, the same as with no manager.
  auto* script = windows ? dynamic_cast<TWindowScript*>(windows->GetWindowScript()) : nullptr;
  return script ? script->GetState() : nullptr;
}

GameHost_t& GetGameHost() {
  static GameHost_t fallback;
  // SetGameHost only stores the pointer, so an installed host must outlive its use; passing null
  // brings back the fallback.
  return g_installed ? *g_installed : fallback;
}

void SetCursorChoice(CursorChoice_t choice) { Cursor() = std::move(choice); }

void SetGameHost(GameHost_t* host) { g_installed = host; }
