/*
 * Keeps a process-wide cache of vector fonts, created lazily in a function-local static slot.
 * GetFont tries the named file, then the default font file, then the built-in image. It stores
 * whatever it got under the requested name, so a failed name is never retried and keeps its
 * fallback. FindFont only looks. After DestroyFontCache, pointers returned earlier must not be
 * used.
 */
#include "core/text/fontcache.h"

#include <vector>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/text/builtinfont.h"

namespace {

// Fonts are small; anything larger is not one.
constexpr uint32_t kMaxFontFileSize = 16u << 20;

// A font that can lay out text: it has glyphs and a line height.
bool IsUsable(const TVecFont& font) { return font.GetCount() > 0 && font.GetLineHeight() > 0; }

std::unique_ptr<TVecFont> LoadFile(const std::string& path) {
  std::string bytes;
  // A missing file, a failed read or a file over 16 MiB all give null, which sends the caller to
  // its fallback.
  if (!FileExists(path) || !FileReadAll(path, bytes, kFileReadBinary, kMaxFontFileSize)) return nullptr;
  // Whether parsing succeeded is judged only afterwards, by IsUsable: the font needs glyphs and a
  // positive line height.
  auto font = std::make_unique<TVecFont>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!IsUsable(*font)) {
    LogPrintf("ERROR: Font file %s is not a usable MVC4 font", path.c_str());
    return nullptr;
  }
  return font;
}

std::unique_ptr<TVecFont> MakeBuiltin() { return std::make_unique<TVecFont>(kBuiltinFontImage, kBuiltinFontImageSize); }

std::unique_ptr<TFontCache>& CacheSlot() {
  static std::unique_ptr<TFontCache> cache;
  return cache;
}

}  // namespace

TVecFont* TFontCache::GetFont(const TSharedString& name) {
  const std::string key(name.CStr());
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();

  std::unique_ptr<TVecFont> font;
  // The built-in name skips both file loads. When the default file itself was asked for, it is not
  // tried a second time.
  if (key != kBuiltinFontName) {
    font = LoadFile(key);
    if (!font && key != kDefaultFontFile) font = LoadFile(kDefaultFontFile);
  }
  if (!font) {
    if (key != kBuiltinFontName) LogPrintf("Font not found: %s", key.c_str());
    font = MakeBuiltin();
  }
  TVecFont* result = font.get();
  // Each fallback is loaded afresh and stored under this name, so two failed names hold separate
  // font objects.
  fonts_[key] = std::move(font);
  return result;
}

TVecFont* TFontCache::FindFont(const TSharedString& name) const {
  auto it = fonts_.find(name.CStr());
  return it == fonts_.end() ? nullptr : it->second.get();
}

TFontCache& GetFontCache() {
  auto& slot = CacheSlot();
  // The cache is created on the first call, and again after a DestroyFontCache.
  if (!slot) slot = std::make_unique<TFontCache>();
  return *slot;
}

void DestroyFontCache() { CacheSlot().reset(); }

void SetFontOptions(const TSharedString& name, bool embolden, float factor) {
  // The options go only on the object cached for this name. Because GetFont never returns null,
  // this may first load the font or a fallback.
  GetFontCache().GetFont(name)->SetOptions(embolden, factor);
}
