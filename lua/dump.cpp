// Writes binary chunks: the 5.0 header and layout, with wide-string constants.
#include "lua/undump.h"

#include "lua/opcodes.h"

namespace qxlua {

namespace {

// Carries the writer callback and its data to every Dump function; each piece is handed to the
// writer in the order written.
struct DumpState {
  lua_State* L;
  lua_Chunkwriter writer;
  void* data;
};

// Empty blocks are never passed to the writer.
void DumpBlock(const void* b, size_t size, DumpState* D) {
  if (size) D->writer(D->L, b, size, D->data);
}

void DumpByte(int y, DumpState* D) {
  char x = char(y);
  DumpBlock(&x, 1, D);
}

// Written in host byte order, which the header records.
void DumpInt(int x, DumpState* D) {
  int32_t v = int32_t(x);
  DumpBlock(&v, 4, D);
}

// Sizes are written as 4 bytes on every build so chunks are portable.
void DumpSize(size_t x, DumpState* D) {
  uint32_t v = uint32_t(x);
  DumpBlock(&v, 4, D);
}

void DumpNumber(lua_Number x, DumpState* D) { DumpBlock(&x, sizeof(x), D); }

// A null string is written as size 0. Otherwise the size counts the terminating zero, which is
// written too: "ab" gives size 3 and three bytes.
void DumpString(const TString* s, DumpState* D) {
  if (s == nullptr) {
    DumpSize(0, D);
  } else {
    DumpSize(s->len + 1, D);
    DumpBlock(s->data(), s->len + 1, D);
  }
}

void DumpFunction(const Proto* f, const TString* p, DumpState* D);

void DumpConstants(const Proto* f, DumpState* D) {
  DumpInt(f->sizek, D);
  for (int i = 0; i < f->sizek; i++) {
    const TValue* o = &f->k[i];
    DumpByte(o->tt, D);
    switch (o->tt) {
      case LUA_TNUMBER: DumpNumber(nvalue(o), D); break;
      case LUA_TSTRING: DumpString(tsvalue(o), D); break;
      // Size is the character count plus one, then 2 bytes per character including the terminator:
      // a 2-character string gives size 3 and 6 bytes.
      case LUA_TWSTRING: {
        const TString* s = tsvalue(o);
        DumpSize(s->len + 1, D);
        DumpBlock(s->wdata(), (s->len + 1) * 2, D);
        break;
      }
      default: break;  // nil
    }
  }
  DumpInt(f->sizep, D);
  // Nested functions come after the constants, with this function's source as their parent source.
  for (int i = 0; i < f->sizep; i++) DumpFunction(f->p[i], f->source, D);
}

// Fields go out in a fixed order that a reader must follow. The source is written as size 0 when
// it equals the parent's, so nested functions of one chunk store it once. Line info and code are
// raw host-order arrays.
void DumpFunction(const Proto* f, const TString* p, DumpState* D) {
  DumpString(f->source == p ? nullptr : f->source, D);
  DumpInt(f->lineDefined, D);
  DumpByte(f->nups, D);
  DumpByte(f->numparams, D);
  DumpByte(f->is_vararg, D);
  DumpByte(f->maxstacksize, D);
  DumpInt(f->sizelineinfo, D);
  DumpBlock(f->lineinfo, sizeof(int) * size_t(f->sizelineinfo), D);
  DumpInt(f->sizelocvars, D);
  for (int i = 0; i < f->sizelocvars; i++) {
    DumpString(f->locvars[i].varname, D);
    DumpInt(f->locvars[i].startpc, D);
    DumpInt(f->locvars[i].endpc, D);
  }
  DumpInt(f->sizeupvalues, D);
  for (int i = 0; i < f->sizeupvalues; i++) DumpString(f->upvalues[i], D);
  DumpConstants(f, D);
  DumpInt(f->sizecode, D);
  DumpBlock(f->code, sizeof(Instruction) * size_t(f->sizecode), D);
}

void DumpHeader(DumpState* D) {
  DumpBlock(LUA_SIGNATURE, 4, D);
  DumpByte(0x50, D);
  uint16_t one = 1;
  DumpByte(*reinterpret_cast<uint8_t*>(&one), D);  // 1 when little-endian
  DumpByte(4, D);  // int
  DumpByte(4, D);  // size_t as written
  DumpByte(sizeof(Instruction), D);
  DumpByte(SIZE_OP, D);
  DumpByte(SIZE_A, D);
  DumpByte(SIZE_B, D);
  DumpByte(SIZE_C, D);
  DumpByte(sizeof(lua_Number), D);
  DumpNumber(lua_Number(3.14159265358979323846E7), D);
}

}  // namespace

// The top-level function has no parent source, so its own source is always written.
void luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data) {
  static_assert(sizeof(int) == 4, "chunks store 32-bit ints");
  DumpState D{L, w, data};
  DumpHeader(&D);
  DumpFunction(f, nullptr, &D);
}

}  // namespace qxlua
