/*
 * Buffers chunk input from a reader callback, and luaZ_init must run first. luaZ_fill pulls the
 * next block when the buffer runs dry. The peek functions push bytes back onto a small stack,
 * which luaZ_read drains before it reads the buffer. luaZ_read returns how many requested bytes it
 * could not supply.
 */
#include "lua/zio.h"

namespace qxlua {

void luaZ_init(ZIO* z, lua_State* L, lua_Chunkreader reader, void* data) {
  z->L = L;
  z->reader = reader;
  z->data = data;
  z->n = 0;
  z->p = nullptr;
  z->npushback = 0;
  z->wide = false;
}

// A null or empty block means end of input. Otherwise the first byte is returned, and the rest
// stays in the buffer.
int luaZ_fill(ZIO* z) {
  size_t size = 0;
  const char* buff = z->reader(z->L, z->data, &size);
  if (buff == nullptr || size == 0) return EOZ;
  z->n = size - 1;
  z->p = buff;
  return (unsigned char)*z->p++;
}

int luaZ_peekbyte(ZIO* z) {
  int c = zgetbyte(z);
  if (c != EOZ) z->pushback[z->npushback++] = c;
  return c;
}

// Returns a little-endian two-byte unit and pushes both bytes back. A lone trailing byte is pushed
// back alone, and EOZ is returned.
int luaZ_peekunit(ZIO* z) {
  int b0 = zgetbyte(z);
  if (b0 == EOZ) return EOZ;
  int b1 = zgetbyte(z);
  if (b1 == EOZ) {
    z->pushback[z->npushback++] = b0;
    return EOZ;
  }
  z->pushback[z->npushback++] = b1;  // stack order: b0 comes out first
  z->pushback[z->npushback++] = b0;
  return b0 | (b1 << 8);
}

// Pushed-back bytes come out first. A return of 0 means all n bytes were read.
size_t luaZ_read(ZIO* z, void* b, size_t n) {
  char* out = static_cast<char*>(b);
  while (n && z->npushback > 0) {
    *out++ = char(z->pushback[--z->npushback]);
    n--;
  }
  while (n) {
    if (z->n == 0) {
      int c = luaZ_fill(z);
      if (c == EOZ) return n;
      *out++ = char(c);
      n--;
      continue;
    }
    size_t m = n <= z->n ? n : z->n;
    memcpy(out, z->p, m);
    z->n -= m;
    z->p += m;
    out += m;
    n -= m;
  }
  return 0;
}

}  // namespace qxlua
