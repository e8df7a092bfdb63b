#pragma once
// The description table a script gives a window when it creates it. The
// script binding provides the real one over a script table (with its
// "parent" chain and the default style); tests use a plain map.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"

class TScriptFunction;
class TStyleTable;

class TWindowStyle {
 public:
  virtual ~TWindowStyle() = default;
  virtual bool HasKey(const TSharedString& key) const = 0;
  virtual double GetNumber(const TSharedString& key, double def) const = 0;
  virtual TSharedString GetString(const TSharedString& key, const TSharedString& def) const = 0;
  virtual bool GetBool(const TSharedString& key, bool def) const = 0;
  virtual TVec4 GetRect(const TSharedString& key, const TVec4& def) const = 0;
  // Entries 1..n of a table of texts; empty when the key holds no table.
  // A missing or non-text entry gives an empty text at its place.
  virtual std::vector<TSharedString> GetStringList(const TSharedString& key) const = 0;
  // The script function under the key, or null.
  virtual std::unique_ptr<TScriptFunction> GetFunction(const TSharedString& key) const = 0;
  // The table under the key (such as "font" = {face, size, colour}), or null.
  virtual std::unique_ptr<TStyleTable> GetStyleTable(const TSharedString& key) const { return nullptr; }
};

// A table inside a style, read by position.
class TStyleTable {
 public:
  virtual ~TStyleTable() = default;
  // Entry i converted to text or a number, else the default.
  virtual TSharedString GetString(int32_t index, const TSharedString& def) const = 0;
  virtual double GetNumber(int32_t index, double def) const = 0;
  // Entries 1 to 4 of the table at entry i, each defaulting to def's.
  virtual TVec4 GetFloat4(int32_t index, const TVec4& def) const = 0;
};

// A script function held by native code; the script binding provides it.
class TScriptFunction {
 public:
  virtual ~TScriptFunction() = default;
};

// The key's number truncated toward zero; a missing key, or a number no
// int32 holds (NaN included), gives the default.
int32_t GetStyleInt(const TWindowStyle& style, const TSharedString& key, int32_t def);

// A damaged script's numbers are bounded where a window reads them: a
// number past [low, high] is logged, naming the window and what it sets,
// and the nearer bound is used; no number at all (NaN) gives the default.
int32_t BoundedStyleNumber(double value, int32_t def, int32_t low, int32_t high, const TSharedString& window,
                           const char* what);
// The key's number so bounded; the default when the key is missing.
int32_t GetBoundedStyleInt(const TWindowStyle& style, const char* key, int32_t def, int32_t low, int32_t high,
                           const TSharedString& window);
// Bounds of distances in pixels and of type sizes: far past any screen and
// any type, far below where the sums made of them overflow.
constexpr int32_t kStyleDistanceLimit = 100000;
constexpr int32_t kStyleFontSizeLimit = 1000;
