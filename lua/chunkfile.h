// Reading script files for the loader: text mode unless the first byte
// says otherwise, CR LF read as LF in text mode, 512-byte blocks. The file
// operations are replaceable so the framework can route them through its
// own file layer (folders, packs, memory files).
#pragma once

#include "lua/lua.h"

#include <cstddef>
#include <string>

namespace qxlua {

struct ChunkFileOps {
  // mode 1 = text, 0 = binary. Returns null and fills *error on failure.
  void* (*open)(void* ud, const char* name, int mode, std::string* error);
  // Reads up to n bytes; returns 0 at the end or on an error (then *error
  // is filled).
  size_t (*read)(void* ud, void* file, char* buffer, size_t n, std::string* error);
  void (*close)(void* ud, void* file);
  void* ud;
};

// Operations over the C library's files.
const ChunkFileOps& DiskChunkFileOps();

// Loads the chunk in `filename` (chunk name "@" + filename). A file that
// cannot be opened or read leaves "cannot read <name>: <reason>" and gives
// LUA_ERRFILE; otherwise the result of lua_load.
int LoadChunkFile(lua_State* L, const char* filename, const ChunkFileOps& ops);

// The block source behind LoadChunkFile, usable on its own.
class ChunkFileReader {
 public:
  ChunkFileReader(const ChunkFileOps& ops, void* file, bool text) : ops_(ops), file_(file), text_(text) {}
  // Next block of at most 512 bytes; empty at the end.
  const char* Next(size_t* size);
  const std::string& error() const { return error_; }
  // Puts one byte back in front of the data (the peeked first byte).
  void Unget(char c) {
    pending_ = c;
    has_pending_ = true;
  }

 private:
  size_t Fill(char* out, size_t n);
  const ChunkFileOps& ops_;
  void* file_;
  bool text_;
  bool has_pending_ = false;
  char pending_ = 0;
  bool held_cr_ = false;  // a CR at the end of the last raw block
  bool ended_ = false;
  std::string error_;
  char raw_[512];
  char block_[512];
};

}  // namespace qxlua
