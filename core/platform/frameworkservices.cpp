/*
 * Fills the shared platform service table with the framework's own factories and forwards. Each
 * entry is a lambda, so the table can be filled before any of the objects it makes exist.
 * Game-state creation and destruction go through the single TGameState instance rather than
 * through the pointer handed in, and the sound entries are filled in by the sound module at the
 * end.
 */
#include "core/files/filepath.h"
#include "core/files/stringtable.h"
#include "core/platform/dllgamestate.h"
#include "core/platform/gamestate.h"
#include "core/platform/services.h"
#include "core/platform/shellappobject.h"
#include "core/platform/task.h"
#include "core/sound/soundservices.h"

void InstallFrameworkServices(TPlatformServices& services) {
  // The name argument is ignored; only allowMultiple reaches TShellAppObject::Create, which gives
  // null when another copy runs.
  services.createAppObject = [](const std::string&, bool allowMultiple) -> std::unique_ptr<TAppObject> {
    return TShellAppObject::Create(allowMultiple);
  };
  services.createTaskList = [] { return new TTaskList; };
  services.destroyTaskList = [](TTaskList* list) { delete list; };
  services.createGameState = [] { return TGameState::Create(); };
  // The pointer is ignored: Destroy deletes the one global game state and clears it.
  services.destroyGameState = [](TGameState*) { TGameState::Destroy(); };
  services.setGameState = [](TGameState* state, const TSharedString& key, const TSharedString& value) {
    if (state) state->SetState(key, value);
  };
  services.loadModule = [](TGameState* state, const std::string& name) {
    // A null state gives false without trying to load.
    return state && LoadGameStateModule(*state, name);
  };
  services.createStringTable = [] { return new TStringTable; };
  services.destroyStringTable = [](TStringTable* table) { delete table; };
  services.loadStrings = [](TStringTable* table, const std::string& path) { return table->AddFile(path); };
  InstallSoundServices(services);
}
