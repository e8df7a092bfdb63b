#pragma once
// Small asset classes and a log reader for the asset tests.

#include <memory>
#include <string>
#include <vector>

#include "core/graphics/asset.h"
#include "core/graphics/assetmanager.h"
#include "tests/core/files/logcapture.h"

// Records the hooks called on every test asset, in order.
inline std::vector<std::string>& AssetCalls() {
  static std::vector<std::string> calls;
  return calls;
}

class TTestAsset : public TAsset {
 public:
  explicit TTestAsset(std::string tag = "") : tag(std::move(tag)) {}
  static TClassId ClassId();
  const char* GetClassName() const override { return "TTestAsset"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
  void Release() override { AssetCalls().push_back("release " + tag); }
  void Restore() override { AssetCalls().push_back("restore " + tag); }
  std::string tag;
};

class TOtherAsset : public TAsset {
 public:
  static TClassId ClassId();
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
};

// Installs a fresh asset manager for the test's lifetime.
class ScopedAssetManager {
 public:
  ScopedAssetManager() { SetAssetManager(&manager); }
  ~ScopedAssetManager() { SetAssetManager(nullptr); }
  TAssetManager manager;
};
