/*
 * Loads an optional collation function from a shared library and hands it to the string framework.
 * CreateCollateHandler opens the library and looks up its entry. PlatformCollationSource makes one
 * handler on its first call and returns that handler's function pointer, or null when the library
 * or the symbol is missing.
 */
#include "core/shell/dllcollatehandler.h"

#include "backend/posix/dynlib.h"
#include "backend/posix/process.h"

TDllCollateHandler::TDllCollateHandler(TDllCollateHandler&& other) noexcept
    : mLibrary(other.mLibrary), mEntry(other.mEntry) {
  // Emptied so that only the new object closes the library.
  other.mLibrary = nullptr;
  other.mEntry = nullptr;
}

TDllCollateHandler::~TDllCollateHandler() { posixlib::CloseLibrary(mLibrary); }

TDllCollateHandler* CreateCollateHandler(const std::string& folder) {
  std::string base = folder;
  if (base.empty()) {
    const std::string program = posixprocess::ProgramPath();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) return nullptr;
    base = program.substr(0, slash + 1);
  }
  if (base.back() != '/') base += '/';
  std::string error;
  void* library = posixlib::OpenLibrary(base + "qxlocale.so", error);
  if (!library) return nullptr;
  auto entry = reinterpret_cast<TDllCollateHandler::TEntry>(posixlib::FindSymbol(library, "qxCollate"));
  // A library without the symbol is closed again before null is returned.
  if (!entry) {
    posixlib::CloseLibrary(library);
    return nullptr;
  }
  return new TDllCollateHandler(library, entry);
}

TCollationCompare PlatformCollationSource() {
  // Kept until the process ends: comparisons may run during static teardown.
  static TDllCollateHandler* handler = CreateCollateHandler();
  return handler ? handler->GetEntry() : nullptr;
}
