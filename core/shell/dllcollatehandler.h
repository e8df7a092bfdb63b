#pragma once
// An optional locale-aware string comparison supplied by the shared object
// "qxlocale.so" in the program's folder. Without it texts compare bytewise.

#include <string>

#include "core/base/sharedstring.h"

class TDllCollateHandler {
 public:
  using TEntry = int (*)(const char* a, const char* b);

  TDllCollateHandler(void* library, TEntry entry) : mLibrary(library), mEntry(entry) {}
  TDllCollateHandler(TDllCollateHandler&& other) noexcept;
  TDllCollateHandler& operator=(TDllCollateHandler&&) = delete;
  TDllCollateHandler(const TDllCollateHandler&) = delete;
  TDllCollateHandler& operator=(const TDllCollateHandler&) = delete;
  virtual ~TDllCollateHandler();

  // The library's "qxCollate": negative, 0 or positive.
  int Compare(const char* a, const char* b) const { return mEntry(a, b); }
  TEntry GetEntry() const { return mEntry; }

 private:
  void* mLibrary;
  TEntry mEntry;
};

// Loads "qxlocale.so" from the folder (the program's folder when empty);
// null when it is missing or has no "qxCollate".
TDllCollateHandler* CreateCollateHandler(const std::string& folder = {});

// The collation source the framework string asks once: the handler made from
// the program's folder, kept for the rest of the process.
TCollationCompare PlatformCollationSource();
