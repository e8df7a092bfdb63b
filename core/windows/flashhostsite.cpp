/*
 * Implements the framework's movie-host site over whatever TPlatform::Get returns at each call, so
 * no platform pointer is kept. Each method falls back to a neutral answer when the platform,
 * window manager, display handler or string table is absent: a hardware cursor, a 0×0 size, no
 * resize, an empty string, or nothing done. GetPlatformFlashHostSite hands out one function-local
 * static instance.
 */
#include "core/windows/flashhostsite.h"

#include "core/files/stringtable.h"
#include "core/graphics/displayhandler.h"
#include "core/runtime/appobject.h"
#include "core/runtime/platform.h"
#include "core/windows/windowmanager.h"

namespace {

class TPlatformFlashHostSite : public TFlashHostSite {
 public:
  bool IsHardwareCursor() override {
    TPlatform* p = TPlatform::Get();
    // With no platform the cursor counts as hardware.
    return !p || p->IsHardwareCursor();
  }
  void SetHardwareCursor(bool hardware) override {
    if (TPlatform* p = TPlatform::Get()) p->SetHardwareCursor(hardware);
  }
  void GetClientSize(int32_t& width, int32_t& height) override {
    // Zeroed first so a missing platform reports 0×0; the full-screen flag the platform also fills
    // in is thrown away.
    width = height = 0;
    bool fullScreen = false;
    if (TPlatform* p = TPlatform::Get()) p->GetDisplaySize(width, height, fullScreen);
  }
  bool MayResizeForMovie() override {
    TPlatform* p = TPlatform::Get();
    // An app object that is absent counts as not embedded, so only the platform and full-screen
    // checks decide then.
    return p && p->IsFullScreen() && !(p->GetAppObject() && p->GetAppObject()->IsEmbedded());
  }
  void SetDrawSuppressed(bool suppressed) override {
    if (TWindowManager* w = Windows()) w->SetDrawSuppressed(suppressed);
  }
  void SetInputBlocked(bool blocked) override {
    if (TWindowManager* w = Windows()) w->SetInputBlocked(blocked);
  }
  void ShowDesktopSurface() override {
    if (TDxDisplayHandler* display = GetDisplayHandler()) display->ShowDesktopSurface();
  }
  void RedrawScreen() override {
    if (TWindowManager* w = Windows()) w->Invalidate();
  }
  TSharedString GetString(const TSharedString& label) override {
    TStringTable* table = Strings();
    return table ? table->GetString(label) : TSharedString();
  }
  void GetFlashLabels(std::vector<TSharedString>& labels) override {
    if (TStringTable* table = Strings()) table->GetFlashLabels(labels);
  }

 private:
  static TWindowManager* Windows() {
    TPlatform* p = TPlatform::Get();
    return p ? p->GetWindowManager() : nullptr;
  }
  static TStringTable* Strings() {
    TPlatform* p = TPlatform::Get();
    return p ? p->GetStringTable() : nullptr;
  }
};

}  // namespace

TFlashHostSite& GetPlatformFlashHostSite() {
  // Built on the first call and shared by every host that asks for the platform site.
  static TPlatformFlashHostSite site;
  return site;
}
