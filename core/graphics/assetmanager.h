#pragma once
// The process-wide cache of assets by name. It holds weak references only:
// an asset lives while someone holds a shared pointer to it, and the cache
// lets a second request for the same name find the living object. It is
// also the list of what to release before and restore after a device loss.

#include <map>
#include <memory>

#include "core/base/sharedstring.h"
#include "core/graphics/asset.h"

class TAssetManager {
 public:
  TAssetManager() = default;
  TAssetManager(const TAssetManager&) = delete;
  TAssetManager& operator=(const TAssetManager&) = delete;
  virtual ~TAssetManager() = default;

  // The living asset stored under the name, or null. A miss leaves an empty
  // entry behind (purged by the next ReleaseAll).
  std::shared_ptr<TAsset> FindAsset(const TSharedString& name);
  // Stores a weak reference under the name, replacing any earlier one; a null
  // asset stores an empty reference.
  void AddAsset(const TSharedString& name, const std::shared_ptr<TAsset>& asset);
  void RemoveAsset(const TSharedString& name);
  // Entries, expired ones included.
  int GetCount() const { return int(assets_.size()); }

  // In key order: erases expired entries and calls Release on the living.
  // The only operation that purges. Nothing loses a device on its own here,
  // so between display changes dead entries accumulate, bounded by the
  // number of distinct names.
  void ReleaseAll();
  // In key order: Restore on every living asset; expired entries stay.
  void RestoreAll();

 private:
  std::map<TSharedString, std::weak_ptr<TAsset>> assets_;
};

// The platform's asset manager, or null while no platform object exists.
TAssetManager* GetAssetManager();
// Called by the platform object when it makes and deletes its manager.
void SetAssetManager(TAssetManager* manager);
