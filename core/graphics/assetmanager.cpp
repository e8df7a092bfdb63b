#include "core/graphics/assetmanager.h"

namespace {
TAssetManager* gAssetManager = nullptr;
}  // namespace

TAssetManager* GetAssetManager() { return gAssetManager; }
void SetAssetManager(TAssetManager* manager) { gAssetManager = manager; }

std::shared_ptr<TAsset> TAssetManager::FindAsset(const TSharedString& name) {
  return assets_[name].lock();
}

void TAssetManager::AddAsset(const TSharedString& name, const std::shared_ptr<TAsset>& asset) {
  assets_[name] = asset;
}

void TAssetManager::RemoveAsset(const TSharedString& name) { assets_.erase(name); }

// Both walks continue from the key rather than from an iterator: an asset's
// hook, or a holder dropping it meanwhile, may add or remove entries.
void TAssetManager::ReleaseAll() {
  auto it = assets_.begin();
  while (it != assets_.end()) {
    std::shared_ptr<TAsset> asset = it->second.lock();
    if (!asset) {
      it = assets_.erase(it);
      continue;
    }
    const TSharedString key = it->first;
    asset->Release();
    asset.reset();
    it = assets_.upper_bound(key);
  }
}

void TAssetManager::RestoreAll() {
  auto it = assets_.begin();
  while (it != assets_.end()) {
    std::shared_ptr<TAsset> asset = it->second.lock();
    const TSharedString key = it->first;
    if (asset) {
      asset->Restore();
      asset.reset();
    }
    it = assets_.upper_bound(key);
  }
}
