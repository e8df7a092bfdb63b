#include "core/graphics/assetmanager.h"
#include "core/platform/basicappobject.h"
#include "core/platform/dllgamestate.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/services.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundservices.h"

void InstallFrameworkServices(TPlatformServices& s) {
  s.createAppObject = [](const std::string&, bool) -> std::unique_ptr<TAppObject> {
    return std::make_unique<TBasicAppObject>();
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

  s.createSoundManager = [] {
    SetSoundSettingReader([](const char* key) { return GetSettingFlag(key); });
    return new TSoundManager;
  };
  s.initializeSound = [](TSoundManager* manager) { return manager->Initialize(); };
  s.destroySoundManager = [](TSoundManager* manager) { delete manager; };
  s.registerOggDataSource = [] { RegisterOggDataSourceBuilder(); };

  s.createGameState = [] { return TGameState::Create(); };
  s.destroyGameState = [](TGameState*) { TGameState::Destroy(); };
  s.setGameState = [](TGameState* state, const TSharedString& key, const TSharedString& value) {
    if (state) state->SetState(key, value);
  };
  s.loadPlugIns = [](TGameState* state) {
    if (state) LoadGameStateModules(*state);
  };
}
