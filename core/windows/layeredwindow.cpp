/*
 * Keeps per-layer lists of child pointers beside the base window's own child list. AddChild
 * records a child the base accepted in the current layer, or in every layer at -1. RemoveChild
 * strips it from all layers. SelectLayer hides every child and then shows only the chosen layer's
 * children.
 */
#include "core/windows/layeredwindow.h"

#include <algorithm>

#include "core/files/log.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowspiders.h"

constinit const TClassDescriptor kLayeredWindowClass{"TLayeredWindow", &kWindowClass, nullptr};

TLayeredWindow::TLayeredWindow(uint32_t layerCount) : mLayers(layerCount) {}

TClassId TLayeredWindow::ClassId() { return &kLayeredWindowClass; }

bool TLayeredWindow::AddChild(TWindow* child, bool activate) {
  if (!TWindow::AddChild(child, activate)) return false;
  // Duplicates are skipped, so adding the same child twice lists it once per layer.
  auto record = [child](std::vector<TWindow*>& layer) {
    if (std::find(layer.begin(), layer.end(), child) == layer.end()) layer.push_back(child);
  };
  if (mCurrentLayer == -1) {
    for (auto& layer : mLayers) record(layer);
  } else if (mCurrentLayer >= 0 && static_cast<size_t>(mCurrentLayer) < mLayers.size()) {
    record(mLayers[mCurrentLayer]);
  }
  return true;
}

void TLayeredWindow::RemoveChild(TWindow* child) {
  TWindow::RemoveChild(child);
  for (auto& layer : mLayers) layer.erase(std::remove(layer.begin(), layer.end(), child), layer.end());
}

void TLayeredWindow::SelectLayer(int32_t index) {
  if (index == mCurrentLayer) return;
  if (index < -1 || index >= static_cast<int32_t>(mLayers.size())) {
    LogPrintf("ERROR: Layer %d does not exist in window '%s' (%u layers)", index, GetName().CStr(),
              GetLayerCount());
    return;
  }
  mCurrentLayer = index;
  // Every child is hidden first; then only the selected layer's children get the visible flag,
  // with layer 0's standing in for -1.
  TWindowClearFlags hide(~static_cast<uint32_t>(kWindowVisible), false);
  WalkChildren(hide);
  if (!mLayers.empty()) {
    for (TWindow* child : mLayers[index == -1 ? 0 : index]) child->SetFlags(child->GetFlags() | kWindowVisible);
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}
