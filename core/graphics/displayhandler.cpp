/*
 * Drives the display device for the renderer: choosing and re-creating the display mode, falling
 * back between windowed and full screen, setting the device's default render and texture states,
 * bracketing each frame's scene, and recovering lost surfaces. One handler is kept in gHandler,
 * and its TPlatformData owns the TDXContext that holds the device and cursor; most cursor calls
 * forward straight to that context. SetDisplay releases host assets and the context's objects,
 * calls Create, then runs DeviceSetUp on success or FallBack on failure. BeginDraw and EndDraw
 * send failures to Restore, which either restores surfaces and assets or goes back through
 * SetDisplay. The low-memory flag is written to the host's display settings text, so an
 * out-of-memory device is re-created at 16 bits and later runs read the flag back.
 */
#include "core/graphics/displayhandler.h"

#include <cmath>
#include <cstdlib>

#include "core/files/log.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/gfxerror.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texturedata.h"

namespace {

// Also read by the cursor thread.
std::atomic<TDxDisplayHandler*> gHandler{nullptr};

// What texture data reaches of the display: the device and the failure paths.
class TTextureDisplayLink final : public TTextureDisplay {
 public:
  // Holds a raw pointer only; the handler's destructor unregisters this link before the handler
  // goes away.
  explicit TTextureDisplayLink(TDxDisplayHandler* handler) : handler_(handler) {}
  GfxDevice* GetDevice() override { return handler_->GetDevice(); }
  bool IsDeviceValid() override { return handler_->IsDeviceValid(); }
  void MarkBrokenThrottled() override { handler_->MarkBrokenThrottled(); }
  void OutOfVideoMemory() override { handler_->OutOfVideoMemory(); }
  bool NeedsSquareTextures() override { return handler_->NeedsSquareTextures(); }

 private:
  TDxDisplayHandler* handler_;
};

// The value of LowMemoryVideo on the Settings element, 0 when absent.
bool ParseLowMemoryVideo(const std::string& text, bool& found) {
  // found reports whether a Settings element exists at all, so the caller can tell "element
  // present, flag 0" from "no element" and keep its current value in the second case.
  found = false;
  const size_t open = text.find("<Settings");
  if (open == std::string::npos) return false;
  found = true;
  const size_t close = text.find('>', open);
  // The tag stops before the closing '>', so the attribute search below cannot run into later
  // elements; with no '>' the rest of the text is used.
  const std::string tag = text.substr(open, close == std::string::npos ? std::string::npos : close - open);
  const size_t attr = tag.find("LowMemoryVideo");
  if (attr == std::string::npos) return false;
  // Takes the first quote of either kind after the attribute name; for LowMemoryVideo="1" this is
  // the quote before 1.
  const size_t quote = tag.find_first_of("\"'", attr);
  if (quote == std::string::npos) return false;
  // strtol reads the digits after the quote and stops at the closing quote, so "1" gives true and
  // "0" gives false; text that is not a number parses as 0, which gives false.
  return std::strtol(tag.c_str() + quote + 1, nullptr, 10) != 0;
}

}  // namespace

TPlatformData::TPlatformData() : context(std::make_unique<TDXContext>()) {
  TDisplayHost& host = GetDisplayHost();
  // Hosted PQ never reads the stored setting, so lowMemoryVideo keeps its default there.
  if (host.IsHostedPq()) return;
  std::string text;
  if (!host.ReadDisplaySettings(text)) return;
  bool found = false;
  const bool low = ParseLowMemoryVideo(text, found);
  if (found) {
    // Only an existing Settings element overrides the default; a missing file or element leaves
    // lowMemoryVideo untouched.
    lowMemoryVideo = low;
    if (lowMemoryVideo) LogPrintf("Low memory video card setting enabled!");
  }
}

TDxDisplayHandler::TDxDisplayHandler() : data_(std::make_unique<TPlatformData>()) {
  // Lets the context start the out-of-video-memory path itself, for example from within Create,
  // without knowing the handler type.
  data_->context->onOutOfVideoMemory = [this] { OutOfVideoMemory(); };
  // Texture data reaches the device through the handler unless a test put its own link in.
  if (!GetTextureDisplay()) {
    textureLink_ = std::make_unique<TTextureDisplayLink>(this);
    SetTextureDisplay(textureLink_.get());
  }
}

TDxDisplayHandler::~TDxDisplayHandler() {
  // Unregisters only when the registered link is still this handler's own, leaving a test's link
  // in place.
  if (textureLink_ && GetTextureDisplay() == textureLink_.get()) SetTextureDisplay(nullptr);
  // Drops the render target before the context and device in data_ are destroyed.
  if (data_) data_->renderTarget = {};
}

TDxDisplayHandler* CreateDisplayHandler() {
  // Creates the handler on the first call and returns the same one on later calls.
  if (!gHandler) gHandler = new TDxDisplayHandler();
  return gHandler;
}

TDxDisplayHandler* GetDisplayHandler() { return gHandler; }

// exchange clears the global before the delete, so GetDisplayHandler returns null from then on.
void DestroyDisplayHandler() { delete gHandler.exchange(nullptr); }

GfxDevice* TDxDisplayHandler::GetDevice() const { return data_->context->GetDevice(); }

void TDxDisplayHandler::CheckDx(GfxResult r, int line) {
  // Success codes return silently; only failures are logged.
  if (!GfxFailed(r)) return;
  // An out-of-video-memory result starts the low-memory re-creation before the error is logged.
  if (r == GfxErr::OutOfVideoMemory) OutOfVideoMemory();
  LogDxError(r, "dxdisplayhandler", line);
}

void TDxDisplayHandler::GetDisplaySize(int32_t& width, int32_t& height, bool& fullscreen) const {
  width = data_->displayRect.Width();
  height = data_->displayRect.Height();
  fullscreen = data_->fullscreen;
}

bool TDxDisplayHandler::IsDeviceValid() {
  // A broken mark holds until SetDisplay or Restore clears it, even while a device exists.
  if (data_->broken) return false;
  if (GetDevice()) return true;
  // A missing device counts as a failure and is recorded like any other broken state.
  MarkBroken();
  return false;
}

bool TDxDisplayHandler::IsFramePresented() {
  GfxDevice* d = GetDevice();
  if (!d || !d->BackBuffer()) return false;
  // A flip still in progress means the last frame has not reached the screen yet; any other status
  // counts as presented.
  return d->GetFlipStatus() != GfxErr::WasStillDrawing;
}

void TDxDisplayHandler::ReadDesktopMode() { data_->context->ReadDesktopMode(); }

void TDxDisplayHandler::ShowDesktopSurface() {
  if (GfxDevice* d = GetDevice()) d->FlipToDesktop();
}

TPixelPoint TDxDisplayHandler::UpdateMouseCursor(int32_t x, int32_t y) {
  return data_->context->UpdateMouseCursor(x, y, false);
}
bool TDxDisplayHandler::RefreshMouseCursorFromThread() {
  // The context returns x of -1 when the cursor thread finds nothing to do, so true means it acted
  // on this refresh.
  return data_->context->UpdateMouseCursor(-1, -1, false).x != -1;
}

void TDxDisplayHandler::PresentMovedCursor(bool frameComing) {
  TPlatformData& d = *data_;
  TDXContext& ctx = *d.context;
  // When a frame is on its way, that present draws the cursor anyway, so no extra present is made.
  if (frameComing || !ctx.IsRedrawWanted()) return;
  // The back buffer holds the last frame only outside a scene and a render
  // target (a render target asks for a frame, so frameComing covers its aftermath).
  if (!IsActive() || d.inScene || d.renderTarget.surface || !GetDevice() ||
      GetDisplayHost().IsWindowManagerSuspended())
    return;
  // The request is taken only after every check above has passed, so a request made while a scene
  // or render target is active stays pending until a present is possible.
  ctx.TakeRedrawRequest();
  const GfxResult r = ctx.UpdateFrame();
  if (GfxFailed(r)) {
    LogDxError(r, "dxdisplayhandler", __LINE__);
    // A failed present goes through the same recovery as a failed EndDraw.
    Restore();
  }
}

void TDxDisplayHandler::RefreshMouseCursor() { data_->context->RefreshMouseCursor(); }
void TDxDisplayHandler::ApplyCursor(bool show) { data_->context->ApplyCursor(show); }
TPixelPoint TDxDisplayHandler::GetMouseCursorRect() { return data_->context->GetMouseCursorRect(); }
void TDxDisplayHandler::EraseMouseCursor() { data_->context->EraseMouseCursor(); }
TPixelPoint TDxDisplayHandler::GetCursorInfo() { return data_->context->GetCursorInfo(); }
void TDxDisplayHandler::ResetMouseCursor() { data_->context->ResetMouseCursor(); }
void TDxDisplayHandler::SetHardwareCursor(bool on) { data_->context->SetHardwareCursor(on); }
bool TDxDisplayHandler::SetMouseImage(const TTexture* texture, int32_t hotX, int32_t hotY, int32_t imageIndex) {
  return data_->context->SetMouseImage(GetTextureSurfaceInfo(texture), hotX, hotY, imageIndex);
}
void TDxDisplayHandler::SetVsync(bool on) {
  data_->context->vsync = on;
  if (GfxDevice* d = GetDevice()) d->SetVsync(on);
}

void TDxDisplayHandler::MarkBroken() {
  TDisplayHost& host = GetDisplayHost();
  // The time is kept so MarkBrokenThrottled can skip repeated marks.
  data_->lastBrokenMark = host.GetTime();
  data_->broken = true;
  // The dxbroken setting mirrors the broken flag; SetDisplay and a successful Restore write "0"
  // again.
  host.SetSetting("dxbroken", "1");
}

void TDxDisplayHandler::MarkBrokenThrottled() {
  // While already broken, a new mark within 250 units of host time of the last one is skipped;
  // after that the mark and setting are written again.
  if (data_->broken && GetDisplayHost().GetTime() - data_->lastBrokenMark < 250) return;
  MarkBroken();
}

void TDxDisplayHandler::OutOfVideoMemory() {
  // Runs once: after lowMemoryVideo is set, later calls return at once, and so do calls with no
  // device.
  if (data_->lowMemoryVideo || !GetDevice()) return;
  LogPrintf("OutOfVideoMemory triggered!");
  data_->lowMemoryVideo = true;
  MarkBroken();
  // recreateRequested makes the next Restore go through SetDisplay, and SetDisplay shows the
  // reconfiguring message once for it.
  data_->recreateRequested = true;
  // Writes exactly the element ParseLowMemoryVideo reads, so later runs start at 16 bits.
  GetDisplayHost().WriteDisplaySettings("<Settings LowMemoryVideo=\"1\"/>\n");
}

bool TDxDisplayHandler::ResizeWindowed(bool fullscreen) {
  TDXContext& ctx = *data_->context;
  if (!fullscreen) {
    GfxDisplay* display = GetDisplayHost().GetGfxDisplay();
    const GfxDesktopInfo desk = display ? display->Desktop() : GfxDesktopInfo{};
    const int32_t w = data_->displayRect.Width(), h = data_->displayRect.Height();
    // A numColors other than -1 marks a palettized desktop, on which a window is refused.
    if (desk.numColors != -1) return false;
    // The window must fit the desktop together with its edges, frame and caption; for example an
    // 800x600 window does not fit an 800x600 desktop once any border is added.
    if (desk.width < w + desk.edgeX + desk.frameX || desk.height < h + desk.edgeY + desk.frameY + desk.caption)
      return false;
    if (ctx.insufficientVideoMemoryForWindow || data_->lowMemoryVideo) return false;
  }
  // Keeps the current size and passes force false, so SetDisplay re-creates only when the mode
  // actually changes.
  SetDisplay(data_->displayRect.Width(), data_->displayRect.Height(), fullscreen, false, false, false);
  return true;
}

void TDxDisplayHandler::SetDisplay(int32_t width, int32_t height, bool fullscreen, bool force, bool quiet,
                                   bool embedded) {
  TPlatformData& d = *data_;
  TDisplayHost& host = GetDisplayHost();
  // displayReady is set true again only by the unchanged-mode exit or by DeviceSetUp.
  d.displayReady = false;
  if (d.inSetDisplay) {
    // A nested call while a display change runs just waits briefly and returns; the outer call
    // finishes the change.
    host.Sleep(50);
    return;
  }
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(d.inSetDisplay);

  if (host.IsPortalHostActive()) {
    // With a portal host active, the display always runs windowed and shows no message boxes.
    fullscreen = false;
    quiet = true;
  }
  if (host.IsHiddenFullscreen()) {
    // Nothing can be created while the full screen is hidden; the call returns after a short wait.
    host.Sleep(100);
    return;
  }
  if (d.lowMemoryVideo) {
    if (host.IsHostedPq()) {
      if (GfxDisplay* display = host.GetGfxDisplay())
        display->ShowMessage("Error",
                             "You cannot run this application at your current screen resolution or bit depth "
                             "(out of memory). Change your display settings and run again. Closing other "
                             "applications might also help.",
                             2);
      // In hosted PQ no 16-bit fallback exists, so the process ends after the message.
      host.ExitProcess(-1);
      return;
    }
    LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
    // Low-memory mode is run only full screen, at 16 bits (see below).
    fullscreen = true;
  }
  // An inactive program changes the display only when forced.
  if (!host.IsProgramActive() && !force) return;
  // A host window (embedding) does not exist here: the display always runs unembedded.
  if (d.fatalDisplayFailure) {
    // A failure marked fatal earlier ends the process on any later attempt.
    host.ExitProcess(-1);
    return;
  }
  d.framesSinceRestore = 0;
  TDXContext& ctx = *d.context;
  ctx.ReadDesktopMode();
  GfxDisplay* display = host.GetGfxDisplay();
  const GfxDesktopInfo desk = display ? display->Desktop() : GfxDesktopInfo{};
  if (!fullscreen && desk.numColors != -1) {
    LogPrintf("SetDisplay Forcing Fullscreen (PALLETTED)");
    fullscreen = true;
  }
  // With the same mode and size, no force and a live device, nothing is re-created.
  if (fullscreen == d.fullscreen && width == d.displayRect.Width() && height == d.displayRect.Height() &&
      !force && GetDevice()) {
    d.displayReady = true;
    return;
  }
  if (!fullscreen && !host.IsHostedPq()) {
    if (desk.width < width + desk.edgeX + desk.frameX ||
        desk.height < height + desk.edgeY + desk.frameY + desk.caption) {
      LogPrintf("SetDisplay Forcing Fullscreen (SMALL)");
      fullscreen = true;
    } else if (ctx.insufficientVideoMemoryForWindow) {
      LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
      fullscreen = true;
    }
  }
  // Re-create.
  host.ReleaseAssets();
  host.SetDisplayChanging(true);
  d.fullscreen = fullscreen;
  const TPixelRect all(0, 0, width, height);
  d.viewport = d.displayRect = d.savedTargetRect = d.clipRect = all;
  d.viewportStack.clear();
  // A fresh device starts unbroken; a failed Create marks it broken again below.
  d.broken = false;
  host.SetSetting("dxbroken", "0");
  ctx.ReleaseObjects();
  if (d.recreateRequested) {
    if (display && !quiet)
      display->ShowMessage("Reconfiguring",
                           "Your video card doesn't have enough memory in the current mode. Changing to another "
                           "mode. This setting will be saved so you won't see this box again. This will take less "
                           "than a minute. Press OK to continue.",
                           2);
    d.recreateRequested = false;
  }
  // Low-memory mode asks for 16 bits per pixel, otherwise 32.
  const int32_t bits = d.lowMemoryVideo ? 16 : 32;
  // For example, unembedded with the antialias hint gives flags 1 | 4 = 5; on failure the retry
  // below uses 1.
  uint32_t flags = 1 | (embedded ? 2 : 0) | (d.hintAntialias ? 4 : 0);
  bool ok = ctx.Create(fullscreen, width, height, bits, flags);
  if (!ok && (flags & 4)) {
    // The antialias hint is dropped for good, so later re-creations do not try it again.
    d.antialias = d.hintAntialias = false;
    flags &= ~4u;
    ok = ctx.Create(fullscreen, width, height, bits, flags);
  }
  host.SetDisplayChanging(false);
  // Create may ask for 16 bits itself; that request is kept in lowMemoryVideo for later
  // re-creations.
  if (ctx.lowMemoryRequested) {
    d.lowMemoryVideo = true;
    ctx.lowMemoryRequested = false;
  }
  if (ctx.deIndexRequested) deIndex_ = true;
  if (ok) {
    // Success ends any fallback sequence, so a later failure may start a new one.
    d.windowFallbackInProgress = false;
    host.ShowMainWindow(fullscreen);
    DeviceSetUp(width, height);
    return;
  }
  // Failure.
  if (ctx.desktopHas16Colours) {
    if (display && !quiet)
      display->ShowMessage("Error",
                           "DirectX requires that you have your screen set to 256 color mode or higher for any "
                           "DirectX application to run. Please go to your control panel and select 256 color "
                           "mode or install new video drivers to run this game. Exiting.",
                           1);
    // The fatal flag makes every later SetDisplay exit at once.
    d.fatalDisplayFailure = true;
    host.ExitProcess(-1);
    return;
  }
  // Once full screen has worked, a failure there is treated as temporary: the display is marked
  // broken and no mode switch is tried.
  if (fullscreen && d.fullscreenWorkedOnce) {
    MarkBroken();
    host.Sleep(150);
    return;
  }
  if (d.windowFallbackInProgress || (host.IsProgramActive() && host.IsForeground())) {
    // The fallbacks call SetDisplay again, so the re-entry guard is left first.
    d.inSetDisplay = false;
    FallBack(width, height, fullscreen, force, quiet);
    d.inSetDisplay = true;
    return;
  }
  LogPrintf("SetDisplay marking DirectX Broken: %s, %s", host.IsProgramActive() ? "ACTIVE" : "INACTIVE",
            host.IsForeground() ? "FOREGROUND" : "BACKGROUND");
  // An inactive or background program only marks the display broken and tries no fallback.
  MarkBroken();
}

void TDxDisplayHandler::FallBack(int32_t width, int32_t height, bool fullscreen, bool force, bool quiet) {
  TPlatformData& d = *data_;
  TDisplayHost& host = GetDisplayHost();
  GfxDisplay* display = host.GetGfxDisplay();
  TDXContext& ctx = *d.context;
  auto show = [&](const char* title, const char* text, int icon) {
    if (display && !quiet) display->ShowMessage(title, text, icon);
  };
  if (!fullscreen) {
    const GfxDesktopInfo desk = display ? display->Desktop() : GfxDesktopInfo{};
    const char* why = nullptr;
    // These three checks mirror the ones in SetDisplay, choosing the message that explains the
    // switch to full screen.
    if (desk.numColors != -1)
      why = "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
    else if (desk.width < width + desk.edgeX + desk.frameX ||
             desk.height < height + desk.edgeY + desk.frameY + desk.caption)
      why = "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to full "
            "screen.";
    else if (ctx.insufficientVideoMemoryForWindow)
      why = "Cannot run in a window: Insufficient video memory. Switching to full screen.";
    // Tried once per fallback sequence; windowFallbackInProgress stops a second switch.
    if (why && !d.windowFallbackInProgress) {
      show("Error", why, 1);
      d.windowFallbackInProgress = true;
      SetDisplay(width, height, true, force, quiet);
      return;
    }
  }
  // A second failure within a fallback sequence is final: the program is asked to quit.
  if (d.windowFallbackInProgress) {
    LogPrintf("ERROR FALLBACK FAILED");
    if (display)
      display->ShowMessage("Error",
                           "Failed to initialize window. Please try running the game again. If that doesn't "
                           "help, try changing the screen resolution and color depth. If that fails, then your "
                           "video card does not support this game.",
                           1);
    host.PostQuit();
    d.fatalDisplayFailure = true;
    return;
  }
  d.windowFallbackInProgress = true;
  // Tries the other mode once. The full-screen branch re-creates before showing its message, and
  // the windowed branch shows its message first and passes force false.
  if (fullscreen) {
    SetDisplay(width, height, false, force, quiet);
    show("Error", "Failed to initialize full screen mode. Your video card is not supported. Trying to run in a window.",
         1);
  } else {
    show("Error", "Failed to initialize windowed mode. Trying full screen.", 1);
    SetDisplay(width, height, true, false, quiet);
  }
}

bool TDxDisplayHandler::DeviceSetUp(int32_t width, int32_t height) {
  TPlatformData& d = *data_;
  TDisplayHost& host = GetDisplayHost();
  GfxDevice* dev = GetDevice();
  // Caps are read before any state is set, so texture rules are known to later texture work.
  const GfxDeviceCaps& caps = dev->Caps();
  d.separateTextureMemories = caps.separateTextureMemories;
  d.noSpecular = !caps.specularGouraud;
  d.squareTexturesOnly = caps.squareTexturesOnly ||
                         (caps.maxTextureAspectRatio != 0 && caps.maxTextureAspectRatio < 64);
  // Each state call goes through CheckDx, so an out-of-video-memory result here also starts the
  // low-memory path.
  auto rs = [&](GfxRS s, uint32_t v) { CheckDx(dev->SetRenderState(s, v), __LINE__); };
  auto tss = [&](GfxTSS s, uint32_t v) { CheckDx(dev->SetTextureStageState(0, s, v), __LINE__); };
  rs(GfxRS::Ambient, 0xFFFFFFFF);
  rs(GfxRS::ZEnable, 1);
  rs(GfxRS::ZWriteEnable, 1);
  rs(GfxRS::ColorVertex, 1);
  rs(GfxRS::Lighting, 1);
  rs(GfxRS::NormalizeNormals, 1);
  rs(GfxRS::DiffuseMaterialSource, GfxMaterialSource::Material);
  rs(GfxRS::AmbientMaterialSource, GfxMaterialSource::Material);
  rs(GfxRS::SpecularMaterialSource, GfxMaterialSource::Material);
  rs(GfxRS::EmissiveMaterialSource, GfxMaterialSource::Material);
  rs(GfxRS::SrcBlend, GfxBlend::SrcAlpha);
  rs(GfxRS::DestBlend, GfxBlend::InvSrcAlpha);
  rs(GfxRS::AlphaBlendEnable, 1);
  rs(GfxRS::Wrap0, 0);
  tss(GfxTSS::MagFilter, GfxTFilter::Linear);
  tss(GfxTSS::MinFilter, GfxTFilter::Linear);
  tss(GfxTSS::MipFilter, GfxMipFilter::Linear);
  tss(GfxTSS::ColorArg1, GfxTA::Texture);
  tss(GfxTSS::ColorArg2, GfxTA::Current);
  tss(GfxTSS::ColorOp, GfxTOP::Modulate);
  tss(GfxTSS::AlphaArg1, GfxTA::Texture);
  tss(GfxTSS::AlphaArg2, GfxTA::Current);
  tss(GfxTSS::AlphaOp, GfxTOP::Modulate);
  rs(GfxRS::AlphaTestEnable, 1);
  rs(GfxRS::AlphaRef, 1);
  // With reference 1 and GreaterEqual, pixels of alpha 0 are discarded.
  rs(GfxRS::AlphaFunc, GfxCmp::GreaterEqual);
  rs(GfxRS::ShadeMode, GfxShade::Gouraud);
  d.blendMode = -1;
  dev->SetVsync(d.context->vsync);
  // Presents once to show the new device, but only when assets and a running window manager are
  // there to draw.
  if (host.HasAssets() && host.HasWindowManager() && !host.IsWindowManagerSuspended()) d.context->UpdateFrame();
  // The transform and material defaults are set only when the device passed the validity check.
  if (IsDeviceValid()) {
    const TXform4x4 identity;
    SetWorldTransform(identity);
    SetViewTransform(identity);
    SetPerspective(0.1f, 1000.0f, 0.7853982f, 0.0f);
    SetAmbientLight(TRgbaColor(1, 1, 1, 1));
    GfxMaterial m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {0.5f, 0.5f, 0.5f, 1};
    m.specular = {1, 1, 1, 1};
    m.emissive = {0, 0, 0, 1};
    m.power = 1.0f;
    SetMaterial(m);
  }
  if (!cursorDefaultChecked_) {
    // Checked once per handler: the host's default cursor is set only if no cursor image was given
    // before the first device.
    cursorDefaultChecked_ = true;
    if (!d.context->HasCursorImage()) host.SetDefaultCursor();
  }
  RestoreAssets();
  // Recording success lets later full-screen failures in SetDisplay be treated as temporary.
  if (d.fullscreen) d.fullscreenWorkedOnce = true;
  host.SetSetting("monitorfrequency", std::to_string(caps.monitorFrequency));
  // The bit depth is taken from the actual display format, which may differ from the requested 16
  // or 32.
  d.displayBitDepth = GfxFormatInfo(dev->DisplayFormat()).bits;
  d.displayReady = true;
  (void)width;
  (void)height;
  return true;
}

bool TDxDisplayHandler::BeginDraw() {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (!dev || d.broken) return false;
  GfxSurfacePtr back = dev->BackBuffer();
  if (!back || back->IsLost()) {
    // A lost back buffer marks the device broken only while the program is in the foreground; in
    // the background the frame is just skipped.
    if (GetDisplayHost().IsForeground()) MarkBroken();
    return false;
  }
  const GfxResult flip = dev->GetFlipStatus();
  // A flip still running skips this frame without marking anything broken.
  if (flip == GfxErr::WasStillDrawing) return false;
  if (GfxFailed(flip)) LogDxError(flip, "dxdisplayhandler", __LINE__);
  GfxResult r = dev->BeginScene();
  if (r == GfxErr::SurfaceLost) {
    LogPrintf("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
    // A lost surface during a restore cannot be restored again from here, so the device is marked
    // broken instead.
    if (d.restoring) {
      MarkBroken();
      return false;
    }
    Restore();
    // Restore may re-create the device through SetDisplay, so the pointer is fetched again.
    dev = GetDevice();
    if (d.broken || !dev) {
      d.inScene = false;
      return false;
    }
    r = dev->BeginScene();
    if (GfxFailed(r)) {
      LogDxError(r, "dxdisplayhandler", __LINE__);
      MarkBroken();
      d.inScene = false;
      return false;
    }
  } else if (GfxFailed(r)) {
    LogDxError(r, "dxdisplayhandler", __LINE__);
    d.inScene = false;
    return false;
  }
  // Counts frames begun since the last restore; Restore re-creates the display when fewer than
  // three were begun.
  ++d.framesSinceRestore;
  const TPixelRect saved = d.viewport;
  const TPixelRect savedClip = d.clipRect;
  // The viewport and clip are widened to the full display so ClearZ clears all of the depth
  // buffer, then put back for the caller.
  d.viewport = d.clipRect = d.displayRect;
  ApplyViewport();
  d.context->ClearZ();
  d.viewport = saved;
  d.clipRect = savedClip;
  ApplyViewport();
  d.inScene = true;
  return true;
}

GfxResult TDxDisplayHandler::EndDraw(bool present) {
  TPlatformData& d = *data_;
  // Without a matching successful BeginDraw this returns Ok and does nothing.
  if (!d.inScene) return GfxErr::Ok;
  d.inScene = false;
  GfxDevice* dev = GetDevice();
  if (!dev) return GfxErr::Ok;
  GfxResult r = dev->EndScene();
  if (r == GfxErr::SceneEndFailed) {
    MarkBroken();
    return r;
  }
  if (GfxFailed(r)) LogDxError(r, "dxdisplayhandler", __LINE__);
  else if (present && !GetDisplayHost().IsWindowManagerSuspended()) r = d.context->UpdateFrame();
  // Both a lost surface and any other failure go to Restore; only the log message differs.
  if (r == GfxErr::SurfaceLost) {
    LogPrintf("TPlatform::EndDraw: DDERR_SURFACELOST on UpdateFrame or EndScene");
    Restore();
  } else if (GfxFailed(r)) {
    LogDxError(r, "dxdisplayhandler", __LINE__);
    LogPrintf("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
    Restore();
  }
  return r;
}

void TDxDisplayHandler::Restore() {
  TPlatformData& d = *data_;
  TDisplayHost& host = GetDisplayHost();
  // A nested restore only marks the device broken and waits; the outer call carries on.
  if (d.restoring) {
    MarkBroken();
    host.Sleep(50);
    return;
  }
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(d.restoring);
  if (host.IsHiddenFullscreen()) {
    host.Sleep(100);
    return;
  }
  host.ReleaseAssets();
  const int32_t w = d.displayRect.Width(), h = d.displayRect.Height();
  GfxDevice* dev = GetDevice();
  // Without a device, or after an out-of-memory request, surfaces cannot be restored and the
  // display is re-created.
  if (!dev || d.recreateRequested) {
    LogPrintf("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
    SetDisplay(w, h, d.fullscreen, true, true);
    return;
  }
  GfxResult r = dev->TestCooperativeLevel();
  // Each round waits 100 units of host time. Exclusive mode is claimed again if it was lost; a
  // failure that does not change gives up at round 5 after five waits. Once the code stops
  // failing, the display is re-created; WrongMode leaves the loop for the branch below.
  for (int round = 1; GfxFailed(r) && r != GfxErr::WrongMode; ++round) {
    if (!host.IsWindowShown()) return;
    host.Sleep(100);
    if (r == GfxErr::ExclusiveModeAlreadySet) return;
    if (r == GfxErr::NoExclusiveMode) r = dev->SetCooperativeLevelExclusive();
    if (round == 5) return;
    if (GfxFailed(r)) continue;
    if (r != GfxErr::Ok) LogDxError(r, "dxdisplayhandler", __LINE__);
    LogPrintf("Restore: Test Cooperative level failed. Calling SetDisplay");
    SetDisplay(w, h, d.fullscreen, true);
    return;
  }
  if (r == GfxErr::WrongMode) {
    SetDisplay(w, h, d.fullscreen, true);
    return;
  }
  // If fewer than three frames began since the last restore, restoring again is not trusted: a
  // hidden window is marked broken and a shown one is re-created.
  if (d.framesSinceRestore < 3) {
    if (!host.IsWindowShown()) {
      MarkBroken();
    } else {
      LogPrintf("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()", d.framesSinceRestore);
      SetDisplay(w, h, d.fullscreen, true);
    }
    return;
  }
  d.framesSinceRestore = 0;
  d.broken = false;
  host.SetSetting("dxbroken", "0");
  // Only after the broken flag is cleared are surfaces restored, so RestoreAssets' validity check
  // passes.
  r = dev->RestoreAllSurfaces();
  if (!GfxFailed(r)) {
    RestoreAssets();
    // The restored surfaces lose their contents, so the host sets the cursor images again and
    // redraws its windows.
    host.ReapplyCursorImages();
    host.InvalidateWindows();
    return;
  }
  if (r == GfxErr::WrongMode) {
    LogPrintf("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
  } else {
    LogPrintf("RestoreAllSurfaces failed!\n");
    LogDxError(r, "dxdisplayhandler", __LINE__);
  }
  // Every failure of RestoreAllSurfaces ends in a forced re-creation of the same mode.
  SetDisplay(w, h, d.fullscreen, true);
}

void TDxDisplayHandler::RestoreAssets() {
  TDisplayHost& host = GetDisplayHost();
  // Assets are reloaded only onto a valid device; otherwise they stay released until a later
  // restore or SetDisplay.
  if (!IsDeviceValid()) {
    LogPrintf("RestoreAssets: DX broken");
    return;
  }
  host.RestoreAssets();
  host.RunRestoreTasks();
  host.InvalidateWindows();
}
