// The drawing device: a small interface shaped like the Direct3D 7 subset the
// renderer uses, so the display code above it keeps its device logic (result
// codes, loss and restore, render and stage registers) whatever draws. Two
// implementations: OpenGL through SDL2 (backend/gl) and a recording fake
// (backend/fake). Only plain std types here: core/ includes this header.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Results are HRESULT-like: negative is a failure. The failure numbers are the
// DirectDraw/Direct3D ones the display code branches on and logs.
using GfxResult = int32_t;

namespace GfxErr {
constexpr GfxResult Ok = 0;
constexpr GfxResult Fail = static_cast<GfxResult>(0x80004005u);
constexpr GfxResult InvalidArg = static_cast<GfxResult>(0x80070057u);
constexpr GfxResult Pointer = static_cast<GfxResult>(0x80004003u);
constexpr GfxResult OutOfVideoMemory = static_cast<GfxResult>(0x8876017Cu);
constexpr GfxResult SurfaceLost = static_cast<GfxResult>(0x887601C2u);
constexpr GfxResult WasStillDrawing = static_cast<GfxResult>(0x8876021Cu);
constexpr GfxResult WrongMode = static_cast<GfxResult>(0x8876024Bu);
constexpr GfxResult ExclusiveModeAlreadySet = static_cast<GfxResult>(0x88760245u);
constexpr GfxResult NoExclusiveMode = static_cast<GfxResult>(0x887600E1u);
constexpr GfxResult CurrentlyNotAvail = static_cast<GfxResult>(0x88760028u);
constexpr GfxResult SceneEndFailed = static_cast<GfxResult>(0x887602DCu);
constexpr GfxResult InvalidViewport = static_cast<GfxResult>(0x887602D4u);
constexpr GfxResult NotLocked = static_cast<GfxResult>(0x887602F0u);
constexpr GfxResult Locked = static_cast<GfxResult>(0x887602EFu);
}  // namespace GfxErr

inline bool GfxFailed(GfxResult r) { return r < 0; }

struct GfxRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// Native pixel formats, named from the most significant bit down. The bytes of
// a locked surface are these formats in little-endian order (8888 is B,G,R,A).
enum class GfxFormat : int32_t {
  Unknown = 0,
  R5G6B5,
  X1R5G5B5,
  A1R5G5B5,
  A4R4G4B4,
  X8R8G8B8,
  A8R8G8B8,
};

struct GfxPixelFormat {
  int32_t bits = 0;  // bits per pixel: 16 or 32
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;  // channel masks
};

GfxPixelFormat GfxFormatInfo(GfxFormat format);
int GfxBytesPerPixel(GfxFormat format);
// The native value of (r, g, b, a) in 0..1, each channel truncate(mask x c) & mask.
uint32_t GfxPackColor(GfxFormat format, float r, float g, float b, float a);
// Expands a native value to 0xAARRGGBB: each channel shifted so the top bit of
// its mask lands on bit 7 (no bit replication); alpha 255 without an alpha mask.
uint32_t GfxUnpackColor(GfxFormat format, uint32_t value);
// The pixel stored at `at` in the format's 2 or 4 bytes, expanded as
// GfxUnpackColor expands it.
uint32_t GfxReadColor(GfxFormat format, const uint8_t* at);
// The inverse of GfxUnpackColor: each 8-bit channel shifted right into its mask,
// so an unpacked native value packs back to itself.
uint32_t GfxPackExpanded(GfxFormat format, uint32_t argb);

namespace GfxCaps {
constexpr uint32_t Texture = 1;         // can be bound for drawing
constexpr uint32_t OffscreenPlain = 2;  // lockable plain surface ("simple" pictures, cursors)
constexpr uint32_t RenderTarget = 4;    // can be set as the device's render target
constexpr uint32_t SystemMemory = 8;
constexpr uint32_t VideoMemory = 16;
}  // namespace GfxCaps

struct GfxSurfaceDesc {
  int32_t width = 0;
  int32_t height = 0;
  GfxFormat format = GfxFormat::A8R8G8B8;
  uint32_t caps = GfxCaps::Texture;
  bool mipmaps = false;  // a full mip chain, rebuilt after every unlock
};

struct GfxLockedRect {
  uint8_t* bits = nullptr;  // first pixel of the locked rectangle
  int32_t pitch = 0;        // bytes from one row to the next
};

namespace GfxLock {
constexpr uint32_t ReadOnly = 1;   // unlock uploads nothing
constexpr uint32_t WriteOnly = 2;  // the old contents need not be read back
}  // namespace GfxLock

// A surface: texture, plain surface or the back buffer. The CPU copy is the
// master for locks; the device uploads and reads back as needed.
class GfxSurface {
 public:
  virtual ~GfxSurface() = default;
  virtual const GfxSurfaceDesc& Desc() const = 0;
  virtual GfxResult Lock(const GfxRect* rect, uint32_t flags, GfxLockedRect& out) = 0;
  virtual GfxResult Unlock() = 0;
  virtual bool IsLost() const = 0;
  virtual GfxResult Restore() = 0;
  // Replaces every pixel with native rows `pitch` bytes apart. By default
  // through a lock; a device may send them up without a CPU copy.
  virtual GfxResult WriteAll(const uint8_t* rows, int32_t pitch) {
    GfxLockedRect lr;
    const GfxResult r = Lock(nullptr, GfxLock::WriteOnly, lr);
    if (GfxFailed(r)) return r;
    const size_t rowBytes = static_cast<size_t>(Desc().width) * static_cast<size_t>(GfxBytesPerPixel(Desc().format));
    for (int32_t y = 0; y < Desc().height; ++y)
      std::memcpy(lr.bits + static_cast<size_t>(y) * static_cast<size_t>(lr.pitch),
                  rows + static_cast<size_t>(y) * static_cast<size_t>(pitch), rowBytes);
    return Unlock();
  }
};

using GfxSurfacePtr = std::shared_ptr<GfxSurface>;

// Render states (values as in Direct3D 7 where the name matches).
enum class GfxRS : int32_t {
  ZEnable,
  ZWriteEnable,
  ZFunc,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  AlphaTestEnable,
  AlphaRef,
  AlphaFunc,
  CullMode,
  ShadeMode,
  Lighting,
  Ambient,  // 0xAARRGGBB
  ColorVertex,
  NormalizeNormals,
  SpecularEnable,
  Clipping,
  TextureFactor,  // 0xAARRGGBB
  Wrap0,
  Antialias,
  DiffuseMaterialSource,
  AmbientMaterialSource,
  SpecularMaterialSource,
  EmissiveMaterialSource,
  Count
};

namespace GfxBlend {
constexpr uint32_t Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
                   DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10;
}
namespace GfxCmp {
constexpr uint32_t Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                   GreaterEqual = 7, Always = 8;
}
namespace GfxCull {
constexpr uint32_t None = 1, Clockwise = 2, CounterClockwise = 3;
}
namespace GfxShade {
constexpr uint32_t Flat = 1, Gouraud = 2;
}
namespace GfxMaterialSource {
constexpr uint32_t Material = 0, Color1 = 1, Color2 = 2;
}

// Texture stage states; only stage 0 exists.
enum class GfxTSS : int32_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  AddressU,
  AddressV,
  MagFilter,
  MinFilter,
  MipFilter,
  Count
};

namespace GfxTA {
constexpr uint32_t Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4;
constexpr uint32_t SelectMask = 0x0F, Complement = 0x10, AlphaReplicate = 0x20;
}  // namespace GfxTA
namespace GfxTOP {
constexpr uint32_t Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4;
}
namespace GfxTAddress {
constexpr uint32_t Wrap = 1, Mirror = 2, Clamp = 3;
}
namespace GfxTFilter {
constexpr uint32_t None = 1, Point = 1, Linear = 2;  // mag/min: 1 point, 2 linear
}
namespace GfxMipFilter {
constexpr uint32_t None = 1, Point = 2, Linear = 3;
}

enum class GfxTransform : int32_t { World, View, Projection };

// Row-major 4x4, points are row vectors (translation in the last row).
using GfxMatrix = std::array<float, 16>;

struct GfxColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

struct GfxMaterial {
  GfxColorValue diffuse, ambient, specular, emissive;
  float power = 0;
};

namespace GfxLightType {
constexpr int32_t Point = 1, Spot = 2, Directional = 3;
}

struct GfxLight {
  int32_t type = 0;
  GfxColorValue diffuse, specular, ambient;
  float position[3] = {0, 0, 0};
  float direction[3] = {0, 0, 1};
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
};

struct GfxViewport {
  int32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};

namespace GfxPrim {
constexpr int32_t PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5,
                  TriangleFan = 6;
}

// Flexible vertex formats of the three 32-byte layouts.
namespace GfxFvf {
constexpr uint32_t Vertex = 0x112;    // x y z, nx ny nz, u v: lit by the device
constexpr uint32_t LVertex = 0x1E2;   // x y z, reserved, diffuse, specular, u v
constexpr uint32_t TLVertex = 0x1C4;  // screen x y z rhw, diffuse, specular, u v
}  // namespace GfxFvf

namespace GfxClear {
constexpr uint32_t Target = 1, ZBuffer = 2;
}

struct GfxDeviceCaps {
  int32_t maxTextureWidth = 0;
  int32_t maxTextureHeight = 0;
  int32_t maxTextureAspectRatio = 0;  // 0: no limit
  bool hardwareRasterization = false;
  bool hardwareTransformAndLight = false;
  bool squareTexturesOnly = false;
  bool separateTextureMemories = false;
  bool colorGouraud = false;
  bool specularGouraud = false;
  int32_t renderDepths = 0;  // bits: 1 << (depth / 8) for 8, 16, 24, 32
  uint32_t totalVideoMemory = 0;
  int32_t monitorFrequency = 0;
  std::string driver;
  std::string description;
};

class GfxDevice {
 public:
  virtual ~GfxDevice() = default;

  virtual const GfxDeviceCaps& Caps() const = 0;
  virtual GfxFormat DisplayFormat() const = 0;

  // Surfaces.
  virtual GfxResult CreateSurface(const GfxSurfaceDesc& desc, GfxSurfacePtr& out) = 0;
  virtual GfxSurfacePtr BackBuffer() = 0;
  // Copies (and stretches with point sampling) src into dst; null rects are whole surfaces.
  virtual GfxResult Blt(GfxSurface* dst, const GfxRect* dstRect, GfxSurface* src,
                        const GfxRect* srcRect) = 0;
  virtual GfxResult ColorFill(GfxSurface* dst, const GfxRect* rect, uint32_t nativeValue) = 0;

  // Scene and render target.
  virtual GfxResult BeginScene() = 0;
  virtual GfxResult EndScene() = 0;
  virtual GfxResult Clear(uint32_t flags, uint32_t argb, float z) = 0;  // within the viewport
  virtual GfxResult SetRenderTarget(const GfxSurfacePtr& surface) = 0;
  virtual GfxSurfacePtr GetRenderTarget() = 0;
  virtual GfxResult SetViewport(const GfxViewport& viewport) = 0;
  virtual GfxViewport GetViewport() const = 0;

  // Registers.
  virtual GfxResult SetRenderState(GfxRS state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(GfxRS state) const = 0;
  virtual GfxResult SetTextureStageState(int32_t stage, GfxTSS state, uint32_t value) = 0;
  virtual uint32_t GetTextureStageState(int32_t stage, GfxTSS state) const = 0;
  virtual GfxResult SetTexture(int32_t stage, const GfxSurfacePtr& texture) = 0;
  virtual GfxResult SetTransform(GfxTransform which, const GfxMatrix& m) = 0;
  virtual GfxResult GetTransform(GfxTransform which, GfxMatrix& m) = 0;
  virtual GfxResult SetMaterial(const GfxMaterial& material) = 0;
  virtual GfxResult SetLight(int32_t index, const GfxLight& light) = 0;
  virtual GfxResult LightEnable(int32_t index, bool enable) = 0;

  // Draws; vertices are 32 bytes each in the layout of fvf.
  virtual GfxResult DrawPrimitive(int32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                                  uint32_t flags) = 0;
  virtual GfxResult DrawIndexedPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                                         uint32_t vertexCount, const uint16_t* indices,
                                         uint32_t indexCount, uint32_t flags) = 0;

  // Presenting and the display's life.
  virtual GfxResult Present() = 0;
  virtual GfxResult GetFlipStatus() = 0;  // WasStillDrawing while a present is pending
  virtual GfxResult TestCooperativeLevel() = 0;
  virtual GfxResult SetCooperativeLevelExclusive() = 0;
  virtual GfxResult RestoreAllSurfaces() = 0;
  virtual GfxResult WaitForVerticalBlank() = 0;
  virtual void SetVsync(bool on) = 0;
  virtual GfxResult FlipToDesktop() = 0;
};

struct GfxCreateParams {
  bool fullscreen = false;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;
  uint32_t flags = 1;  // 2 embedded, 4 antialias hint
};

// What the display code needs to know about the desktop and the window frame.
struct GfxDesktopInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t numColors = -1;  // -1: more than 256 colours
  int32_t edgeX = 0, edgeY = 0, frameX = 0, frameY = 0, caption = 0;
};

// The display system: creates devices on the main window and shows messages.
class GfxDisplay {
 public:
  virtual ~GfxDisplay() = default;
  virtual GfxDesktopInfo Desktop() = 0;
  virtual GfxResult CreateDevice(const GfxCreateParams& params, std::unique_ptr<GfxDevice>& out) = 0;
  // A user message (title, text); icon 0 none, 1 error, 2 exclamation.
  virtual void ShowMessage(const std::string& title, const std::string& text, int32_t icon) = 0;
  // The system's pointer from 0xAARRGGBB pixels (rows top-down); false when the
  // system cannot show a colour pointer, and the caller draws its own.
  virtual bool SetSystemCursor(const std::vector<uint32_t>& argb, int32_t width, int32_t height,
                               int32_t hotX, int32_t hotY) = 0;
  virtual void ShowSystemCursor(bool show) = 0;
};
