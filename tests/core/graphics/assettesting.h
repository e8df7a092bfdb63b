#pragma once
// Small asset classes and a log reader for the asset tests.

#include <memory>
#include <string>
#include <vector>

#include "core/files/log.h"
#include "core/graphics/asset.h"
#include "core/graphics/assetmanager.h"
#include "tests/core/files/tempfolder.h"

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

// Routes the log into a temporary folder and reads it back.
class ScopedLog {
 public:
  ScopedLog() { SetLogFolder(dir.path().c_str()); }
  ~ScopedLog() { SetLogFolder(nullptr); }
  std::string Text() const { return dir.Read("logfile.txt"); }
  bool Contains(const std::string& line) const { return Text().find(": " + line + "\n") != std::string::npos; }
  TempFolder dir;
};
