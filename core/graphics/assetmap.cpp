/*
 * Implements the per-owner asset map and the table of loaders by extension. AddAsset normalises
 * the name, splits off a "?" option suffix and finds the file, trying the standard extensions. It
 * then picks the loader by extension and reuses a living asset of the right class from the
 * process-wide manager, or loads the file. The result is registered weakly in the manager and held
 * strongly in the map. Fetch backs the typed getters, loading on a miss when autoLoad is set.
 */
#include "core/graphics/assetmap.h"

#include <string>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/model.h"
#include "core/graphics/texture.h"

namespace {

// Tried in this order when the name as given names no file.
const char* const kStandardExtensions[] = {".xml", ".anm", ".jpg", ".jp2", ".png", ".spx", ".ogg", ".mesh", ".lua"};

TSharedString TextureCacheKey(const TSharedString& key, const TSharedString& suffix) {
  // The key already ends with the suffix when the name had one: cache keys
  // then hold it twice, and only this look-up uses them.
  return MakeTextureKey(key + suffix, false, false, false);
}

std::shared_ptr<TAsset> LoadTexture(const TSharedString& loadName) { return TTexture::Get(loadName, 0); }

// The key and suffix are joined with empty second and third parts, the same empty image and mask
// names that LoadAnimation passes.
TSharedString AnimationCacheKey(const TSharedString& key, const TSharedString& suffix) {
  return MakeAnimationKey(key + suffix, TSharedString(), TSharedString());
}

std::shared_ptr<TAsset> LoadAnimation(const TSharedString& loadName) {
  return TAnimatedTexture::GetWithMask(loadName, TSharedString(), TSharedString());
}

std::shared_ptr<TAsset> LoadModel(const TSharedString& loadName) { return TModel::Get(loadName); }

// Built on first use, so the built-in loaders exist before any registration adds to them or
// replaces them; "mesh" has no cacheKey function.
std::map<std::string, TAssetLoader>& Loaders() {
  static std::map<std::string, TAssetLoader> loaders = [] {
    std::map<std::string, TAssetLoader> m;
    for (const char* ext : {"jpg", "png", "jp2"}) m[ext] = {TextureCacheKey, LoadTexture, TTexture::ClassId()};
    for (const char* ext : {"xml", "anm"}) m[ext] = {AnimationCacheKey, LoadAnimation, TAnimatedTexture::ClassId()};
    m["mesh"] = {nullptr, LoadModel, TModel::ClassId()};
    return m;
  }();
  return loaders;
}

}  // namespace

// A later registration for the same extension overwrites the earlier loader.
void RegisterAssetLoader(const char* extension, const TAssetLoader& loader) { Loaders()[extension] = loader; }

// The returned pointer stays valid across later registrations, because std::map never moves its
// elements.
const TAssetLoader* FindAssetLoader(const char* extension) {
  auto it = Loaders().find(extension);
  return it == Loaders().end() ? nullptr : &it->second;
}

TSharedString TAssetMap::NormaliseName(const TSharedString& name) {
  TSharedString result = name;
  result.Replace("/", "\\", 2);
  return result;
}

void TAssetMap::AddAsset(const TSharedString& name, const std::shared_ptr<TAsset>& asset, bool quiet) {
  const TSharedString key = NormaliseName(name);
  // A given asset is stored as it is: the file is not checked and no manager entry is made.
  if (asset) {
    assets_[key] = asset;
    return;
  }
  // Example: "fx\glow?big" gives the base "fx\glow" and the suffix "?big"; only the base is tested
  // as a file.
  const int question = key.FindChar('?');
  const TSharedString suffix = question < 0 ? TSharedString() : key.Substring(question);
  TSharedString base = question < 0 ? key : key.Substring(0, question);
  // Extensions are tried only when the base itself names no file; the first one that exists wins,
  // in the order of kStandardExtensions.
  if (!FileExists(base.CStr())) {
    bool found = false;
    for (const char* ext : kStandardExtensions) {
      const TSharedString candidate = base + ext;
      if (FileExists(candidate.CStr())) {
        base = candidate;
        found = true;
        break;
      }
    }
    if (!found) {
      if (!quiet) {
        LogPrintf("TAssetMap::AddAsset: Failed to find asset %s with any standard extension (jpg/jp2/png/anm/xml/ogg/mesh)",
                  key.CStr());
      }
      return;
    }
  }
  const int dot = base.FindChar('.', 4);
  const TSharedString extension = dot < 0 ? TSharedString() : base.Substring(dot + 1);
  const TSharedString loadName = base + suffix;

  std::shared_ptr<TAsset> loaded;
  TSharedString cacheKey;
  // An empty or unregistered extension finds no loader, and the call ends with the load error.
  const TAssetLoader* loader = FindAssetLoader(extension.CStr());
  if (loader && loader->load) {
    const TAssetLoader& l = *loader;
    // Without a cacheKey function, the normalised map key is the manager key.
    cacheKey = l.cacheKey ? l.cacheKey(key, suffix) : key;
    if (TAssetManager* manager = GetAssetManager()) {
      std::shared_ptr<TAsset> cached = manager->FindAsset(cacheKey);
      // A cached asset of another class under the same key is ignored, and the file is loaded
      // afresh.
      if (cached && (!l.classId || cached->IsKindOf(l.classId))) loaded = cached;
    }
    if (!loaded) loaded = l.load(loadName);
  }
  if (!loaded) {
    if (!quiet) LogPrintf("TAssetMap::AddAsset: Error loading %s", loadName.CStr());
    return;
  }
  // After a cache hit this rewrites the same weak reference; the map's shared pointer is what
  // keeps the asset alive.
  if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(cacheKey, loaded);
  assets_[key] = loaded;
}

void TAssetMap::AddAssets(const char* const* names) {
  if (!names) return;
  for (; *names; ++names) AddAsset(*names, nullptr, false);
}

// operator[] inserts an empty entry on a miss, which GetCount then counts.
bool TAssetMap::HasAsset(const TSharedString& name) { return assets_[NormaliseName(name)] != nullptr; }

std::shared_ptr<TAsset> TAssetMap::Fetch(const TSharedString& name, TClassId id, TGetter getter) {
  const TSharedString key = NormaliseName(name);
  std::shared_ptr<TAsset> asset = assets_[key];
  // The raw name is passed on; AddAsset normalises it to the same key, so the second look-up sees
  // what it stored.
  if (!asset && autoLoad) {
    AddAsset(name, nullptr, false);
    asset = assets_[key];
  }
  // An asset of the wrong class gives null without a log line; only a missing asset is logged.
  if (asset) return asset->IsKindOf(id) ? asset : nullptr;
  switch (getter) {
    case kTextureGetter:
      LogPrintf("Texture asset not found: %s (auto load set to %s)", key.CStr(), autoLoad ? "true" : "false");
      break;
    case kAnimationGetter:
      LogPrintf("Animated texture asset not found: %s (auto load set to %s)", key.CStr(), autoLoad ? "true" : "false");
      break;
    case kSoundGetter:
      LogPrintf("Sound asset not found: %s", key.CStr());
      break;
  }
  return nullptr;
}
