/*
 * Thin wrappers over the dynamic loader and path canonicalisation. Library handles are opaque
 * pointers, and a null handle is passed over rather than handed to the loader.
 */
#include "backend/posix/dynlib.h"

#include <dlfcn.h>

#include <filesystem>

namespace posixlib {

void* OpenLibrary(const std::string& path, std::string& error) {
  if (path.empty() || path[0] != '/') {
    error = "not an absolute path";
    return nullptr;
  }
  // Clears any earlier loader message, so the one read after a failure belongs to this dlopen.
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* message = dlerror();
    error = message ? message : "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  // Any failure, a missing file included, gives an empty string.
  return ec ? std::string() : canonical.string();
}

}  // namespace posixlib
