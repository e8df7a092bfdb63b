#pragma once
// A named set of assets that its owner keeps alive (a window, a particle
// system, a game object). Assets are added by file name, often without an
// extension, and fetched by the same name with a typed getter.

#include <map>
#include <memory>

#include "core/base/classid.h"
#include "core/base/sharedstring.h"
#include "core/graphics/asset.h"

class TTexture;
class TAnimatedTexture;
class TSound;

// How the asset map loads the assets of one file extension.
struct TAssetLoader {
  // The asset-manager key for the map key and the "?" option suffix.
  TSharedString (*cacheKey)(const TSharedString& key, const TSharedString& suffix) = nullptr;
  // Loads the file named with its option suffix; null on failure.
  std::shared_ptr<TAsset> (*load)(const TSharedString& loadName) = nullptr;
  // The class an asset found under the cache key must be.
  TClassId classId = nullptr;
};

// Registers (or replaces) the loader of an extension without its dot, as in
// "ogg". Textures ("jpg", "png", "jp2"), animations ("xml", "anm") and models
// ("mesh") are built in; each other asset class registers its own when the
// platform starts.
void RegisterAssetLoader(const char* extension, const TAssetLoader& loader);
// The loader of an extension, or null.
const TAssetLoader* FindAssetLoader(const char* extension);

class TAssetMap {
 public:
  TAssetMap() = default;
  TAssetMap(const TAssetMap&) = delete;
  TAssetMap& operator=(const TAssetMap&) = delete;
  virtual ~TAssetMap() = default;

  // Stores the given asset under the name, or loads the named file (trying
  // the standard extensions when the name has none that exists). Failures are
  // logged unless quiet.
  void AddAsset(const TSharedString& name, const std::shared_ptr<TAsset>& asset = nullptr, bool quiet = false);
  // AddAsset for each name of a list ended by a null pointer.
  void AddAssets(const char* const* names);
  // True when the name holds an asset; a miss leaves an empty entry.
  bool HasAsset(const TSharedString& name);

  // Typed getters: the asset under the name as that class, null for another
  // class (silently) or for none (logged). Templates only so that this header
  // needs no asset class; call them with the default argument.
  template <class T = TTexture>
  std::shared_ptr<T> GetTexture(const TSharedString& name) {
    return std::static_pointer_cast<T>(Fetch(name, T::ClassId(), kTextureGetter));
  }
  template <class T = TAnimatedTexture>
  std::shared_ptr<T> GetAnimatedTexture(const TSharedString& name) {
    return std::static_pointer_cast<T>(Fetch(name, T::ClassId(), kAnimationGetter));
  }
  template <class T = TSound>
  std::shared_ptr<T> GetSound(const TSharedString& name) {
    return std::static_pointer_cast<T>(Fetch(name, T::ClassId(), kSoundGetter));
  }

  // Entries, empty ones included.
  int GetCount() const { return int(assets_.size()); }

  // When set, a typed getter that misses adds the asset first.
  bool autoLoad = false;

  // "/" becomes "\" in every name the map sees.
  static TSharedString NormaliseName(const TSharedString& name);

 private:
  enum TGetter { kTextureGetter, kAnimationGetter, kSoundGetter };
  // The asset under the name when it is of the class; loads it first when
  // auto-loading; logs the getter's message when there is none.
  std::shared_ptr<TAsset> Fetch(const TSharedString& name, TClassId id, TGetter getter);

  std::map<TSharedString, std::shared_ptr<TAsset>> assets_;
};
