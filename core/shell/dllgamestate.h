#pragma once
// A game-state handler supplied by a plug-in module (".qxmod") from the
// program's own folder.

#include <string>

#include "core/runtime/gamestate.h"

class TQxModuleHandler;

class TDllGameState : public TGameStateHandler {
 public:
  TDllGameState() = default;
  TDllGameState(const TDllGameState&) = delete;
  TDllGameState& operator=(const TDllGameState&) = delete;
  ~TDllGameState() override;

  // Loads the module at a disk path. Refuses a file outside the module
  // folder, a name without ".qxmod", a library without both entries and a
  // null handler.
  bool Load(const std::string& path);

  bool OnSetState(const char* name, const char* value) override;
  TSharedString FilterState(const char* name, const char* value) override;
  bool QueryRestartMode() override;
  bool QueryJumpToMenu() override;
  bool QueryMuteGame() override;
  bool QueryPause() override;

  // The folder modules load from; tests point it elsewhere. Empty restores
  // the program's folder.
  static void SetModuleFolder(const std::string& folder);
  static std::string GetModuleFolder();

 private:
  void* mLibrary = nullptr;
  void* mCreate = nullptr;
  void* mDestroy = nullptr;
  TQxModuleHandler* mHandler = nullptr;
};

// Offers every file of the module folder whose name holds ".qxmod" to a new
// TDllGameState and adds the ones that load to the game state's handlers.
// Returns how many were added. Modules run code in the process, so they come
// only from the program's own folder, never from a data folder.
int LoadGameStateModules(TGameState& gameState);
// Loads one module named by its framework path; false when it is refused or
// does not load.
bool LoadGameStateModule(TGameState& gameState, const std::string& name);
