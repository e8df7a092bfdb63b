/*
 * Fills the platform's service table with the shell's implementations. Each entry is a lambda that
 * the runtime calls later, so nothing is created here until those calls arrive. The game-state,
 * asset, identity and string-table entries are set directly, and the sound, window, renderer,
 * script and text installers at the end add their own entries to the same table.
 */
#include "core/files/filepath.h"
#include "core/files/stringtable.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/rendererservices.h"
#include "core/shell/dllcollatehandler.h"
#include "core/shell/dllgamestate.h"
#include "core/runtime/gamestate.h"
#include "core/shell/portal.h"
#include "core/runtime/services.h"
#include "core/shell/shellappobject.h"
#include "core/shell/testharness.h"
#include "core/runtime/uniqueid.h"
#include "core/script/scriptservices.h"
#include "core/sound/soundservices.h"
#include "core/text/textservices.h"
#include "core/windows/windowplatform.h"

void InstallFrameworkServices(TPlatformServices& services) {
  services.testHarness = [](std::string& commandLine) { RunTestHarness(commandLine); };
  // The command-line argument is unused here; only allowMultiple is passed to
  // TShellAppObject::Create.
  services.createAppObject = [](const std::string&, bool allowMultiple) -> std::unique_ptr<TAppObject> {
    return TShellAppObject::Create(allowMultiple);
  };
  services.createAssetManager = [] {
    auto* manager = new TAssetManager;
    SetAssetManager(manager);
    return manager;
  };
  // The global registration is cleared only when it points at this manager, so deleting any other
  // manager leaves the current one registered.
  services.destroyAssetManager = [](TAssetManager* manager) {
    if (GetAssetManager() == manager) SetAssetManager(nullptr);
    delete manager;
  };
  services.createGameState = [] {
    TGameState* state = TGameState::Create();
    AttachPortalHandlers(*state);
    return state;
  };
  // The pointer it is given is ignored; TGameState::Destroy is called instead.
  services.destroyGameState = [](TGameState*) { TGameState::Destroy(); };
  services.setGameState = [](TGameState* state, const TSharedString& key, const TSharedString& value) {
    if (state) state->SetState(key, value);
  };
  // A null state yields zero loaded modules without calling the loader.
  services.loadModules = [](TGameState* state) { return state ? LoadGameStateModules(*state) : 0; };
  services.startPortal = [](int mode) { StartPortal(mode); };
  services.computerId = [] { return std::string(GetComputerId().CStr()); };
  services.createGuid = [](uint8_t guid[16]) { return CreateUniqueId(guid); };
  // Collation is wired up at once through SetCollationSource rather than through a table entry.
  SetCollationSource(PlatformCollationSource);
  services.createStringTable = [] { return new TStringTable; };
  services.destroyStringTable = [](TStringTable* table) { delete table; };
  services.loadStrings = [](TStringTable* table, const std::string& path) { return table->AddFile(path); };
  InstallSoundServices(services);
  InstallWindowServices(services);
  InstallRendererServices(services);
  InstallScriptServices(services);
  InstallTextServices(services);
}
