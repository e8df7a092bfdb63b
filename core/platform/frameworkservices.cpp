#include "core/files/stringtable.h"
#include "core/graphics/assetmanager.h"
#include "core/platform/dllgamestate.h"
#include "core/platform/gamestate.h"
#include "core/platform/services.h"
#include "core/platform/shellappobject.h"
#include "core/sound/soundservices.h"
#include "core/windows/windowplatform.h"

void InstallFrameworkServices(TPlatformServices& s) {
  s.createAppObject = [](const std::string&, bool allowMultiple) -> std::unique_ptr<TAppObject> {
    return TShellAppObject::Create(allowMultiple);
  };

  s.createAssetManager = [] {
    auto* manager = new TAssetManager;
    SetAssetManager(manager);
    return manager;
  };
  s.destroyAssetManager = [](TAssetManager* manager) {
    if (GetAssetManager() == manager) SetAssetManager(nullptr);
    delete manager;
  };

  s.createStringTable = [] { return new TStringTable; };
  s.destroyStringTable = [](TStringTable* table) { delete table; };
  s.loadStrings = [](TStringTable* table, const std::string& path) { return table->AddFile(path); };

  InstallSoundServices(s);
  InstallWindowServices(s);

  s.createGameState = [] { return TGameState::Create(); };
  s.destroyGameState = [](TGameState*) { TGameState::Destroy(); };
  s.setGameState = [](TGameState* state, const TSharedString& key, const TSharedString& value) {
    if (state) state->SetState(key, value);
  };
  s.loadPlugIns = [](TGameState* state) {
    if (state) LoadGameStateModules(*state);
  };
}
