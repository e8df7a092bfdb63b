/*
 * Test double for the texture display. The constructor builds a 64 x 64 fake device at the
 * requested depth and registers the object with SetTextureDisplay, and the destructor registers
 * nullptr, so destroying any instance clears the display. Tests flip hasDevice and valid to
 * simulate a missing or lost device, and read brokenMarks and outOfMemory to count the calls made.
 */
#pragma once
// A texture display over the recording fake device, installed for a test.

#include <map>
#include <memory>
#include <string>

#include "backend/fake/fakegfx.h"
#include "core/graphics/texturedata.h"

class FakeTextureDisplay : public TTextureDisplay {
 public:
  explicit FakeTextureDisplay(int bitsPerPixel = 32, bool squareOnly = false) {
    GfxCreateParams params;
    params.width = 64;
    params.height = 64;
    params.bitsPerPixel = bitsPerPixel;
    display.CreateDevice(params, device);
    squareTextures = squareOnly;
    SetTextureDisplay(this);
  }
  ~FakeTextureDisplay() override { SetTextureDisplay(nullptr); }

  GfxDevice* GetDevice() override { return hasDevice ? device.get() : nullptr; }
  bool IsDeviceValid() override { return valid; }
  void MarkBrokenThrottled() override { ++brokenMarks; }
  void OutOfVideoMemory() override { ++outOfMemory; }
  bool NeedsSquareTextures() override { return squareTextures; }

  // Relies on the fake display having filled device with a FakeGfxDevice, because static_cast does
  // no check.
  FakeGfxDevice* fake() { return static_cast<FakeGfxDevice*>(device.get()); }

  FakeGfxDisplay display;
  std::unique_ptr<GfxDevice> device;
  bool hasDevice = true;
  bool valid = true;
  int brokenMarks = 0;
  int outOfMemory = 0;
  bool squareTextures = false;
};

// The surface's pixel at (x, y) as stored.
inline uint32_t SurfacePixel(const GfxSurfacePtr& surface, int x, int y) {
  return static_cast<FakeGfxSurface*>(surface.get())->Get(x, y);
}
