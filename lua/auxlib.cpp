// Auxiliary library: argument checks, errors, references, buffers, loading.
#include "lua/lauxlib.h"

#include "lua/chunkfile.h"

#include <cerrno>
#include <cstring>

namespace qxlua {

namespace {

constexpr int FREELIST_REF = 0;   // free list of references, in each ref table
constexpr int ARRAYSIZE_REF = 1;  // registry slot of the weak table of sizes for setn

luaL_LoadFileHook g_loadfilehook = nullptr;

// Turns a relative index into an absolute one so later pushes do not shift it, e.g. -1 with 5
// values becomes 5. Positive and pseudo-indices are returned unchanged.
inline int abs_index(lua_State* L, int i) { return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1; }

int tag_error(lua_State* L, int narg, int tag) { return luaL_typerror(L, narg, lua_typename(L, tag)); }

// Reads the top value as an int, or -1 when it is not a number, then pops topop values.
int checkint(lua_State* L, int topop) {
  int n = (lua_type(L, -1) == LUA_TNUMBER) ? lua_number2int(lua_tonumber(L, -1)) : -1;
  lua_pop(L, topop);
  return n;
}

// Leaves the sizes table on the stack, creating it on first use. It is its own metatable with weak
// keys, so the tables recorded in it can still be collected, and it is stored at
// registry[ARRAYSIZE_REF].
void getsizes(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);  // its own metatable, with weak keys
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
  }
}

// Buffer helpers: sizes in bytes; a wide buffer holds 2-byte units.
inline ptrdiff_t bufflen(luaL_Buffer* B) { return B->p - B->buffer; }
inline size_t bufffree(luaL_Buffer* B) { return size_t(LUAL_BUFFERSIZE - bufflen(B)); }
// Piece count at which adjuststack merges regardless of lengths.
constexpr int LIMIT = LUA_MINSTACK / 2;

// Pushes the buffered bytes as one string piece and resets the buffer; returns 0 when the buffer
// is empty. Wide bytes are copied into a lua_WChar array for alignment, and an odd trailing byte
// is dropped.
int emptybuffer(luaL_Buffer* B) {
  size_t l = size_t(bufflen(B));
  if (l == 0) return 0;
  if (B->wide) {
    lua_WChar units[LUAL_BUFFERSIZE / 2];
    memcpy(units, B->buffer, l & ~size_t(1));
    lua_pushlwstring(B->L, units, l / 2);
  } else {
    lua_pushlstring(B->L, B->buffer, l);
  }
  B->p = B->buffer;
  B->lvl++;
  return 1;
}

// Merges pieces to keep the stack shallow: it goes on while the merged run is longer than the
// piece below, or while the piece count is at or above LIMIT. With pieces of length 10, 4, 6 (top
// last), 6 > 4 merges, then 10 > 10 fails, so two pieces are joined and lvl drops from 3 to 2.
void adjuststack(luaL_Buffer* B) {
  if (B->lvl > 1) {
    lua_State* L = B->L;
    int toget = 1;
    size_t toplen = lua_strlen(L, -1);
    do {
      size_t l = lua_strlen(L, -(toget + 1));
      if (B->lvl - toget + 1 >= LIMIT || toplen > l) {
        toplen += l;
        toget++;
      } else {
        break;
      }
    } while (toget < B->lvl);
    lua_concat(L, toget);
    B->lvl = B->lvl - toget + 1;
  }
}

struct LoadS {
  const char* s;
  size_t size;
};

// Hands out the whole buffer on the first call and null afterwards, which ends the input; an empty
// buffer ends it at once.
const char* getS(lua_State*, void* ud, size_t* size) {
  LoadS* ls = static_cast<LoadS*>(ud);
  if (ls->size == 0) return nullptr;
  *size = ls->size;
  ls->size = 0;
  return ls->s;
}

// Pushes a message with the errno text and returns LUA_ERRFILE.
int errfile(lua_State* L, const char* what, const char* filename) {
  lua_pushfstring(L, "cannot %s %s: %s", what, filename ? filename : "(null)", strerror(errno));
  return LUA_ERRFILE;
}

// On failure, the message at the top goes to a global _ALERT function when there is one. Otherwise
// it is printed to stderr, and both it and the non-function _ALERT value are popped.
void callalert(lua_State* L, int status) {
  if (status != 0) {
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
      lua_insert(L, -2);
      lua_call(L, 1, 0);
    } else {
      const char* msg = lua_tostring(L, -2);
      fprintf(stderr, "%s\n", msg ? msg : "(error object is not a string)");
      lua_pop(L, 2);
    }
  }
}

// Runs a loaded chunk, keeping all its results; load and run errors both go through callalert.
int aux_do(lua_State* L, int status) {
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  callalert(L, status);
  return status;
}

}  // namespace

// With libname, the global table of that name is fetched or created, then moved below the nup
// upvalues. Each function gets its own copies of the upvalues, and the table sits at -(nup + 3)
// once the name and closure are pushed. The upvalues are popped at the end, leaving the table.
void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup) {
  if (libname) {
    lua_pushstring(L, libname);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, libname);
      lua_pushvalue(L, -2);
      lua_settable(L, LUA_GLOBALSINDEX);
    }
    lua_insert(L, -(nup + 1));
  }
  for (; l->name; l++) {
    lua_pushstring(L, l->name);
    for (int i = 0; i < nup; i++) lua_pushvalue(L, -(nup + 1));
    lua_pushcclosure(L, l->func, nup);
    lua_settable(L, -(nup + 3));
  }
  lua_pop(L, nup);
}

// Either pushes the raw metatable field and returns 1, or leaves the stack unchanged and returns
// 0.
int luaL_getmetafield(lua_State* L, int obj, const char* event) {
  if (!lua_getmetatable(L, obj)) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return 0;
  }
  lua_remove(L, -2);
  return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* event) {
  // Made absolute because the field pushed next would shift a relative index.
  obj = abs_index(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

int luaL_typerror(lua_State* L, int narg, const char* tname) {
  const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, lua_typename(L, lua_type(L, narg)));
  return luaL_argerror(L, narg, msg);
}

// For a method call the receiver is argument 1, so the count is shifted down and argument 0 is
// reported as bad self.
int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) return luaL_error(L, "bad argument #%d (%s)", narg, extramsg);
  lua_getinfo(L, "n", &ar);
  if (strcmp(ar.namewhat, "method") == 0) {
    narg--;
    if (narg == 0) return luaL_error(L, "calling `%s' on bad self (%s)", ar.name, extramsg);
  }
  if (ar.name == nullptr) ar.name = "?";
  return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, ar.name, extramsg);
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
  const char* s = lua_tostring(L, narg);
  // tag_error raises an error, so s is non-null past this line.
  if (!s) tag_error(L, narg, LUA_TSTRING);
  if (len) *len = lua_strlen(L, narg);
  return s;
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? strlen(def) : 0;
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
  lua_Number d = lua_tonumber(L, narg);
  // lua_tonumber also returns 0 on failure, so only a 0 result needs the lua_isnumber check.
  if (d == 0 && !lua_isnumber(L, narg)) tag_error(L, narg, LUA_TNUMBER);
  return d;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) {
  if (lua_isnoneornil(L, narg)) return def;
  return luaL_checknumber(L, narg);
}

const lua_WChar* luaL_checklwstring(lua_State* L, int narg, size_t* len) {
  const lua_WChar* s = lua_towstring(L, narg);
  if (!s) luaL_typerror(L, narg, "wstring");
  if (len) *len = lua_strlen(L, narg);
  return s;
}

void luaL_checkstack(lua_State* L, int space, const char* mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t) {
  if (lua_type(L, narg) != t) tag_error(L, narg, t);
}

void luaL_checkany(lua_State* L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

// When tname is taken, the existing entry is left pushed and 0 is returned. Otherwise the new
// table is registered under the name and the name under the table, and the table is left pushed.
int luaL_newmetatable(lua_State* L, const char* tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return 0;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, tname);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);  // registry.name = metatable
  lua_pushvalue(L, -1);
  lua_pushstring(L, tname);
  lua_rawset(L, LUA_REGISTRYINDEX);  // registry[metatable] = name
  return 1;
}

void luaL_getmetatable(lua_State* L, const char* tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Returns null instead of raising when the value is not a full userdata or its metatable is not
// the one registered under tname. In every case the stack ends as it started.
void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
  if (lua_type(L, ud) != LUA_TUSERDATA) return nullptr;
  if (!lua_getmetatable(L, ud)) return nullptr;
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_rawequal(L, -1, -2)) {
    lua_pop(L, 2);
    return nullptr;
  }
  lua_pop(L, 2);
  return lua_touserdata(L, ud);
}

// Pushes "source:line: " for the function at level, or an empty string when no line is known.
void luaL_where(lua_State* L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

int luaL_error(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  // Level 1 is the function that called luaL_error.
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

// list ends at a null entry; the result is the position of the match, or -1.
int luaL_findstring(const char* name, const char* const list[]) {
  for (int i = 0; list[i]; i++)
    if (strcmp(list[i], name) == 0) return i;
  return -1;
}

// The fallback after lua_tablegetn runs only on a negative size, which it gives for a non-table.
int luaL_getn(lua_State* L, int t) {
  t = abs_index(L, t);
  const int size = lua_tablegetn(L, t, ARRAYSIZE_REF);
  if (size >= 0) return size;
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  int n;
  if ((n = checkint(L, 1)) >= 0) return n;
  getsizes(L);
  lua_pushvalue(L, t);
  lua_rawget(L, -2);
  if ((n = checkint(L, 2)) >= 0) return n;
  return lua_leadingcount(L, t);
}

void luaL_setn(lua_State* L, int t, int n) {
  t = abs_index(L, t);
  // The shared setter handles the usual case. The fallback below creates the sizes table when it
  // does not exist yet.
  if (lua_tablesetn(L, t, ARRAYSIZE_REF, n)) return;
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  if (checkint(L, 1) >= 0) {
    lua_pushliteral(L, "n");
    lua_pushnumber(L, n);
    lua_rawset(L, t);
  } else {
    getsizes(L);
    lua_pushvalue(L, t);
    lua_pushnumber(L, n);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
}

// A nil value is popped and gets LUA_REFNIL without using a slot. Any other value is popped into a
// slot reused from the free list, or into the slot past the current size.
int luaL_ref(lua_State* L, int t) {
  t = abs_index(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL;
  }
  lua_rawgeti(L, t, FREELIST_REF);
  int ref = lua_number2int(lua_tonumber(L, -1));
  lua_pop(L, 1);
  if (ref != 0) {
    lua_rawgeti(L, t, ref);
    lua_rawseti(L, t, FREELIST_REF);
  } else {
    ref = luaL_getn(L, t);
    // For example, a fresh table of size 0 gets reference 2, because slot 1 is reserved for the
    // registry's sizes table.
    if (ref < ARRAYSIZE_REF) ref = ARRAYSIZE_REF;  // keep the reserved slot of the registry
    ref++;
    luaL_setn(L, t, ref);
  }
  lua_rawseti(L, t, ref);
  return ref;
}

// Pushes the released slot onto the free list: t[ref] takes the old head and t[0] becomes ref.
// After unref 5 then unref 3, t[0] = 3 and t[3] = 5, so the next luaL_ref reuses 3. Negative refs
// are ignored.
void luaL_unref(lua_State* L, int t, int ref) {
  if (ref >= 0) {
    t = abs_index(L, t);
    lua_rawgeti(L, t, FREELIST_REF);
    lua_rawseti(L, t, ref);
    lua_pushnumber(L, ref);
    lua_rawseti(L, t, FREELIST_REF);
  }
}

// When the buffer held data, it is flushed to a stack piece and the pieces are merged; the emptied
// buffer is returned for reuse.
char* luaL_prepbuffer(luaL_Buffer* B) {
  if (emptybuffer(B)) adjuststack(B);
  return B->buffer;
}

void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l) {
  while (l--) luaL_putchar(B, *s++);
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, strlen(s)); }

// Each unit is copied as 2 bytes, flushing first when fewer than 2 bytes are free.
void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (bufffree(B) < 2) luaL_prepbuffer(B);
    memcpy(B->p, &s[i], 2);
    B->p += 2;
  }
}

// Concatenates all pieces into the final string at the top. An empty wide buffer pushes an empty
// wide string, and an empty narrow one gets an empty string from lua_concat(L, 0).
void luaL_pushresult(luaL_Buffer* B) {
  emptybuffer(B);
  if (B->lvl == 0 && B->wide)
    lua_pushlwstring(B->L, nullptr, 0);
  else
    lua_concat(B->L, B->lvl);
  B->lvl = 1;
}

// Adds the string at the top. When it fits, it is copied into the buffer and popped; otherwise it
// stays on the stack as a piece. A flushed buffer piece lands above it, so the two are swapped to
// keep the pieces in order.
void luaL_addvalue(luaL_Buffer* B) {
  lua_State* L = B->L;
  size_t vl = lua_strlen(L, -1);
  size_t bytes = B->wide ? vl * 2 : vl;
  const void* src = B->wide ? static_cast<const void*>(lua_towstring(L, -1)) : static_cast<const void*>(lua_tostring(L, -1));
  if (src && bytes <= bufffree(B)) {
    memcpy(B->p, src, bytes);
    B->p += bytes;
    lua_pop(L, 1);
  } else {
    if (emptybuffer(B)) lua_insert(L, -2);
    B->lvl++;
    adjuststack(B);
  }
}

// wide = 0 makes the buffer narrow; luaL_wbuffinit sets it so the buffer holds 2-byte units.
void luaL_buffinit(lua_State* L, luaL_Buffer* B) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
  B->wide = 0;
}

void luaL_wbuffinit(lua_State* L, luaL_Buffer* B) {
  luaL_buffinit(L, B);
  B->wide = 1;
}

// The hook is process-wide: when set, every luaL_loadfile call is handed to it.
void luaL_setloadfilehook(luaL_LoadFileHook hook) { g_loadfilehook = hook; }

int luaL_loadfile(lua_State* L, const char* filename) {
  if (g_loadfilehook) return g_loadfilehook(L, filename);
  if (filename == nullptr) {
    // A null filename fails as a missing file, with the message pushed.
    errno = ENOENT;
    return errfile(L, "open", filename);
  }
  // Text-mode reading (CR LF as LF) and the binary-chunk check live in the
  // chunk-file reader.
  return LoadChunkFile(L, filename, DiskChunkFileOps());
}

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  LoadS ls{buff, size};
  return lua_load(L, getS, &ls, name);
}

int lua_dofile(lua_State* L, const char* filename) { return aux_do(L, luaL_loadfile(L, filename)); }

int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  return aux_do(L, luaL_loadbuffer(L, buff, size, name));
}

// The string doubles as its own chunk name.
int lua_dostring(lua_State* L, const char* str) { return lua_dobuffer(L, str, strlen(str), str); }

}  // namespace qxlua
