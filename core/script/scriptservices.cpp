/*
 * Connects scripts to the platform. It registers the 'lua' asset loader, which makes TScriptCode
 * chunks by name. It also installs the platform hook that creates the root TWindowScript, hands it
 * to the frame task list and attaches it to the window manager.
 */
#include "core/script/scriptservices.h"

#include "core/files/log.h"
#include "core/graphics/assetmap.h"
#include "core/runtime/platform.h"
#include "core/runtime/services.h"
#include "core/runtime/task.h"
#include "core/script/scriptcode.h"
#include "core/script/windowscript.h"
#include "core/windows/windowmanager.h"

void RegisterScriptAssetLoader() {
  TAssetLoader loader;
  loader.load = [](const TSharedString& loadName) -> std::shared_ptr<TAsset> {
    return TScriptCode::Get(loadName, std::string(), nullptr);
  };
  loader.classId = TScriptCode::ClassId();
  RegisterAssetLoader("lua", loader);
}

void InstallScriptServices(TPlatformServices& services) {
  RegisterScriptAssetLoader();
  services.createRootWindowScript = [](TWindowManager* manager) {
    TPlatform* platform = TPlatform::Get();
    TTaskList* frameTasks = platform ? platform->GetTaskList() : nullptr;
    // If either the manager or the frame task list is missing, no script is made at all, so
    // nothing can be left without an owner or a manager.
    if (!manager || !frameTasks) {
      LogPrintf("ERROR: The window script needs a window manager and a frame task list");
      return;
    }
    // The frame task list owns the script; the platform deletes the window
    // manager before it clears that list.
    auto* script = new TWindowScript;
    frameTasks->Add(script);
    manager->SetWindowScript(script);
  };
}
