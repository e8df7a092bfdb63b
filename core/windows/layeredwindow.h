#pragma once
// A window whose children are recorded in numbered layers, one shown at a
// time. Layer -1 shows layer 0 and records new children in every layer.

#include <vector>

#include "core/windows/window.h"

extern const TClassDescriptor kLayeredWindowClass;

class TLayeredWindow : public TWindow {
 public:
  explicit TLayeredWindow(uint32_t layerCount);

  static TClassId ClassId();
  const char* GetClassName() const override { return "TLayeredWindow"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  bool AddChild(TWindow* child, bool activate) override;
  void RemoveChild(TWindow* child) override;

  // Out-of-range indexes are refused with a log line.
  void SelectLayer(int32_t index);
  int32_t GetCurrentLayer() const { return mCurrentLayer; }
  uint32_t GetLayerCount() const { return static_cast<uint32_t>(mLayers.size()); }
  const std::vector<TWindow*>& GetLayer(uint32_t index) const { return mLayers[index]; }

 private:
  int32_t mCurrentLayer = 0;
  std::vector<std::vector<TWindow*>> mLayers;
};
