// The screen: the drawing device with its back buffer, created windowed or
// full screen on the main window, presented each frame; and the small plain
// surfaces the cursor needs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/gfxdevice.h"

class CSurface {
 public:
  GfxSurfacePtr surface;
  GfxSurfaceDesc desc;
  bool colourKeyed = false;
};

class CDisplay {
 public:
  CDisplay() = default;
  virtual ~CDisplay();
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;

  // flags: bit 1 (2) embedded, bit 2 (4) antialias hint.
  GfxResult CreateFullScreenDisplay(GfxDisplay* display, int32_t width, int32_t height,
                                    int32_t bitsPerPixel, uint32_t flags);
  GfxResult CreateWindowedDisplay(GfxDisplay* display, int32_t width, int32_t height,
                                  bool videoMemoryBackBuffer, uint32_t flags);
  GfxResult Present();
  void UpdateBounds();
  GfxRect GetWindowRect() const { return windowRect_; }
  void RestoreDisplayMode() {}
  GfxResult CreateSurface(std::unique_ptr<CSurface>* out, int32_t width, int32_t height,
                          const GfxFormat* format, const uint32_t* caps);
  void DestroyObjects();

  GfxDevice* GetDevice() const { return device_.get(); }
  GfxSurface* GetBackBuffer() const { return device_ ? device_->BackBuffer().get() : nullptr; }
  bool IsWindowed() const { return windowed_; }
  bool ScreenCreatedOnce() const { return screenCreatedOnce_; }

 private:
  std::unique_ptr<GfxDevice> device_;
  GfxRect windowRect_;
  bool windowed_ = false;
  bool screenCreatedOnce_ = false;
  int32_t width_ = 0, height_ = 0;
};

// The full-screen depth: among the depths listed for the size (more than 14
// bits), the requested one, else 16, else the first, else the requested; a
// card with less than 16 MB of video memory gets at most 16 bits.
int32_t ChooseFullScreenDepth(int32_t requested, const std::vector<int32_t>& listedDepths,
                              uint32_t videoMemory);
