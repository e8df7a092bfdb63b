// The device context: the screen (CDisplay) with its drawing device, device
// creation with the capability tests the framework needs, presenting frames,
// and the mouse cursor. The pointer is a software cursor composed into the
// back buffer at every present (only image 1 of a control hosted in a page
// becomes the system's own pointer). The cursor thread never touches the
// device: its refresh asks the main thread for a present when the pointer
// has moved from where the cursor was last drawn.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "core/graphics/displaysurface.h"
#include "core/graphics/renderertexture.h"

class TDisplayHost;

struct TCursorRun {
  uint16_t x = 0, y = 0;
  // Premultiplied 0xAARRGGBB: the colour already scaled by its alpha.
  std::vector<uint32_t> pixels;
};

// Runs of one cursor picture. Image 0 is keyed on magenta (red and blue above
// 247, green 0, is transparent; all else opaque); image 1 keeps its alpha.
std::vector<TCursorRun> BuildCursorRuns(const uint8_t* bits, int32_t pitch, GfxFormat format,
                                        int32_t width, int32_t height, int32_t imageIndex);
// Blends runs into a 0xAARRGGBB-expanded pixel buffer of a native format.
void BlendCursorRuns(const std::vector<TCursorRun>& runs, int32_t originX, int32_t originY,
                     uint8_t* bits, int32_t pitch, GfxFormat format, int32_t width, int32_t height);

class TDXContext {
 public:
  TDXContext();
  virtual ~TDXContext();
  TDXContext(const TDXContext&) = delete;
  TDXContext& operator=(const TDXContext&) = delete;

  // flags: 1 always, 2 embedded, 4 antialias hint.
  bool Create(bool fullscreen, int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags);
  void ReleaseObjects();
  void ReadDesktopMode();
  void ClearZ();
  GfxResult UpdateFrame();
  bool IsFrontBufferFree();

  GfxDevice* GetDevice() const { return display_.GetDevice(); }
  CDisplay& GetDisplay() { return display_; }
  bool IsWindowed() const { return display_.IsWindowed(); }

  // Cursor.
  bool SetMouseImage(const TTextureSurfaceInfo& texture, int32_t hotX, int32_t hotY, int32_t imageIndex);
  void RestoreMouseImage();
  // The cursor thread passes (-1, -1, false); the window procedure the pointer position.
  TPixelPoint UpdateMouseCursor(int32_t x, int32_t y, bool intoBackBuffer);
  void EraseMouseCursor();
  void RefreshMouseCursor();
  void ResetMouseCursor();
  TPixelPoint GetMouseCursorRect();
  TPixelPoint GetCursorInfo() const { return {0, 0}; }
  void ApplyCursor(bool show);
  void SetHardwareCursor(bool on);
  const TTextureSurfaceInfo* GetCursorTexture() const { return cursorSize_[0] ? &images_[0] : nullptr; }
  // True once since the last call when the cursor thread saw the pointer move.
  bool TakeRedrawRequest() { return redrawWanted_.exchange(false); }
  bool IsRedrawWanted() const { return redrawWanted_.load(); }
  bool HasCursorImage() const { return images_[0].surface != nullptr; }

  // Set by Create for the display handler.
  std::string info;
  bool hardwareDeviceFound = false;
  bool desktopHas16Colours = false;
  bool insufficientVideoMemoryForWindow = false;
  bool backBufferWantedInVideoMemory = false;
  bool renderTargetFailure = false;
  bool deIndexRequested = false;   // the chip needs indexed draws copied out
  bool lowMemoryRequested = false;  // the chip asked to be re-created at 16 bits
  int32_t desktopColours = -1;
  int32_t desktopWidth = 0;
  int32_t desktopHeight = 0;
  bool vsync = false;
  bool softwareCursorShown = true;
  // Runs the out-of-video-memory path (set by the display handler).
  std::function<void()> onOutOfVideoMemory;

 private:
  TPixelPoint RefreshFromCursorThread(TDisplayHost& host);
  bool CreateCursorSurfaces();
  void ComposeCursor();
  void RestoreCursorArea();

  CDisplay display_;
  std::timed_mutex mutex_;
  int32_t saveIndex_ = 0;
  std::unique_ptr<CSurface> save_[2];
  std::unique_ptr<CSurface> work_;
  bool cursorDrawn_ = false;
  bool surfacesFailed_ = false;
  std::atomic<bool> imagesLost_{false};
  bool surfacesNeedRecreate_ = false;
  int32_t posX_ = -1, posY_ = -1;
  int32_t lastX_ = -1, lastY_ = -1;
  int32_t hotOffsetX_ = 0, hotOffsetY_ = 0;
  int32_t cursorWidth_ = 0, cursorHeight_ = 0;
  int32_t cursorSize_[2] = {0, 0};
  bool positionKnown_ = false;
  TTextureSurfaceInfo images_[2];
  int32_t hot_[2][2] = {{0, 0}, {0, 0}};
  std::vector<TCursorRun> runs_[2];
  bool image1Active_ = false;
  bool systemCursor_ = false;
  uint32_t lastDrawTime_ = 0;
  GfxRect composedRect_;
  GfxRect composedLocal_;
  bool composed_ = false;
  std::atomic<bool> redrawWanted_{false};
  bool restoringImage_ = false;
};
