// A recording drawing device for unit tests: surfaces live in memory (locks,
// fills and copies work on the bytes), draws are recorded rather than drawn,
// and any call can be told to fail with a chosen result code.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/gfxdevice.h"

// Declared ahead so FakeGfxDevice can keep a pointer back to the display that made it.
class FakeGfxDisplay;

// A surface whose pixels live in the public bytes vector, row after row with no padding; tests set
// lost and lockResult directly to stage conditions.
class FakeGfxSurface final : public GfxSurface {
 public:
  explicit FakeGfxSurface(const GfxSurfaceDesc& desc);
  const GfxSurfaceDesc& Desc() const override { return desc_; }
  GfxResult Lock(const GfxRect* rect, uint32_t flags, GfxLockedRect& out) override;
  GfxResult Unlock() override;
  bool IsLost() const override { return lost; }
  GfxResult Restore() override;

  // Pixel access in the surface's own format, used by tests and by Blt and ColorFill; neither
  // looks at lost or at the lock.
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t value);

  // Makes Lock, Blt and ColorFill answer SurfaceLost; Restore clears it, as does the device's
  // RestoreAllSurfaces for the back buffer.
  bool lost = false;
  GfxResult lockResult = GfxErr::Ok;  // what Lock answers
  // Counts Restore calls.
  int restores = 0;
  std::vector<uint8_t> bytes;

 private:
  GfxSurfaceDesc desc_;
  // True between a successful Lock and its Unlock; only one lock may be open at a time.
  bool locked_ = false;
};

class FakeGfxDevice final : public GfxDevice {
 public:
  // One recorded draw: its inputs plus the texture, viewport, projection, blend and stage state
  // current when it was made.
  struct Draw {
    int32_t type = 0;
    uint32_t fvf = 0;
    std::vector<uint8_t> vertices;  // 32 bytes each
    std::vector<uint16_t> indices;  // empty for DrawPrimitive
    GfxSurfacePtr texture;
    GfxViewport viewport;
    GfxMatrix projection{};
    uint32_t srcBlend = 0, destBlend = 0, blendEnable = 0;
    uint32_t colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0;
  };

  FakeGfxDevice(FakeGfxDisplay* owner, const GfxCreateParams& params);
  ~FakeGfxDevice() override;

  // Makes the named call (for example "BeginScene", "DrawPrimitive") answer r,
  // the next `times` calls or always (times < 0); the call then does nothing.
  void Inject(const std::string& call, GfxResult r, int times = -1);
  // Calls in order, by name.
  std::vector<std::string> calls;
  // Every DrawPrimitive and DrawIndexedPrimitive not failed by an injection, in call order.
  std::vector<Draw> draws;
  std::vector<uint32_t> clears;  // flags of every Clear
  // Public so a test or the display's configure can change what Caps reports and the size limits
  // CreateSurface checks.
  GfxDeviceCaps caps;
  GfxFormat displayFormat;
  // Only SetVsync writes this; the device itself never reads it.
  bool vsync = false;
  // Counts Present calls that were not failed by an injection.
  int presents = 0;
  std::function<void()> onPresent;  // runs at every present, before it counts

  const GfxDeviceCaps& Caps() const override { return caps; }
  GfxFormat DisplayFormat() const override { return displayFormat; }
  GfxResult CreateSurface(const GfxSurfaceDesc& desc, GfxSurfacePtr& out) override;
  GfxSurfacePtr BackBuffer() override { return backBuffer_; }
  GfxResult Blt(GfxSurface* dst, const GfxRect* dstRect, GfxSurface* src,
                const GfxRect* srcRect) override;
  GfxResult ColorFill(GfxSurface* dst, const GfxRect* rect, uint32_t nativeValue) override;
  GfxResult BeginScene() override;
  GfxResult EndScene() override;
  GfxResult Clear(uint32_t flags, uint32_t argb, float z) override;
  GfxResult SetRenderTarget(const GfxSurfacePtr& surface) override;
  GfxSurfacePtr GetRenderTarget() override { return renderTarget_; }
  GfxResult SetViewport(const GfxViewport& viewport) override;
  GfxViewport GetViewport() const override { return viewport_; }
  GfxResult SetRenderState(GfxRS state, uint32_t value) override;
  uint32_t GetRenderState(GfxRS state) const override;
  GfxResult SetTextureStageState(int32_t stage, GfxTSS state, uint32_t value) override;
  uint32_t GetTextureStageState(int32_t stage, GfxTSS state) const override;
  GfxResult SetTexture(int32_t stage, const GfxSurfacePtr& texture) override;
  // Not part of the device interface: lets a test see the stage 0 texture.
  GfxSurfacePtr Texture() const { return texture_; }
  GfxResult SetTransform(GfxTransform which, const GfxMatrix& m) override;
  GfxResult GetTransform(GfxTransform which, GfxMatrix& m) override;
  GfxResult SetMaterial(const GfxMaterial& material) override;
  GfxResult SetLight(int32_t index, const GfxLight& light) override;
  GfxResult LightEnable(int32_t index, bool enable) override;
  GfxResult DrawPrimitive(int32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags) override;
  GfxResult DrawIndexedPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t flags) override;
  GfxResult Present() override;
  GfxResult GetFlipStatus() override;
  GfxResult TestCooperativeLevel() override;
  GfxResult SetCooperativeLevelExclusive() override;
  GfxResult RestoreAllSurfaces() override;
  GfxResult WaitForVerticalBlank() override;
  void SetVsync(bool on) override { vsync = on; }
  GfxResult FlipToDesktop() override;

  GfxMaterial material;
  // Indexed 0 to 7 by SetLight and LightEnable, which refuse other indices.
  GfxLight lights[8];
  bool lightOn[8] = {};
  // Counts entries of calls equal to name, including calls answered with an injected failure.
  int CountCalls(const std::string& name) const;

 private:
  void Record(int32_t type, uint32_t fvf, const void* vertices, uint32_t vertexCount, const uint16_t* indices,
              uint32_t indexCount);
  // Logs the call and returns any injected result; the device's calls start with it and stop on a
  // failed result.
  GfxResult Hook(const std::string& call);

  // Not owned; used only by the destructor to clear the display's device pointer.
  FakeGfxDisplay* owner_;
  // Call name to injected result and remaining count; a count of zero or below is never used up.
  std::map<std::string, std::pair<GfxResult, int>> injected_;
  // backBuffer_ and renderTarget_ start as the same surface; SetRenderTarget replaces only
  // renderTarget_.
  GfxSurfacePtr backBuffer_, renderTarget_, texture_;
  GfxViewport viewport_;
  // Both state tables start at zero and are indexed by enum value; the getters answer 0 for states
  // outside them.
  uint32_t rs_[static_cast<int>(GfxRS::Count)] = {};
  uint32_t tss_[static_cast<int>(GfxTSS::Count)] = {};
  // Set to identity at construction and indexed by the GfxTransform value; Record copies entry 2
  // as each draw's projection.
  GfxMatrix transforms_[3];
  // Set by BeginScene and cleared by EndScene, which fails when it is not set.
  bool inScene_ = false;
};

// A display for tests that scripts device creation and records messages and cursor requests.
class FakeGfxDisplay final : public GfxDisplay {
 public:
  GfxDesktopInfo desktop{1280, 1024, -1, 2, 2, 4, 4, 19};
  // Parameters of every CreateDevice call, failed ones included.
  std::vector<GfxCreateParams> creates;
  // Results of the next CreateDevice calls, in order; Ok once used up.
  std::vector<GfxResult> createResults;
  // Runs on every new device before it is handed out (caps, injections).
  std::function<void(FakeGfxDevice&)> configure;
  FakeGfxDevice* device = nullptr;  // the live device, null once it is deleted
  // One ShowMessage call as it was received.
  struct Message {
    std::string title, text;
    int32_t icon;
  };
  std::vector<Message> messages;

  GfxDesktopInfo Desktop() override { return desktop; }
  GfxResult CreateDevice(const GfxCreateParams& params, std::unique_ptr<GfxDevice>& out) override;
  void ShowMessage(const std::string& title, const std::string& text, int32_t icon) override {
    messages.push_back({title, text, icon});
  }
  // When false, SetSystemCursor answers false and keeps the cursor stored before.
  bool systemCursorWorks = true;
  std::vector<uint32_t> cursorPixels;
  int32_t cursorWidth = 0, cursorHeight = 0, cursorHotX = 0, cursorHotY = 0;
  bool cursorShown = false;
  bool SetSystemCursor(const std::vector<uint32_t>& argb, int32_t width, int32_t height, int32_t hotX,
                       int32_t hotY) override {
    if (!systemCursorWorks) return false;
    cursorPixels = argb;
    cursorWidth = width;
    cursorHeight = height;
    cursorHotX = hotX;
    cursorHotY = hotY;
    return true;
  }
  // Only the last request is kept.
  void ShowSystemCursor(bool show) override { cursorShown = show; }
};
