#pragma once
// The process-wide map from font names to loaded fonts. A name is loaded once
// and keeps the font it got (possibly a fallback) for the rest of the run.

#include <map>
#include <memory>
#include <string>

#include "core/base/sharedstring.h"
#include "core/text/vecfont.h"

// The name of the font built into the program.
constexpr const char* kBuiltinFontName = "__DEFAULT";
// The file tried when a named font cannot be loaded, and the layout's
// per-character fallback.
constexpr const char* kDefaultFontFile = "fonts/default.mvec";

class TFontCache {
 public:
  TFontCache() = default;
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;

  // The font for a name (a framework path, or "__DEFAULT"), loaded on first
  // use. A file that is missing or not a usable font falls back to
  // "fonts/default.mvec" and then to the built-in font; never null.
  TVecFont* GetFont(const TSharedString& name);
  // The font already loaded for a name, or null; never loads.
  TVecFont* FindFont(const TSharedString& name) const;
  size_t GetCount() const { return fonts_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TVecFont>> fonts_;
};

// The process's cache, made on first use.
TFontCache& GetFontCache();
// Frees the process's cache and every font in it (shutdown and tests).
void DestroyFontCache();

// Gets the font through the process's cache and sets its embolden options.
void SetFontOptions(const TSharedString& name, bool embolden, float factor);
