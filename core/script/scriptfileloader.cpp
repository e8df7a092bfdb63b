/*
 * Sends the engine's chunk-file loading through the framework's file functions, using a load-file
 * hook that calls LoadChunkFile with open, read and close callbacks built on TFile.
 */
#include "core/script/scriptfileloader.h"

#include <string>

#include "core/files/file.h"
#include "lua/chunkfile.h"
#include "lua/lauxlib.h"

using namespace qxlua;

namespace {

void* OpenFile(void*, const char* name, int mode, std::string* error) {
  // Mode 1 opens as text and any other mode as binary; a failed open sets the error text and
  // returns null.
  TFile* file = FileOpen(name, mode == 1 ? kFileReadText : kFileReadBinary);
  if (!file) *error = "No such file or directory";
  return file;
}

size_t ReadFile(void*, void* file, char* buffer, size_t n, std::string*) {
  TFile* f = static_cast<TFile*>(file);
  // Returns 0 at end of file and on a failed or empty read, which ends the chunk.
  if (FileEof(f)) return 0;
  const int32_t got = FileRead(f, buffer, static_cast<int32_t>(n));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void CloseFile(void*, void* file) { FileClose(static_cast<TFile*>(file)); }

const ChunkFileOps kFrameworkOps{OpenFile, ReadFile, CloseFile, nullptr};

int LoadThroughFileLayer(lua_State* L, const char* filename) { return LoadChunkFile(L, filename, kFrameworkOps); }

}  // namespace

void InstallScriptFileLoader() { luaL_setloadfilehook(LoadThroughFileLayer); }
