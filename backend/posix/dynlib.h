#pragma once
// Loading shared objects (plug-in modules and other optional components).

#include <string>

namespace posixlib {

// dlopen of an absolute path with immediate binding; null on failure with the
// loader's message in error.
void* OpenLibrary(const std::string& path, std::string& error);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

// The canonical form of a path (symbolic links resolved); empty when the file
// does not exist.
std::string CanonicalPath(const std::string& path);

}  // namespace posixlib
