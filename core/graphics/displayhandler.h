// The display handler: the back end of the renderer and of the platform's
// display services. The device half (modes and fallbacks, frames, the broken
// state, restore, out of video memory) is in displayhandler.cpp; the drawing
// half (render states, blending, draws, render targets, viewports) in
// renderstate.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfxdevice.h"
#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/xform.h"
#include "core/graphics/devicecontext.h"
#include "core/graphics/renderertexture.h"

class TVertexSet;
class TTextureDisplay;

// A light as the framework describes it (kind 0 directional, 1 point, 2 spot).
struct TLightDesc {
  int32_t kind = 0;
  TRgbaColor diffuse{1, 1, 1, 0};
  TRgbaColor specular{0, 0, 0, 0};
  TRgbaColor ambient{0, 0, 0, 0};
  TVec3 position{0, 0, 0};
  TVec3 direction{0, 0, 1};
  float range = 1.8446743e19f;  // sqrt of the largest float
  float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float innerCone = 0, outerCone = 0;
};

struct TPlatformData {
  TPlatformData();

  std::unique_ptr<TDXContext> context;
  std::list<TPixelRect> viewportStack;  // the most recent saved viewport first
  TPixelRect viewport, displayRect, clipRect, savedTargetRect;
  bool fullscreen = false;
  int32_t blendMode = -1;
  int32_t displayBitDepth = 0;
  // Also read by the cursor thread (IsActive).
  std::atomic<bool> displayReady{false};
  std::atomic<bool> broken{false};
  bool recreateRequested = false;
  bool zWrite = false, zEnable = false;
  int32_t renderTargetKind = 0;
  TTextureSurfaceInfo renderTarget;  // empty outside a render target
  bool windowFallbackInProgress = false;
  bool fatalDisplayFailure = false;
  bool separateTextureMemories = false;
  bool noSpecular = false;
  bool squareTexturesOnly = false;
  int32_t framesSinceRestore = 0;
  uint32_t lastBrokenMark = 0;
  bool fullscreenWorkedOnce = false;
  bool lowMemoryVideo = false;
  bool inSetDisplay = false, restoring = false, inScene = false;
  bool projectionDirty = true;
  TXform4x4 projection;
  float nearZ = 0.1f, farZ = 1000.0f;
  bool antialias = false, hintAntialias = false, newSubtractive = false, newRenderBlend = false;
  bool renderTargetTestDone = false;
  float pixelOffset = -0.5f;
  std::vector<uint16_t> identityIndices;
  bool rendererTextureBound = false;  // a texture is bound for the following draws
  bool in2d = false;                  // mirrors the renderer's 2-D block
};

class TDxDisplayHandler {
 public:
  TDxDisplayHandler();
  ~TDxDisplayHandler();
  TDxDisplayHandler(const TDxDisplayHandler&) = delete;
  TDxDisplayHandler& operator=(const TDxDisplayHandler&) = delete;

  TPlatformData& Data() { return *data_; }
  GfxDevice* GetDevice() const;

  // Queries.
  bool IsFullscreen() const { return data_->fullscreen; }
  void GetDisplaySize(int32_t& width, int32_t& height, bool& fullscreen) const;
  bool IsActive() const { return data_->displayReady && !data_->broken; }
  bool IsDeviceValid();
  bool IsFramePresented();
  void ReadDesktopMode();
  void ClearPendingFlag() { data_->framesSinceRestore = 0; }
  bool NeedsSquareTextures() const { return data_->squareTexturesOnly; }
  void ShowDesktopSurface();
  bool DeIndexIndexedDraws() const { return deIndex_; }
  void SetDeIndexIndexedDraws(bool on) { deIndex_ = on; }

  // Cursor services of the device context.
  TPixelPoint UpdateMouseCursor(int32_t x, int32_t y);
  // The cursor thread's refresh: true when the cursor is at a known position.
  bool RefreshMouseCursorFromThread();
  // Main thread, between frames: when the cursor thread found the pointer
  // moved and no frame is coming anyway, the last frame is shown again with
  // the cursor where the pointer is.
  void PresentMovedCursor(bool frameComing);
  void RefreshMouseCursor();
  void ApplyCursor(bool show);
  TPixelPoint GetMouseCursorRect();
  void EraseMouseCursor();
  TPixelPoint GetCursorInfo();
  void ResetMouseCursor();
  void SetHardwareCursor(bool on);
  bool SetMouseImage(const TTexture* texture, int32_t hotX, int32_t hotY, int32_t imageIndex = 0);
  void SetVsync(bool on);

  // Mode, frame, recovery.
  void SetDisplay(int32_t width, int32_t height, bool fullscreen, bool force = false, bool quiet = false,
                  bool embedded = false);
  bool ResizeWindowed(bool fullscreen);
  bool BeginDraw();
  GfxResult EndDraw(bool present);
  void Restore();
  void RestoreAssets();
  void MarkBroken();
  void MarkBrokenThrottled();
  void OutOfVideoMemory();
  void TestRenderTarget();

  // Drawing half (renderstate.cpp).
  bool Begin2d();
  void End2d();
  bool Begin3d();
  void End3d() {}
  void SetTextureAddressing(int32_t u, int32_t v);
  void SetTextureFilter(int32_t kind);
  void SetZEnable(bool on);
  void SetZWriteEnable(bool on);
  void SetCullMode(int32_t kind);
  void SetShadeMode(int32_t kind);
  void SetBlendMode(int32_t mode);
  void SetTexture(const GfxSurfacePtr& surface);
  void SetWorldTransform(const TXform4x4& m);
  void SetViewTransform(const TXform4x4& m);
  bool GetViewTransform(TXform4x4& m);
  void SetProjection(const TXform4x4& m);
  void SetPerspective(float nearZ, float farZ, float fovY, float aspect);
  void SetAmbientLight(const TRgbaColor& colour);
  void SetMaterial(const GfxMaterial& material);
  void SetLight(int32_t index, const TLightDesc* light);
  void GetViewportRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void PushViewport(const TPixelRect& rect);
  void PopViewport();
  void SetClipRect(const TPixelRect& rect);
  bool SetRenderTargetSurface(const GfxSurfacePtr& oldSurface, const GfxSurfacePtr& newSurface);
  void DrawVertices(int32_t primitiveType, const TVertexSet& set);
  void DrawIndexedVertices(int32_t primitiveType, const TVertexSet& set, const uint16_t* indices,
                           uint32_t count);
  // target empty: the back buffer (drawn while a frame is open, else filled).
  void FillRectangle(TPixelRect rect, const TRgbaColor& colour, const TTextureSurfaceInfo& target);
  bool BeginRenderTarget(const TTextureSurfaceInfo& texture, int32_t kind);
  void EndRenderTarget();
  bool InRenderTarget() const { return data_->renderTarget.surface != nullptr; }
  void SetOption(const std::string& key, const std::string& value);
  std::string GetOption(const std::string& key) const;

 private:
  void ApplyTextureStages();
  void ApplyViewport();
  bool PrepareVertexFormat(int32_t format, uint32_t& fvf);
  void CheckDx(GfxResult r, int line);
  bool DeviceSetUp(int32_t width, int32_t height);
  void FallBack(int32_t width, int32_t height, bool fullscreen, bool force, bool quiet);

  std::unique_ptr<TPlatformData> data_;
  bool deIndex_ = false;
  std::vector<uint8_t> scratch_;
  bool cursorDefaultChecked_ = false;
  GfxResult lastViewportResult_ = GfxErr::Ok;
  std::unique_ptr<TTextureDisplay> textureLink_;
};

TDxDisplayHandler* CreateDisplayHandler();
TDxDisplayHandler* GetDisplayHandler();
void DestroyDisplayHandler();
