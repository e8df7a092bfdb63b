#pragma once
// The game-state handler of a hosting portal: game states become commands to
// the host, and the host's commands (arriving as "windowmessage") become the
// requests the game polls.

#include "core/runtime/gamestate.h"

class TMsnZylomHandler : public TGameStateHandler {
 public:
  bool OnSetState(const char* name, const char* value) override;
  TSharedString FilterState(const char* name, const char* value) override;
  bool QueryRestartMode() override;
  bool QueryJumpToMenu() override;
  bool QueryMuteGame() override;
  bool QueryPause() override;

  bool IsAol() const { return mAol; }

 private:
  void OnHostCommand(int code);
  void OnCommandLine(const char* value);
  void OnGameOver();

  bool mAol = false;
};
