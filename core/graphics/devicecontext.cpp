/*
 * Implements the display creation of the drawing context and its software mouse cursor. Create
 * builds a windowed or full-screen display through the display host and rejects devices that lack
 * hardware rendering or 1024-pixel textures. A cursor image is turned once into runs of
 * premultiplied pixels. On each UpdateFrame the area under the cursor is saved, the runs are
 * blended into a copy that is blitted to the back buffer, the frame is presented, and the saved
 * area is written back. mutex_ guards the cursor state shared with the cursor thread; several
 * paths release it around calls that lock it again.
 */
#include "core/graphics/devicecontext.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/files/log.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/gfxerror.h"

namespace {

bool RestoringMouseImage = false;  // process-wide guard against nesting

}  // namespace

// Turns each row into runs of consecutive visible pixels, with x and y relative to the image. A
// run is only appended to while no other run is pushed, so the pointer into the vector stays
// valid.
std::vector<TCursorRun> BuildCursorRuns(const uint8_t* bits, int32_t pitch, GfxFormat format,
                                        int32_t width, int32_t height, int32_t imageIndex) {
  std::vector<TCursorRun> runs;
  const int bpp = GfxBytesPerPixel(format);
  // A null image or a format with no known pixel size gives no runs.
  if (!bits || bpp == 0) return runs;
  for (int32_t y = 0; y < height; ++y) {
    TCursorRun* run = nullptr;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t argb = GfxReadColor(format, bits + y * pitch + x * bpp);
      const uint32_t r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
      uint32_t a = argb >> 24;
      bool transparent;
      // Image 0 treats near-magenta (red and blue above 247, green 0) as a colour key and is
      // otherwise opaque; image 1 uses its own alpha.
      if (imageIndex == 0) {
        transparent = r > 247 && g == 0 && b > 247;
        a = 255;
      } else {
        transparent = a == 0;
      }
      if (transparent) {
        run = nullptr;
        continue;
      }
      if (!run) {
        runs.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), {}});
        run = &runs.back();
      }
      // Stored premultiplied: a red of 200 at alpha 128 becomes 200*128/255 = 100.
      run->pixels.push_back(a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255));
    }
  }
  return runs;
}

// Draws premultiplied runs over the surface at the origin, skipping rows and columns outside width
// and height.
void BlendCursorRuns(const std::vector<TCursorRun>& runs, int32_t originX, int32_t originY,
                     uint8_t* bits, int32_t pitch, GfxFormat format, int32_t width, int32_t height) {
  const int bpp = GfxBytesPerPixel(format);
  for (const TCursorRun& run : runs) {
    const int32_t y = originY + run.y;
    if (y < 0 || y >= height) continue;
    for (size_t i = 0; i < run.pixels.size(); ++i) {
      const int32_t x = originX + run.x + static_cast<int32_t>(i);
      if (x < 0 || x >= width) continue;
      uint8_t* p = bits + y * pitch + x * bpp;
      const uint32_t src = run.pixels[i];
      const uint32_t a = src >> 24;
      if (a == 0) continue;
      const uint32_t dst = GfxReadColor(format, p);
      uint32_t out;
      // Fully opaque pixels replace the destination. Otherwise each channel is dst*(255-a)/255 +
      // src, clamped to 255: with dst 200, a 128 and src 100 that gives 99 + 100 = 199. The result
      // is always opaque.
      if (a == 255) {
        out = src;
      } else {
        out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t c = ((dst >> shift) & 255) * (255 - a) / 255 + ((src >> shift) & 255);
          out |= (c > 255 ? 255 : c) << shift;
        }
      }
      // Opaque pixels keep their colour exactly: an expanded native colour packs back to itself.
      const uint32_t native = GfxPackExpanded(format, out);
      std::memcpy(p, &native, bpp);
    }
  }
}

// Reads the desktop size and colour count so they are known before any Create.
TDXContext::TDXContext() { ReadDesktopMode(); }

TDXContext::~TDXContext() { ReleaseObjects(); }

void TDXContext::ReadDesktopMode() {
  GfxDisplay* display = GetDisplayHost().GetGfxDisplay();
  if (!display) return;
  const GfxDesktopInfo d = display->Desktop();
  desktopWidth = d.width;
  desktopHeight = d.height;
  desktopColours = d.numColors;
}

// Drops the cursor surfaces and display objects and forgets the pointer position, so the next
// frame composes nothing until a position arrives.
void TDXContext::ReleaseObjects() {
  save_[0].reset();
  save_[1].reset();
  work_.reset();
  display_.DestroyObjects();
  posX_ = posY_ = lastX_ = lastY_ = -1;
  positionKnown_ = false;
  cursorDrawn_ = false;
}

// Holds mutex_ throughout, except around the 16-bit retry below.
bool TDXContext::Create(bool fullscreen, int32_t width, int32_t height, int32_t bitsPerPixel,
                        uint32_t flags) {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  TDisplayHost& host = GetDisplayHost();
  GfxDisplay* display = host.GetGfxDisplay();
  ReleaseObjects();
  ReadDesktopMode();
  if (!display) {
    LogPrintf("TDXContext::Create failed! No display.");
    return false;
  }
  const GfxDesktopInfo desk = display->Desktop();
  // A window must fit on the desktop together with its edges, frame and caption.
  if (!fullscreen && (desk.width < width + desk.edgeX + desk.frameX ||
                      desk.height < height + desk.edgeY + desk.frameY + desk.caption))
    return false;
  // When the colour count is known, a desktop of 16 colours or fewer fails and records that;
  // otherwise only full-screen creation continues.
  if (desktopColours != -1) {
    if (desktopColours <= 16) {
      desktopHas16Colours = true;
      return false;
    }
    if (!fullscreen) return false;
  }
  GfxResult r;
  if (!fullscreen) {
    // Once a window ran out of video memory, later windowed attempts fail at once, because the
    // flag is never cleared here.
    if (insufficientVideoMemoryForWindow) return false;
    r = display_.CreateWindowedDisplay(display, width, height, backBufferWantedInVideoMemory, flags);
    if (r == GfxErr::OutOfVideoMemory) {
      insufficientVideoMemoryForWindow = true;
      if (onOutOfVideoMemory) onOutOfVideoMemory();
    }
    if (GfxFailed(r)) {
      LogDxError(r, "directx", __LINE__);
      return false;
    }
  } else {
    r = display_.CreateFullScreenDisplay(display, width, height, bitsPerPixel, flags);
    if (GfxFailed(r)) {
      if (r == GfxErr::OutOfVideoMemory && onOutOfVideoMemory) onOutOfVideoMemory();
      LogDxError(r, "directx", __LINE__);
      return false;
    }
  }
  GfxDevice* device = display_.GetDevice();
  const GfxDeviceCaps& caps = device->Caps();
  const int32_t depth = GfxFormatInfo(device->DisplayFormat()).bits;
  // The display depth selects a bit of renderDepths: a 32-bit display tests bit 4.
  const bool depthOk = (caps.renderDepths & (1 << (depth / 8))) != 0;
  hardwareDeviceFound = caps.hardwareRasterization && depthOk && caps.colorGouraud;
  // Flag bit 2 lets a device without hardware rendering pass.
  if (!hardwareDeviceFound && !(flags & 2)) {
    LogPrintf("TDXContext::Create failed! Could not find a hardware renderer.");
    display_.DestroyObjects();
    return false;
  }
  posX_ = posY_ = lastX_ = lastY_ = -1;
  positionKnown_ = false;
  cursorDrawn_ = false;
  saveIndex_ = 0;
  if (caps.maxTextureWidth < 1024 || caps.maxTextureHeight < 1024) {
    LogPrintf("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
    display_.DestroyObjects();
    return false;
  }
  // Logs the driver and description and appends the same text to info.
  char text[1024];
  std::snprintf(text, sizeof text,
                "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: %x:%x\n  Vendor ID: "
                "%x (%d)\n  Device ID: %x (%d)\n  SubSys:  : %x (%d)\n  Revision:  %x (%d)\n  GUID:      "
                "%x:%x:%x:%x\n",
                caps.driver.c_str(), caps.description.c_str(), 0u, 0u, 0u, 0, 0u, 0, 0u, 0, 0u, 0, 0u, 0u,
                0u, 0u);
  LogPrintf("%s", text);
  info += text;
  const std::string& desc = caps.description;
  // Intel parts whose description holds one of these chip names get the brokenindexedverts
  // setting.
  if (desc.find("Intel") != std::string::npos) {
    for (const char* chip : {"82810E", "82945", "82845", " 915", " 965 "}) {
      if (desc.find(chip) != std::string::npos) {
        host.SetSetting("brokenindexedverts", "1");
        break;
      }
    }
  }
  if (desc == "SiS Mirage 3 Graphics") {
    deIndexRequested = true;
    if (host.GetSettingFlag("largevramusage") && !host.IsHostedPq() && !(flags & 2) && bitsPerPixel > 16) {
      lowMemoryRequested = true;
      // Create locks mutex_ itself, and a timed_mutex cannot be locked twice, so the lock is
      // released for the nested call and taken back before the guard unlocks it. The retry passes
      // 16 bits, which fails the > 16 test, so it does not recurse again.
      mutex_.unlock();
      const bool ok = Create(fullscreen, width, height, 16, flags);
      mutex_.lock();
      return ok;
    }
  }
  return true;
}

// Resets the depth buffer to 1.0, the far value; this is skipped without a device.
void TDXContext::ClearZ() {
  if (GfxDevice* d = GetDevice()) d->Clear(GfxClear::ZBuffer, 0, 1.0f);
}

// A window can always be drawn once a back buffer exists; full screen also needs a working device
// and no flip still in progress.
bool TDXContext::IsFrontBufferFree() {
  GfxDevice* d = GetDevice();
  if (!d || !d->BackBuffer()) return false;
  if (display_.IsWindowed()) return true;
  if (GfxFailed(d->TestCooperativeLevel())) return false;
  return d->GetFlipStatus() != GfxErr::WasStillDrawing;
}

GfxResult TDXContext::UpdateFrame() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  display_.UpdateBounds();
  GfxDevice* d = GetDevice();
  if (!d) return GfxErr::Pointer;
  if (imagesLost_) {
    // RestoreMouseImage calls SetMouseImage, which takes mutex_, so the lock is released around
    // it.
    mutex_.unlock();
    RestoreMouseImage();
    mutex_.lock();
  }
  // While the images are still lost or the cursor surfaces cannot be rebuilt, the frame is
  // skipped, yet the result is Ok.
  if (imagesLost_ || (surfacesNeedRecreate_ && !CreateCursorSurfaces())) return GfxErr::Ok;
  ComposeCursor();
  // Waits for vertical blank only in a window and only when vsync is set.
  if (display_.IsWindowed() && vsync) d->WaitForVerticalBlank();
  const GfxResult r = display_.Present();
  // Puts back the pixels saved under the cursor so the next frame draws on a clean back buffer.
  RestoreCursorArea();
  return r;
}

// Builds two save surfaces and one work surface of the cursor size in the display format.
bool TDXContext::CreateCursorSurfaces() {
  GfxDevice* d = GetDevice();
  // Cleared first, so only a failure below asks for another rebuild.
  surfacesNeedRecreate_ = false;
  if (!d || cursorWidth_ <= 0 || cursorHeight_ <= 0) return false;
  const GfxFormat format = d->DisplayFormat();
  const uint32_t caps = GfxCaps::OffscreenPlain;
  // A second attempt is made only after out of video memory; any other error stops at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    GfxResult r = display_.CreateSurface(&save_[0], cursorWidth_, cursorHeight_, &format, &caps);
    if (!GfxFailed(r)) r = display_.CreateSurface(&save_[1], cursorWidth_, cursorHeight_, &format, &caps);
    if (!GfxFailed(r)) r = display_.CreateSurface(&work_, cursorWidth_, cursorHeight_, &format, &caps);
    if (!GfxFailed(r)) {
      surfacesFailed_ = false;
      return true;
    }
    if (r != GfxErr::OutOfVideoMemory) break;
  }
  // Marks the images lost so that the next UpdateFrame tries RestoreMouseImage and the rebuild
  // again.
  surfacesFailed_ = true;
  imagesLost_ = true;
  surfacesNeedRecreate_ = true;
  return false;
}

// Only images 0 and 1 are accepted, and a device must exist.
bool TDXContext::SetMouseImage(const TTextureSurfaceInfo& texture, int32_t hotX, int32_t hotY,
                               int32_t imageIndex) {
  if (!GetDevice() || imageIndex < 0 || imageIndex > 1) return false;
  std::lock_guard<std::timed_mutex> lock(mutex_);
  // The old picture goes; the pointer stays where it is.
  cursorDrawn_ = false;
  lastX_ = lastY_ = -1;
  images_[imageIndex] = texture;
  hot_[imageIndex][0] = hotX;
  hot_[imageIndex][1] = hotY;
  runs_[imageIndex].clear();
  std::vector<uint32_t> argb;
  if (texture.surface) {
    GfxLockedRect lr;
    // Reads no more than both the stated size and the surface itself hold.
    const int32_t w = std::min(texture.width, texture.surface->Desc().width);
    const int32_t h = std::min(texture.height, texture.surface->Desc().height);
    if (w > 0 && h > 0 && !GfxFailed(texture.surface->Lock(nullptr, GfxLock::ReadOnly, lr))) {
      const GfxFormat f = texture.surface->Desc().format;
      runs_[imageIndex] = BuildCursorRuns(lr.bits, lr.pitch, f, w, h, imageIndex);
      argb.assign(static_cast<size_t>(w) * h, 0);
      for (const TCursorRun& run : runs_[imageIndex])
        for (size_t i = 0; i < run.pixels.size(); ++i) {
          // The system pointer wants straight alpha: undo the premultiplication.
          const uint32_t p = run.pixels[i], a = p >> 24;
          uint32_t px = a << 24;
          // Run pixels always have alpha of at least 1, so the division is defined: a
          // premultiplied 100 at alpha 128 comes back as 100*255/128 = 199.
          for (int s = 0; s < 24; s += 8) px |= std::min(255u, ((p >> s) & 255) * 255 / a) << s;
          argb[static_cast<size_t>(run.y) * w + run.x + i] = px;
        }
      texture.surface->Unlock();
    } else {
      // An image that cannot be read is kept for a later RestoreMouseImage.
      imagesLost_ = true;
      surfacesNeedRecreate_ = true;
    }
  }
  // Image 1 becomes the active image whenever it has a surface.
  if (imageIndex == 1) image1Active_ = texture.surface != nullptr;
  // The cursor size is cleared on every call and set again only when this call sets the active
  // image with a surface.
  cursorWidth_ = cursorHeight_ = 0;
  cursorSize_[0] = cursorSize_[1] = 0;
  const int32_t active = image1Active_ ? 1 : 0;
  if (imageIndex == active && texture.surface) {
    hotOffsetX_ = -hotX;
    hotOffsetY_ = -hotY;
    cursorWidth_ = texture.width;
    cursorHeight_ = texture.height;
    cursorSize_[active] = texture.width * texture.height;
    // The software cursor is the pointer; only image 1 of a control hosted in
    // a page becomes the system's own pointer, as nothing can be drawn there.
    GfxDisplay* display = GetDisplayHost().GetGfxDisplay();
    // The system pointer is used only for image 1, with the activex setting, a display, readable
    // pixels and a successful SetSystemCursor.
    systemCursor_ = active == 1 && GetDisplayHost().GetSettingFlag("activex") && display && !argb.empty() &&
                    display->SetSystemCursor(argb, texture.width, texture.height, hotX, hotY);
    if (!CreateCursorSurfaces()) return false;
    display_.UpdateBounds();
    if (positionKnown_) redrawWanted_ = true;
  }
  return true;
}

// Replays both stored images through SetMouseImage, which rebuilds the runs and cursor surfaces.
void TDXContext::RestoreMouseImage() {
  if (RestoringMouseImage) {
    LogPrintf("Second concurrent call to RestoreMouseImage");
    return;
  }
  RestoringMouseImage = true;
  // While the window manager is suspended, the images stay lost and the next frame tries again.
  if (GetDisplayHost().IsWindowManagerSuspended()) {
    cursorDrawn_ = false;
  } else {
    imagesLost_ = false;
    const TTextureSurfaceInfo image0 = images_[0], image1 = images_[1];
    if (image0.surface) SetMouseImage(image0, hot_[0][0], hot_[0][1], 0);
    if (image1.surface) SetMouseImage(image1, hot_[1][0], hot_[1][1], 1);
  }
  RestoringMouseImage = false;
}

TPixelPoint TDXContext::UpdateMouseCursor(int32_t x, int32_t y, bool intoBackBuffer) {
  TDisplayHost& host = GetDisplayHost();
  // x of -1 without a back-buffer request is the cursor thread's periodic call.
  if (x == -1 && !intoBackBuffer) return RefreshFromCursorThread(host);
  // Checked before locking: a lost image or a hidden full-screen display gives back the last drawn
  // position.
  if (imagesLost_ || host.IsHiddenFullscreen()) return {lastX_, lastY_};
  std::lock_guard<std::timed_mutex> lock(mutex_);
  if (systemCursor_) {
    if (x != -1) {
      posX_ = x;
      posY_ = y;
      positionKnown_ = true;
    }
    return {posX_, posY_};
  }
  // With the software cursor hidden or without a size, the input comes back unchanged and nothing
  // is stored.
  if (!softwareCursorShown || cursorWidth_ == 0) return {x, y};
  // The window procedure's pointer position: the cursor thread's next
  // refresh sees that the cursor must follow.
  if (x != -1) {
    posX_ = x;
    posY_ = y;
    positionKnown_ = true;
  }
  return {posX_, posY_};
}

// Nothing draws on the screen from the side (the drawing context belongs to
// the main thread): a pointer that moved from where the cursor was drawn asks
// for a present, at most one per 16 ms. Never waits long for the main thread.
TPixelPoint TDXContext::RefreshFromCursorThread(TDisplayHost& host) {
  // A result of (-1, -1) means there is nothing to redraw, including when the lock is not had
  // within 5 ms.
  std::unique_lock<std::timed_mutex> lock(mutex_, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::milliseconds(5))) return {-1, -1};
  if (imagesLost_ || host.IsHiddenFullscreen() || systemCursor_ || !softwareCursorShown || cursorWidth_ == 0 ||
      !positionKnown_)
    return {-1, -1};
  // Within 16 ms of the last draw it reports the drawn position and asks for nothing.
  if (host.GetTime() - lastDrawTime_ < 16) return {lastX_, lastY_};
  if (posX_ != lastX_ || posY_ != lastY_) redrawWanted_ = true;
  return {posX_, posY_};
}

// Saves the back buffer under the cursor, then draws the cursor there; the
// area is put back after the present, so the back buffer never keeps it.
void TDXContext::ComposeCursor() {
  // Cleared first, so RestoreCursorArea writes back only what this call saved.
  composed_ = false;
  GfxDevice* d = GetDevice();
  if (systemCursor_ || !softwareCursorShown || !positionKnown_ || cursorWidth_ <= 0 || !d ||
      surfacesFailed_ || !save_[0] || !work_)
    return;
  GfxSurface* back = d->BackBuffer().get();
  if (!back) return;
  const GfxSurfaceDesc& bd = back->Desc();
  // The hot offsets are the negated hot spot: a pointer at (100, 50) with hot spot (4, 2) and a 32
  // by 32 cursor gives (96, 48, 128, 80).
  GfxRect r{posX_ + hotOffsetX_, posY_ + hotOffsetY_, posX_ + hotOffsetX_ + cursorWidth_,
            posY_ + hotOffsetY_ + cursorHeight_};
  GfxRect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, bd.width),
                  std::min(r.bottom, bd.height)};
  if (clipped.Empty()) return;
  // local is the clipped part in cursor-surface coordinates, for example (4, 0, 32, 32) when the
  // rectangle starts at x = -4.
  GfxRect local{clipped.left - r.left, clipped.top - r.top, clipped.right - r.left, clipped.bottom - r.top};
  CSurface& save = *save_[saveIndex_];
  // Any failing blit or lock leaves composed_ false, so the back buffer is left unchanged and
  // nothing is restored.
  if (GfxFailed(d->Blt(save.surface.get(), &local, back, &clipped))) return;
  if (GfxFailed(d->Blt(work_->surface.get(), &local, save.surface.get(), &local))) return;
  GfxLockedRect lr;
  if (GfxFailed(work_->surface->Lock(nullptr, 0, lr))) return;
  // Runs are blended over the whole work surface at its origin; only the local part is copied
  // back.
  BlendCursorRuns(runs_[image1Active_ ? 1 : 0], 0, 0, lr.bits, lr.pitch, work_->desc.format,
                  work_->desc.width, work_->desc.height);
  work_->surface->Unlock();
  if (GfxFailed(d->Blt(back, &clipped, work_->surface.get(), &local))) return;
  composedRect_ = clipped;
  composedLocal_ = local;
  composed_ = true;
  cursorDrawn_ = true;
  lastX_ = posX_;
  lastY_ = posY_;
  lastDrawTime_ = GetDisplayHost().GetTime();
  // This present shows the cursor where the pointer is.
  redrawWanted_ = false;
}

// Copies the saved pixels back over the spot where the cursor was drawn.
void TDXContext::RestoreCursorArea() {
  if (!composed_) return;
  GfxDevice* d = GetDevice();
  if (d && save_[saveIndex_])
    d->Blt(d->BackBuffer().get(), &composedRect_, save_[saveIndex_]->surface.get(), &composedLocal_);
  composed_ = false;
}

// The pointer left the window: no cursor is drawn until it is back.
void TDXContext::EraseMouseCursor() {
  // The windows are invalidated after the lock is released, and only when a position was known.
  bool wasKnown;
  {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    cursorDrawn_ = false;
    wasKnown = positionKnown_;
    if (wasKnown) {
      posX_ = posY_ = lastX_ = lastY_ = -1;
      positionKnown_ = false;
      saveIndex_ = 0;
    }
  }
  if (wasKnown) GetDisplayHost().InvalidateWindows();
}

void TDXContext::RefreshMouseCursor() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  display_.UpdateBounds();
}

// Forgets the position unconditionally, unlike EraseMouseCursor, and invalidates no windows.
void TDXContext::ResetMouseCursor() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  posX_ = posY_ = lastX_ = lastY_ = -1;
  positionKnown_ = false;
  cursorDrawn_ = false;
  saveIndex_ = 0;
  display_.UpdateBounds();
}

// Returns only the pointer position, read under the lock, not a rectangle.
TPixelPoint TDXContext::GetMouseCursorRect() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  return {posX_, posY_};
}

// The system pointer is shown only when asked and only while it is the cursor in use.
void TDXContext::ApplyCursor(bool show) {
  if (GfxDisplay* display = GetDisplayHost().GetGfxDisplay())
    display->ShowSystemCursor(show && systemCursor_);
}

void TDXContext::SetHardwareCursor(bool on) {
  ApplyCursor(on);
  {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    // With the system pointer in use, or no change, nothing else happens; a change invalidates the
    // windows after the lock is released.
    if (systemCursor_ || on == softwareCursorShown) return;
    softwareCursorShown = on;
  }
  GetDisplayHost().InvalidateWindows();
}
