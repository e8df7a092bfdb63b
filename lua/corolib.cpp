// The coroutine table of Lua 5.0 (opened together with the base library).
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/corolib.h"
#include "lua/lualib.h"

namespace qxlua {

namespace {

// Returns the number of results moved to L, or -1 with the error on top.
int Resume(lua_State* L, lua_State* co, int narg) {
  // The narg values on top of L (the arguments) move onto the coroutine's stack.
  if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, narg);
  const int status = lua_resume(co, narg);
  if (status == 0) {
    const int nres = lua_gettop(co);
    if (!lua_checkstack(L, nres)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, nres);
    return nres;
  }
  // On failure only the error value is moved back, and it is left on top of L.
  lua_xmove(co, L, 1);
  return -1;
}

int co_resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  const int r = Resume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    // An interrupted state raises the error again instead of returning false, so resume cannot
    // absorb it.
    if (lua_isinterrupted(L)) lua_error(L);
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  // true goes below the r results, so the caller receives true, r1, ..., rn.
  lua_insert(L, -(r + 1));
  return r + 1;
}

int wrap_aux(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int r = Resume(L, co, lua_gettop(L));
  if (r < 0) {
    // String errors get the position of the wrapper's caller; other error values pass through
    // unchanged.
    if (lua_type(L, -1) == LUA_TSTRING) {
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    lua_error(L);
  }
  return r;
}

int co_create(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  return 1;
}

int co_wrap(lua_State* L) {
  // co_create leaves the new thread on top, and it becomes wrap_aux's only upvalue.
  co_create(L);
  lua_pushcclosure(L, wrap_aux, 1);
  return 1;
}

int coro_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

int co_status(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  if (L == co) {
    lua_pushliteral(L, "running");
  } else {
    lua_Debug ar;
    // A fresh coroutine still holds its function on its stack, so it counts as suspended until it
    // ends with an empty stack and no frame.
    if (lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) == 0) {
      lua_pushliteral(L, "dead");
    } else {
      lua_pushliteral(L, "suspended");
    }
  }
  return 1;
}

const luaL_reg kCoroutineFunctions[] = {
    {"create", co_create}, {"wrap", co_wrap},     {"resume", co_resume},
    {"yield", coro_yield},   {"status", co_status}, {nullptr, nullptr},
};

}  // namespace

int luaopen_coroutine_table(lua_State* L) {
  luaL_openlib(L, LUA_COLIBNAME, kCoroutineFunctions, 0);
  return 1;
}

}  // namespace qxlua
