/*
 * Creates and owns the drawing device on the main window, either full screen at a chosen depth or
 * windowed at 32 bits, records its size as the window rectangle and clears its back buffer.
 * Presents are retried a bounded number of times. Each Create call first destroys the previous
 * device, so a failed creation leaves no device at all. CreateSurface makes extra plain surfaces
 * on the current device, defaulting to its display format.
 */
#include "core/graphics/displaysurface.h"

#include <algorithm>

#include "core/files/log.h"
#include "core/graphics/gfxerror.h"

namespace {

// A present still drawing is repeated; the stand-in never blocks for long, so a
// device that keeps answering so is given up on rather than spun on forever.
constexpr int kPresentAttempts = 1000;

}  // namespace

CDisplay::~CDisplay() { DestroyObjects(); }

void CDisplay::DestroyObjects() { device_.reset(); }

int32_t ChooseFullScreenDepth(int32_t requested, const std::vector<int32_t>& listedDepths,
                              uint32_t videoMemory) {
  // With under 16 MB (0x1000000 bytes) of video memory, a request above 16 bits is lowered before
  // the list is checked, so 32 becomes 16.
  if (videoMemory < 0x1000000u && requested > 16) requested = 16;
  std::vector<int32_t> usable;
  // Depths of 14 bits or less are ignored; with none left, the possibly lowered request is
  // returned unchanged.
  for (int32_t d : listedDepths)
    if (d > 14) usable.push_back(d);
  if (usable.empty()) return requested;
  if (std::find(usable.begin(), usable.end(), requested) != usable.end()) return requested;
  if (std::find(usable.begin(), usable.end(), 16) != usable.end()) return 16;
  // For example, requested 24 with listed {8, 32}: usable is {32}, neither 24 nor 16 is there, so
  // 32 is chosen.
  return usable.front();
}

GfxResult CDisplay::CreateFullScreenDisplay(GfxDisplay* display, int32_t width, int32_t height,
                                            int32_t bitsPerPixel, uint32_t flags) {
  DestroyObjects();
  if (!display) return GfxErr::Pointer;
  // The stand-in shows full screen on the desktop's own mode, which lists both depths.
  const int32_t depth = ChooseFullScreenDepth(bitsPerPixel, {16, 32}, 256u << 20);
  GfxCreateParams p;
  p.fullscreen = true;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = depth;
  // Only the low 16 bits of the flags reach the device.
  p.flags = flags & 0xFFFF;
  const GfxResult r = display->CreateDevice(p, device_);
  if (GfxFailed(r)) {
    LogPrintf("Failed to create screen at %d bpp.", depth);
    LogDxError(r, "ddutil", __LINE__);
    // The compatibility message appears only if no screen has ever been created on this object; a
    // failure after an earlier success is only logged.
    if (!screenCreatedOnce_) {
      LogPrintf("Failed to create a DirectDraw device after trying all GUIDs");
      display->ShowMessage("Error",
                           "Sorry, but this product isn't compatible with your display. Try using a "
                           "different display (for instance, the main display in your laptop), if "
                           "you have the option.",
                           1);
    }
    device_.reset();
    return r;
  }
  LogPrintf("Created screen at %d bpp.", depth);
  windowed_ = false;
  width_ = width;
  height_ = height;
  UpdateBounds();
  GfxSurface* back = device_->BackBuffer().get();
  // The new back buffer is filled with 0 before the first frame.
  if (back) device_->ColorFill(back, nullptr, 0);
  screenCreatedOnce_ = true;
  return GfxErr::Ok;
}

GfxResult CDisplay::CreateWindowedDisplay(GfxDisplay* display, int32_t width, int32_t height,
                                          bool videoMemoryBackBuffer, uint32_t flags) {
  DestroyObjects();
  if (!display) return GfxErr::Fail;
  GfxCreateParams p;
  p.fullscreen = false;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = 32;
  p.flags = flags & 0xFFFF;
  const GfxResult r = display->CreateDevice(p, device_);
  if (GfxFailed(r)) {
    LogDxError(r, "ddutil", __LINE__);
    device_.reset();
    return r;
  }
  windowed_ = true;
  width_ = width;
  height_ = height;
  UpdateBounds();
  GfxSurface* back = device_->BackBuffer().get();
  if (back) device_->ColorFill(back, nullptr, 0);
  screenCreatedOnce_ = true;
  return GfxErr::Ok;
}

GfxResult CDisplay::Present() {
  if (!device_) return GfxErr::Pointer;
  for (int attempt = 0; attempt < kPresentAttempts; ++attempt) {
    const GfxResult r = device_->Present();
    // WasStillDrawing is retried at once, up to kPresentAttempts times; if every attempt answers
    // so, that result is returned.
    if (r == GfxErr::WasStillDrawing) continue;
    if (r == GfxErr::SurfaceLost) {
      // After a lost surface, all surfaces are restored, but the lost result is still returned to
      // the caller.
      device_->RestoreAllSurfaces();
      return r;
    }
    return r;
  }
  return GfxErr::WasStillDrawing;
}

void CDisplay::UpdateBounds() { windowRect_ = {0, 0, width_, height_}; }

GfxResult CDisplay::CreateSurface(std::unique_ptr<CSurface>* out, int32_t width, int32_t height,
                                  const GfxFormat* format, const uint32_t* caps) {
  if (!device_) return GfxErr::Pointer;
  if (!out) return GfxErr::InvalidArg;
  auto s = std::make_unique<CSurface>();
  s->desc.width = width;
  s->desc.height = height;
  // A missing format or caps falls back to the device's display format and a plain offscreen
  // surface; *out is replaced only on success.
  s->desc.format = format ? *format : device_->DisplayFormat();
  s->desc.caps = caps ? *caps : GfxCaps::OffscreenPlain;
  const GfxResult r = device_->CreateSurface(s->desc, s->surface);
  if (GfxFailed(r)) return r;
  *out = std::move(s);
  return GfxErr::Ok;
}
