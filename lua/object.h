// Engine values and collectable objects.
#pragma once

#include "lua/lua.h"

#include <cstdint>
#include <cstring>

namespace qxlua {

constexpr int LUA_TPROTO = 10;
constexpr int LUA_TUPVAL = 11;

typedef uint32_t Instruction;

struct GCObject {
  GCObject* next;  // all-objects list; for strings, the string-table chain
  uint8_t tt;
  // The initialiser makes the header non-POD for layout, so the small fields
  // of each object type share its tail padding: a smaller block per object.
  uint8_t marked = 0;
};

union Value {
  GCObject* gc;
  void* p;
  lua_Number n;
  int b;
};

struct TValue {
  Value value;
  int tt;
};

struct TString : GCObject {
  uint8_t reserved;  // reserved-word index + 1, or 0
  uint32_t hash;
  size_t len;        // bytes, or units for wide strings
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  char* data() { return reinterpret_cast<char*>(this + 1); }
  const lua_WChar* wdata() const { return reinterpret_cast<const lua_WChar*>(this + 1); }
  lua_WChar* wdata() { return reinterpret_cast<lua_WChar*>(this + 1); }
};

struct Table;

struct Udata : GCObject {
  uint8_t boxed;  // holds one pointer (lua_pushboxedpointer)
  Table* metatable;
  size_t len;
  GCObject* gclist;  // finaliser list
  alignas(16) unsigned char pad[0];
  void* data() { return reinterpret_cast<char*>(this) + sizeof(Udata); }
};

struct LocVar {
  TString* varname;
  int startpc;
  int endpc;
};

struct Proto : GCObject {
  TValue* k;
  Instruction* code;
  Proto** p;
  int* lineinfo;
  LocVar* locvars;
  TString** upvalues;
  TString* source;
  int sizeupvalues, sizek, sizecode, sizelineinfo, sizep, sizelocvars;
  int lineDefined;
  GCObject* gclist;
  uint8_t nups, numparams, is_vararg, maxstacksize;
};

struct UpVal : GCObject {
  TValue* v;  // points into a stack or to value
  union {
    TValue value;     // the value once closed
    UpVal* opennext;  // the thread's list of open upvalues while open
  };
};

struct Closure : GCObject {
  uint8_t isC;
  uint8_t nupvalues;
  GCObject* gclist;
  Table* env;
  union {
    lua_CFunction f;  // native closures
    Proto* p;         // script closures
  };
  union {
    TValue cup[1];   // native upvalues
    UpVal* lup[1];   // script upvalues
  };
};

struct Node {
  TValue val;
  TValue key;
  Node* next;
};

struct Table : GCObject {
  uint8_t flags;      // absent-metamethod cache bits
  uint8_t lsizenode;  // log2 of the node count
  int sizearray;      // beside the small fields, in the header's padding
  Table* metatable;
  TValue* array;
  Node* node;
  Node* firstfree;
  GCObject* gclist;
};

static_assert(sizeof(TString) == 24 && sizeof(Table) == 56, "object headers share GCObject's padding");

inline int sizenode(const Table* t) { return 1 << t->lsizenode; }

// Tag helpers.
inline bool ttisnil(const TValue* o) { return o->tt == LUA_TNIL; }
inline bool ttisnumber(const TValue* o) { return o->tt == LUA_TNUMBER; }
inline bool ttisstring(const TValue* o) { return o->tt == LUA_TSTRING; }
inline bool ttiswstring(const TValue* o) { return o->tt == LUA_TWSTRING; }
inline bool ttistable(const TValue* o) { return o->tt == LUA_TTABLE; }
inline bool ttisfunction(const TValue* o) { return o->tt == LUA_TFUNCTION; }
inline bool ttisboolean(const TValue* o) { return o->tt == LUA_TBOOLEAN; }
inline bool ttisuserdata(const TValue* o) { return o->tt == LUA_TUSERDATA; }
inline bool ttisthread(const TValue* o) { return o->tt == LUA_TTHREAD; }
inline bool ttislightuserdata(const TValue* o) { return o->tt == LUA_TLIGHTUSERDATA; }
inline bool iscollectable(const TValue* o) { return o->tt >= LUA_TSTRING; }
inline bool l_isfalse(const TValue* o) { return o->tt == LUA_TNIL || (o->tt == LUA_TBOOLEAN && o->value.b == 0); }

inline lua_Number nvalue(const TValue* o) { return o->value.n; }
inline TString* tsvalue(const TValue* o) { return static_cast<TString*>(o->value.gc); }
inline Table* hvalue(const TValue* o) { return static_cast<Table*>(o->value.gc); }
inline Closure* clvalue(const TValue* o) { return static_cast<Closure*>(o->value.gc); }
inline Udata* uvalue(const TValue* o) { return static_cast<Udata*>(o->value.gc); }
inline lua_State* thvalue(const TValue* o) { return reinterpret_cast<lua_State*>(o->value.gc); }
inline GCObject* gcvalue(const TValue* o) { return o->value.gc; }

inline void setnilvalue(TValue* o) { o->tt = LUA_TNIL; }
inline void setnvalue(TValue* o, lua_Number n) { o->value.n = n; o->tt = LUA_TNUMBER; }
inline void setbvalue(TValue* o, int b) { o->value.b = b; o->tt = LUA_TBOOLEAN; }
inline void setpvalue(TValue* o, void* p) { o->value.p = p; o->tt = LUA_TLIGHTUSERDATA; }
inline void setsvalue(TValue* o, TString* s) { o->value.gc = s; o->tt = s->tt; }
inline void sethvalue(TValue* o, Table* t) { o->value.gc = t; o->tt = LUA_TTABLE; }
inline void setclvalue(TValue* o, Closure* c) { o->value.gc = c; o->tt = LUA_TFUNCTION; }
inline void setuvalue(TValue* o, Udata* u) { o->value.gc = u; o->tt = LUA_TUSERDATA; }
inline void setthvalue(TValue* o, lua_State* th) { o->value.gc = reinterpret_cast<GCObject*>(th); o->tt = LUA_TTHREAD; }
// Field by field: values are mostly written that way (setnvalue), and a
// whole 16-byte load of a value so written stalls on store forwarding.
inline void setobj(TValue* d, const TValue* s) {
  d->value = s->value;
  d->tt = s->tt;
}

extern const TValue luaO_nilobject;

int luaO_log2(unsigned int x);
int luaO_int2fb(unsigned int x);
// "Floating point byte" eeeeexxx = xxx * 2^eeeee, exponent clamped so no shift overflows.
inline int luaO_fb2int(int x) { int e = x >> 3; if (e > 24) e = 24; return (x & 7) << e; }
int luaO_rawequalObj(const TValue* t1, const TValue* t2);
// Decimal conversion of a narrow string (whole string, trailing blanks allowed).
int luaO_str2d(const char* s, size_t len, lua_Number* result);
// The wide-string conversion rules (hex with hex fraction and binary exponent).
int luaO_wstr2d(const lua_WChar* s, size_t len, lua_Number* result);
// "%.14g", locale independent.
int luaO_num2str(lua_Number n, char* buf);
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* luaO_pushfstring(lua_State* L, const char* fmt, ...);
void luaO_chunkid(char* out, const char* source, int len);

}  // namespace qxlua
