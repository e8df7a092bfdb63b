/*
 * Starts the game. It stops at once if the screen check fails. Otherwise it sets renderer options
 * and a texture memory floor, titles the window, sets an 800 by 600 display and the cursor, and
 * registers the Slider window type. It then runs the main loop, which pulls events from the
 * platform and hands them to the window manager.
 */
#include "game/gamemain.h"

#include <cstdlib>

#include "core/files/stringtable.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/platform/platform.h"
#include "core/platform/platformevent.h"
#include "core/windows/slider.h"
#include "core/windows/windowmanager.h"
#include "game/appidentity.h"
#include "game/gameglobals.h"
#include "game/mainloop.h"

namespace {

constexpr long kMinTextureMemory = 250000000;

void SetRenderOptions() {
  if (TRenderer* renderer = GetRenderer()) {
    renderer->SetOption("new_subtractive", "1");
    renderer->SetOption("new_render_blend", "1");
  }
  // An absent or non-numeric setting reads as 0 through atol, which is below the floor, so the
  // floor is written; a larger value is kept.
  const long configured = std::atol(TPlatform::GetSetting("texturememorymax", "").CStr());
  if (configured < kMinTextureMemory) TPlatform::SetSetting("texturememorymax", "250000000");
}

void RegisterWindowTypes(TWindowManager& windows) {
  windows.RegisterWindowType("Slider", TSlider::ClassId());
}

TSharedString GetText(TPlatform& platform, const char* label) {
  TStringTable* table = platform.GetStringTable();
  // Without a string table, the label itself is shown as the text.
  return table ? table->GetString(label) : TSharedString(label);
}

}  // namespace

void GameMain(TPlatform* platform, const TSharedString& commandLine) {
  if (!ScreenCheckPassed()) {
    ShowIncorrectScreenResolution();
    return;
  }
  SetRenderOptions();
  DeclarePlayStatistics();
  platform->SetWindowTitle(GetText(*platform, "windowtitle"));
  platform->SetDisplayMode(800, 600, false);
  // If the cursor texture is missing, no cursor image is set.
  if (auto cursor = TTexture::GetSimple("cursor/cursor")) platform->SetCursorImage(cursor.get(), 1, 1, 0);
  TWindowManager* windows = platform->GetWindowManager();
  if (windows) RegisterWindowTypes(*windows);

  TMainLoopHooks hooks;
  // The hooks capture the platform and window manager pointers, which must stay valid until
  // RunMainLoop returns.
  hooks.nextEvent = [platform](TPlatformEvent& event) { return platform->GetEvent(event); };
  hooks.dispatch = [windows](TPlatformEvent& event) {
    // With no window manager, events are taken but dropped.
    if (windows) windows->HandleEvent(event);
  };
  if (RunMainLoop(hooks) == TMainLoopEnd::kScreenCheckFailed) return;
}
