/*
 * Builds a bare Lua state for engine tests and gives scripts a small set of C helpers in the
 * globals table. A std::string buffer owned by ScriptState is reached through a light userdata
 * under the registry key "test.out", and it collects everything print writes. Run clears the
 * buffer, compiles and calls a chunk, and returns the buffer's contents with any error message
 * appended. DumpFunctionAtTop and the dump and loadstring helpers let tests round-trip compiled
 * functions.
 */
#include "tests/lua/core/harness.h"

#include <cstdio>

namespace qxtest {

namespace {

// Fetches the buffer pointer that the constructor stored. The key literal here must match the one
// used there.
std::string& Out(lua_State* L) {
  lua_pushliteral(L, "test.out");
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* s = static_cast<std::string*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return *s;
}

// Numbers and strings are converted on a pushed copy, so the argument slot itself is not turned
// into a string. Wide strings print as L"..." with printable ASCII kept as is and any other
// character written as \x plus four hex digits, so 0x4142 becomes \x4142. Every other type prints
// only its type name.
void AppendValue(lua_State* L, int i, std::string& out) {
  char buf[64];
  switch (lua_type(L, i)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: {
      lua_pushvalue(L, i);
      size_t n = lua_strlen(L, -1);
      out.append(lua_tostring(L, -1), n);
      lua_pop(L, 1);
      break;
    }
    case LUA_TNIL: out += "nil"; break;
    case LUA_TBOOLEAN: out += lua_toboolean(L, i) ? "true" : "false"; break;
    case LUA_TWSTRING: {
      size_t n = lua_strlen(L, i);
      const lua_WChar* w = lua_towstring(L, i);
      out += "L\"";
      for (size_t k = 0; k < n; k++) {
        if (w[k] >= 32 && w[k] < 127) {
          out += char(w[k]);
        } else {
          snprintf(buf, sizeof buf, "\\x%04x", unsigned(w[k]));
          out += buf;
        }
      }
      out += "\"";
      break;
    }
    default: out += lua_typename(L, lua_type(L, i)); break;
  }
}

// Writes the arguments tab-separated with a trailing newline, so print(1, nil) appends "1\tnil\n".
int l_print(lua_State* L) {
  std::string& out = Out(L);
  int n = lua_gettop(L);
  for (int i = 1; i <= n; i++) {
    if (i > 1) out += "\t";
    AppendValue(L, i, out);
  }
  out += "\n";
  return 0;
}

// Truncating to two slots turns a missing key into nil, which starts a traversal. At the end
// lua_next pushes nothing, so a single nil is returned.
int l_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

int l_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }
int l_collect(lua_State* L) {
  // A zero threshold makes the collector run a full collection at once.
  lua_setgcthreshold(L, 0);
  return 0;
}
int l_error(lua_State* L) {
  lua_settop(L, 1);
  return lua_error(L);
}
// Calls argument 1 with the remaining arguments and no handler, then puts the status flag beneath
// all results. The script sees true plus the returns, or false plus the error value.
int l_pcall(lua_State* L) {
  luaL_checkany(L, 1);
  int st = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, st == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}
int l_setmt(lua_State* L) {
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}
int l_getmt(lua_State* L) {
  if (!lua_getmetatable(L, 1)) lua_pushnil(L);
  return 1;
}
int l_rawget(lua_State* L) {
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}
int l_type(lua_State* L) {
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}
int l_cocreate(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  return 1;
}
// Moves the n extra arguments onto the coroutine. After success, all of the coroutine's stack is
// returned after true; after failure, only its top value, the error, is returned after false.
int l_coresume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  int n = lua_gettop(L) - 1;
  lua_xmove(L, co, n);
  int st = lua_resume(co, n);
  if (st == 0) {
    int r = lua_gettop(co);
    lua_pushboolean(L, 1);
    lua_xmove(co, L, r);
    return r + 1;
  }
  lua_pushboolean(L, 0);
  lua_xmove(co, L, 1);
  return 2;
}
int l_udata(lua_State* L) {
  lua_newuserdata(L, 4);
  return 1;
}
int l_dump(lua_State* L) {
  lua_settop(L, 1);
  std::string d = DumpFunctionAtTop(L);
  lua_pushlstring(L, d.data(), d.size());
  return 1;
}
// The chunk name defaults to the source text itself. On a compile error, nil is placed under the
// message.
int l_loadstring(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  if (luaL_loadbuffer(L, s, l, luaL_optstring(L, 2, s)) != 0) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  return 1;
}
int l_gccount(lua_State* L) {
  lua_pushnumber(L, lua_getgccount(L));
  return 1;
}

// Appends each piece lua_dump hands over; returning 0 tells lua_dump to carry on.
int Writer(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}

}  // namespace

std::string DumpFunctionAtTop(lua_State* L) {
  std::string out;
  lua_dump(L, Writer, &out);
  return out;
}

// Stores the heap buffer under the registry key before any helper can run, then registers the
// helpers directly into the globals table pushed just above.
ScriptState::ScriptState() : L_(lua_open()) {
  lua_pushliteral(L_, "test.out");
  lua_pushlightuserdata(L_, new std::string);
  lua_rawset(L_, LUA_REGISTRYINDEX);
  const luaL_reg funcs[] = {{"print", l_print},       {"next", l_next},         {"yield", l_yield},
                            {"collect", l_collect},   {"error", l_error},       {"pcall", l_pcall},
                            {"setmetatable", l_setmt}, {"getmetatable", l_getmt}, {"rawget", l_rawget},
                            {"type", l_type},         {"cocreate", l_cocreate}, {"coresume", l_coresume},
                            {"udata", l_udata},       {"dump", l_dump},         {"loadstring", l_loadstring},
                            {"gccount", l_gccount},   {nullptr, nullptr}};
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  luaL_openlib(L_, nullptr, funcs, 0);
  lua_pop(L_, 1);
}

// The buffer pointer is read while the registry still exists. It is freed only after lua_close,
// because finalisers run during closing may still print into it.
ScriptState::~ScriptState() {
  std::string* out = &Out(L_);
  lua_close(L_);
  delete out;
}

// Either failing step leaves its error value on the stack top. It is popped so stack use does not
// grow across repeated Run calls on one state.
std::string ScriptState::Run(const std::string& source, const char* name) {
  std::string& out = Out(L_);
  out.clear();
  int st = luaL_loadbuffer(L_, source.data(), source.size(), name);
  if (st == 0) st = lua_pcall(L_, 0, 0, 0);
  std::string result = out;
  if (st != 0) {
    const char* msg = lua_tostring(L_, -1);
    result += "ERROR: ";
    result += msg ? msg : "(non-string error)";
    lua_pop(L_, 1);
  }
  return result;
}

}  // namespace qxtest
