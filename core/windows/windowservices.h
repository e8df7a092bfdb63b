#pragma once
// What the window system needs of the platform and of the renderer. The
// platform facade and the renderer provide them; tests use fakes.

#include <cstdint>

#include "core/base/colour.h"
#include "core/base/drawparams.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/graphics/vertexset.h"

class TTask;
class TTexture;

class TWindowPlatform {
 public:
  virtual ~TWindowPlatform() = default;
  virtual uint32_t GetTime() const = 0;
  virtual void Quit(int exitCode) = 0;
  virtual bool IsForeground() const = 0;
  // True once the previous frame has been shown.
  virtual bool IsFramePresented() const = 0;
  // 0: absolute pointer positions; 1: relative moves.
  virtual int GetMouseMode() const = 0;
  // Hosted ("-pq=") or embedded ("-wnd=", "--axtest"): frames keep the fast pace.
  virtual bool IsHostedOrEmbedded() const = 0;
  virtual bool GetSettingFlag(const TSharedString& key) const = 0;
  virtual void GetDisplaySize(int32_t& width, int32_t& height) const = 0;
  // The application's frame task list.
  virtual void AddFrameTask(TTask* task) = 0;
  virtual void RunFrameTasks(int32_t pass) = 0;
  // The string table's text for a label.
  virtual TSharedString GetString(const TSharedString& label) const { return label; }
  virtual TSharedString GetClipboardText() const { return TSharedString(); }
};

class TWindowRenderer {
 public:
  virtual ~TWindowRenderer() = default;
  virtual bool BeginDraw() = 0;
  virtual void EndDraw(bool present) = 0;
  // Absolute display rectangles.
  virtual TPixelRect GetViewport() const = 0;
  virtual TPixelRect GetClipRect() const = 0;
  virtual void PushViewport(const TPixelRect& rect) = 0;
  virtual void PopViewport() = 0;
  virtual void PushClipRect(const TPixelRect& rect) = 0;
  virtual void PopClipRect() = 0;
  // In the current viewport's coordinates.
  virtual void FillRectangle(const TPixelRect& rect, const TRgbaColor& colour) = 0;
  // True when this call entered the 2-D block (and must leave it).
  virtual bool Begin2d() = 0;
  virtual void End2d() = 0;
  virtual void DrawTexture(TTexture& texture, const TDrawParams& params) = 0;
  virtual void SetBlendMode(int32_t mode) = 0;
  virtual void SetCullMode(int32_t mode) = 0;
  virtual void SetRenderTexture(TTexture* texture) = 0;
  enum : int32_t { kTriangleList = 4 };
  // Pre-transformed vertices in the current viewport's coordinates.
  virtual void DrawVertices(int32_t primitive, const TTLVertex* vertices, int32_t count) = 0;
};
