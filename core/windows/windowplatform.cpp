/*
 * Implements the window system's platform services by forwarding to the platform singleton, with
 * defaults when it does not exist: a time of 0, a frame counted as presented, absolute mouse mode,
 * and labels returned untranslated. InstallWindowServices puts callbacks into the platform
 * services that create the window manager over these services and the renderer bridge, make sure a
 * screen exists and is sized, and turn on label translation.
 */
#include "core/windows/windowplatform.h"

#include "core/files/stringtable.h"
#include "core/runtime/platform.h"
#include "core/runtime/services.h"
#include "core/runtime/settings.h"
#include "core/runtime/task.h"
#include "core/windows/rendererbridge.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"

namespace {

TPlatformWindowServices gPlatformSide;
TRendererWindowBridge gRendererSide;

}  // namespace

uint32_t TPlatformWindowServices::GetTime() const {
  TPlatform* platform = TPlatform::Get();
  return platform ? platform->GetTime() : 0;
}

void TPlatformWindowServices::Quit(int exitCode) {
  if (TPlatform* platform = TPlatform::Get()) platform->Quit(exitCode);
}

bool TPlatformWindowServices::IsForeground() const {
  TPlatform* platform = TPlatform::Get();
  return platform && platform->IsForeground();
}

bool TPlatformWindowServices::IsFramePresented() const {
  TPlatform* platform = TPlatform::Get();
  // With no platform the frame counts as presented, so drawing is not held back.
  return !platform || platform->IsFramePresented();
}

int TPlatformWindowServices::GetMouseMode() const {
  TPlatform* platform = TPlatform::Get();
  return platform ? platform->GetMouseMode() : 0;
}

bool TPlatformWindowServices::IsHostedOrEmbedded() const {
  TPlatform* platform = TPlatform::Get();
  if (!platform) return false;
  const TSharedString& line = platform->GetCommandLine();
  // Any one of the three command-line switches is enough to keep the fast frame pace.
  return line.Find("-pq=") >= 0 || line.Find("-wnd=") >= 0 || line.Find("--axtest") >= 0;
}

bool TPlatformWindowServices::GetSettingFlag(const TSharedString& key) const { return ::GetSettingFlag(key); }

void TPlatformWindowServices::GetDisplaySize(int32_t& width, int32_t& height) const {
  width = height = 0;
  bool fullScreen = false;
  int w = 0, h = 0;
  // The full-screen result is dropped, and both sizes stay 0 without a platform.
  if (TPlatform* platform = TPlatform::Get()) platform->GetDisplaySize(w, h, fullScreen);
  width = w;
  height = h;
}

void TPlatformWindowServices::AddFrameTask(TTask* task) {
  TPlatform* platform = TPlatform::Get();
  TTaskList* list = platform ? platform->GetTaskList() : nullptr;
  if (list) {
    list->Add(task);
  } else {
    // The task is owned once passed in, so it is deleted when there is no list to keep it.
    delete task;
  }
}

void TPlatformWindowServices::RunFrameTasks(int32_t pass) {
  TPlatform* platform = TPlatform::Get();
  if (TTaskList* list = platform ? platform->GetTaskList() : nullptr) list->Run(pass);
}

TSharedString TPlatformWindowServices::GetString(const TSharedString& label) const {
  TPlatform* platform = TPlatform::Get();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  // Without a string table, the label itself is the text.
  return table ? table->GetString(label) : label;
}

TSharedString TPlatformWindowServices::GetClipboardText() const {
  TPlatform* platform = TPlatform::Get();
  return platform ? platform->GetClipboardText() : TSharedString();
}

void InstallWindowServices(TPlatformServices& services) {
  services.createWindowManager = [] { return new TWindowManager(&gPlatformSide, &gRendererSide); };
  services.destroyWindowManager = [](TWindowManager* manager) { delete manager; };
  services.ensureScreen = [](TWindowManager* manager, int width, int height) {
    // A screen is pushed only when none exists; every call then resizes it to the given size.
    if (!manager->GetScreen()) manager->PushScreen(new TScreen);
    if (TScreen* screen = manager->GetScreen()) screen->SetSize(width, height);
  };
  // Text windows look their labels up in the platform's string table
  // (GetString above); the table only has to be there.
  services.translateLabels = [](TWindowManager* manager, TStringTable*) {
    if (manager) manager->SetTranslateLabels(true);
  };
}
