/*
 * Holds the one game state: a table of named text values plus a list of owned handlers. SetState
 * stores a value and offers it to the handlers in order until one claims it. GetState passes the
 * stored value through every handler's filter in order, and the Query calls ask the handlers until
 * one says yes.
 */
#include "core/runtime/gamestate.h"

#include <climits>
#include <cstdlib>

namespace {
TGameState* gGameState = nullptr;
}  // namespace

TGameState* TGameState::Get() { return gGameState; }

TGameState* TGameState::Create() {
  // A second Create returns the existing instance.
  if (!gGameState) gGameState = new TGameState;
  return gGameState;
}

void TGameState::Destroy() {
  delete gGameState;
  gGameState = nullptr;
}

TGameState::~TGameState() {
  for (TGameStateHandler* handler : mHandlers) delete handler;
  mHandlers.clear();
  // Deleting the instance directly also clears the global, so Get never returns a deleted object.
  if (gGameState == this) gGameState = nullptr;
}

void TGameState::SetState(const TSharedString& name, const TSharedString& value) {
  TSharedString key = name;
  TSharedString stored = value;
  // A name starting with "++" increments the counter stored under the rest of the name.
  if (name.Length() >= 2 && name.CharAt(0) == '+' && name.CharAt(1) == '+') {
    key = name.Substring(2);
    // The old count is read through GetState, so the handlers' filters apply; text that is not a
    // number counts as 0 and becomes 1.
    long count = std::strtol(GetState(key).CStr(), nullptr, 10);
    // The counter stops at the largest int instead of overflowing.
    if (count < INT_MAX) ++count;
    if (count < INT_MIN) count = INT_MIN;
    stored = TSharedString::Printf("%d", static_cast<int>(count > INT_MAX ? INT_MAX : count));
  }
  // The value is stored under the key without "++".
  mValues[key] = stored;
  for (TGameStateHandler* handler : mHandlers) {
    // The first handler that returns true stops the others from seeing the change.
    if (handler->OnSetState(key.CStr(), stored.CStr())) break;
  }
}

void TGameState::SetStateInt(const TSharedString& name, int32_t value) {
  SetState(name, TSharedString::Printf("%d", value));
}

TSharedString TGameState::GetState(const TSharedString& name) {
  TSharedString value = mValues[name];
  for (TGameStateHandler* handler : mHandlers) value = handler->FilterState(name.CStr(), value.CStr());
  return value;
}

bool TGameState::QueryRestartMode() {
  for (TGameStateHandler* handler : mHandlers)
    if (handler->QueryRestartMode()) return true;
  return false;
}

bool TGameState::QueryJumpToMenu() {
  for (TGameStateHandler* handler : mHandlers)
    if (handler->QueryJumpToMenu()) return true;
  return false;
}

bool TGameState::QueryPause() {
  for (TGameStateHandler* handler : mHandlers)
    if (handler->QueryPause()) return true;
  return false;
}

bool TGameState::QueryMuteGame() {
  for (TGameStateHandler* handler : mHandlers)
    if (handler->QueryMuteGame()) return true;
  // With no handler asking for mute, a nonzero "mute" state mutes the game.
  return std::strtol(GetState("mute").CStr(), nullptr, 10) != 0;
}

void TGameState::AddHandler(TGameStateHandler* handler) {
  // Null is ignored; the handler becomes owned and is deleted with the game state.
  if (handler) mHandlers.push_back(handler);
}
