// LoadChunkFile: the chunk reader fed to lua_load.
#include "lua/chunkfile.h"

#include <string>

namespace qxlua {

namespace {

// Blanks and printable characters keep a file in text mode; anything else
// (ESC of a compiled chunk, FF of a UTF-16 byte-order mark) reopens it in
// binary mode.
bool StaysText(int c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 32 && c < 127); }

struct ReaderState {
  ChunkFileReader* reader;
};

const char* ReadBlock(lua_State*, void* ud, size_t* size) { return static_cast<ReaderState*>(ud)->reader->Next(size); }

}  // namespace

int LoadChunkFile(lua_State* L, const char* filename, const ChunkFileOps& ops) {
  std::string error;
  void* file = ops.open(ops.ud, filename, 1, &error);
  if (!file) {
    lua_pushfstring(L, "cannot read %s: %s", filename, error.empty() ? "cannot open file" : error.c_str());
    return LUA_ERRFILE;
  }
  char first = 0;
  const size_t got = ops.read(ops.ud, file, &first, 1, &error);
  if (got == 0 && !error.empty()) {
    ops.close(ops.ud, file);
    lua_pushfstring(L, "cannot read %s: %s", filename, error.c_str());
    return LUA_ERRFILE;
  }
  bool text = true;
  if (got == 1 && !StaysText(static_cast<unsigned char>(first))) {
    // Binary chunks and UTF-16 sources are read byte for byte.
    ops.close(ops.ud, file);
    text = false;
    file = ops.open(ops.ud, filename, 0, &error);
    if (!file) {
      lua_pushfstring(L, "cannot read %s: %s", filename, error.empty() ? "cannot open file" : error.c_str());
      return LUA_ERRFILE;
    }
  }
  ChunkFileReader reader(ops, file, text);
  if (text && got == 1) reader.Unget(first);
  ReaderState state{&reader};
  const std::string chunkname = std::string("@") + filename;
  int status = lua_load(L, ReadBlock, &state, chunkname.c_str());
  ops.close(ops.ud, file);
  if (!reader.error().empty()) {
    lua_pop(L, 1);
    lua_pushfstring(L, "cannot read %s: %s", filename, reader.error().c_str());
    status = LUA_ERRFILE;
  }
  return status;
}

}  // namespace qxlua
