#pragma once
// The process-wide board of named game states that the game and its scripts
// write and that outside observers (portal glue, plug-in modules) watch.

#include <map>
#include <vector>

#include "core/base/sharedstring.h"

class TGameStateHandler {
 public:
  virtual ~TGameStateHandler() = default;
  // Sees a change; true means "taken": no later handler sees it.
  virtual bool OnSetState(const char* name, const char* value) = 0;
  // The value a read returns.
  virtual TSharedString FilterState(const char* name, const char* value) { return value; }
  virtual bool QueryRestartMode() { return false; }
  virtual bool QueryJumpToMenu() { return false; }
  virtual bool QueryMuteGame() { return false; }
  virtual bool QueryPause() { return false; }
};

class TGameState {
 public:
  // Made by the platform when it starts and deleted when it ends; null outside.
  static TGameState* Get();
  static TGameState* Create();
  static void Destroy();

  TGameState(const TGameState&) = delete;
  TGameState& operator=(const TGameState&) = delete;
  virtual ~TGameState();

  // A name beginning with "++" counts the state up by one instead.
  void SetState(const TSharedString& name, const TSharedString& value);
  void SetStateInt(const TSharedString& name, int32_t value);
  // An absent name is entered with an empty value; the value is passed
  // through every handler's filter in turn.
  TSharedString GetState(const TSharedString& name);

  bool QueryRestartMode();
  bool QueryJumpToMenu();
  bool QueryPause();
  // A handler's answer, else the "mute" state.
  bool QueryMuteGame();

  // Takes ownership.
  void AddHandler(TGameStateHandler* handler);
  std::size_t HandlerCount() const { return mHandlers.size(); }
  bool HasState(const TSharedString& name) const { return mValues.count(name) != 0; }

 private:
  TGameState() = default;

  std::map<TSharedString, TSharedString> mValues;
  std::vector<TGameStateHandler*> mHandlers;
};
