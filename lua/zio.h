// Buffered input streams for the loader: bytes, or UTF-16LE units.
#pragma once

#include "lua/state.h"

namespace qxlua {

constexpr int EOZ = -1;

struct ZIO {
  size_t n;         // bytes still unread in p
  const char* p;
  lua_Chunkreader reader;
  void* data;
  lua_State* L;
  int pushback[2];  // bytes given back by luaZ_peekunit
  int npushback;
  bool wide;        // each character is two bytes, low byte first
};

void luaZ_init(ZIO* z, lua_State* L, lua_Chunkreader reader, void* data);
int luaZ_fill(ZIO* z);
inline int zgetbyte(ZIO* z) {
  if (z->npushback > 0) return z->pushback[--z->npushback];
  if (z->n > 0) {
    z->n--;
    return (unsigned char)*z->p++;
  }
  return luaZ_fill(z);
}
// One character: a byte, or a 16-bit unit of a wide stream.
inline int zgetc(ZIO* z) {
  int b0 = zgetbyte(z);
  if (!z->wide || b0 == EOZ) return b0;
  int b1 = zgetbyte(z);
  if (b1 == EOZ) return EOZ;
  return b0 | (b1 << 8);
}
// The first two bytes as one little-endian unit, left in the stream.
int luaZ_peekunit(ZIO* z);
int luaZ_peekbyte(ZIO* z);
size_t luaZ_read(ZIO* z, void* b, size_t n);  // bytes not read

}  // namespace qxlua
