#include "core/script/scriptservices.h"

#include "core/files/log.h"
#include "core/platform/platform.h"
#include "core/platform/services.h"
#include "core/platform/task.h"
#include "core/script/windowscript.h"
#include "core/windows/windowmanager.h"

void InstallScriptServices(TPlatformServices& services) {
  services.createRootWindowScript = [](TWindowManager* manager) {
    TPlatform* platform = TPlatform::Get();
    TTaskList* frameTasks = platform ? platform->GetTaskList() : nullptr;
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
