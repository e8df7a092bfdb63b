// The math library of Lua 5.0 (radians, math.mod, the global __pow that
// makes the ^ operator work). Its random generator is per state and
// deterministic: a 15-bit linear congruential generator.
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

#include <cmath>

namespace qxlua {

namespace {

// Also exported as math.pi and used by deg and rad.
constexpr double kPi = 3.14159265358979323846;
// Masks the 15 bits each draw returns, and divides a draw to scale it below 1.
constexpr int kRandMax = 0x7FFF;

int math_abs(lua_State* L) { lua_pushnumber(L, std::fabs(luaL_checknumber(L, 1))); return 1; }
int math_sin(lua_State* L) { lua_pushnumber(L, std::sin(luaL_checknumber(L, 1))); return 1; }
int math_cos(lua_State* L) { lua_pushnumber(L, std::cos(luaL_checknumber(L, 1))); return 1; }
int math_tan(lua_State* L) { lua_pushnumber(L, std::tan(luaL_checknumber(L, 1))); return 1; }
int math_asin(lua_State* L) { lua_pushnumber(L, std::asin(luaL_checknumber(L, 1))); return 1; }
int math_acos(lua_State* L) { lua_pushnumber(L, std::acos(luaL_checknumber(L, 1))); return 1; }
int math_atan(lua_State* L) { lua_pushnumber(L, std::atan(luaL_checknumber(L, 1))); return 1; }
int math_atan2(lua_State* L) {
  lua_pushnumber(L, std::atan2(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
int math_ceil(lua_State* L) { lua_pushnumber(L, std::ceil(luaL_checknumber(L, 1))); return 1; }
int math_floor(lua_State* L) { lua_pushnumber(L, std::floor(luaL_checknumber(L, 1))); return 1; }
// std::fmod gives the result the sign of the dividend, so mod(-7, 3) is -1.
int math_mod(lua_State* L) {
  lua_pushnumber(L, std::fmod(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
int math_sqrt(lua_State* L) { lua_pushnumber(L, std::sqrt(luaL_checknumber(L, 1))); return 1; }
int math_pow(lua_State* L) {
  lua_pushnumber(L, std::pow(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
int math_log(lua_State* L) { lua_pushnumber(L, std::log(luaL_checknumber(L, 1))); return 1; }
int math_log10(lua_State* L) { lua_pushnumber(L, std::log10(luaL_checknumber(L, 1))); return 1; }
int math_exp(lua_State* L) { lua_pushnumber(L, std::exp(luaL_checknumber(L, 1))); return 1; }
int math_deg(lua_State* L) { lua_pushnumber(L, luaL_checknumber(L, 1) * (180.0 / kPi)); return 1; }
int math_rad(lua_State* L) { lua_pushnumber(L, luaL_checknumber(L, 1) * (kPi / 180.0)); return 1; }
// Returns the mantissa m, with 0.5 <= |m| < 1 or 0, and the integer exponent e, such that x = m *
// 2^e: frexp(8) gives 0.5 and 4.
int math_frexp(lua_State* L) {
  int e;
  lua_pushnumber(L, std::frexp(luaL_checknumber(L, 1), &e));
  lua_pushnumber(L, e);
  return 2;
}
int math_ldexp(lua_State* L) {
  lua_pushnumber(L, std::ldexp(luaL_checknumber(L, 1), luaL_checkint(L, 2)));
  return 1;
}

// luaL_checknumber on index 1 raises an error when no argument is given.
int math_min(lua_State* L) {
  const int n = lua_gettop(L);
  lua_Number m = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    const lua_Number d = luaL_checknumber(L, i);
    if (d < m) m = d;
  }
  lua_pushnumber(L, m);
  return 1;
}

int math_max(lua_State* L) {
  const int n = lua_gettop(L);
  lua_Number m = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    const lua_Number d = luaL_checknumber(L, i);
    if (d > m) m = d;
  }
  lua_pushnumber(L, m);
  return 1;
}

// random and randomseed are closures sharing one full userdata as upvalue 1, so a seed set by one
// is the state the other advances; each state that opens the library gets its own.
uint32_t* RandomState(lua_State* L) { return static_cast<uint32_t*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Advances the state in place and returns bits 16 to 30 of the new value, 0 to 32767.
int NextRandom(uint32_t* state) {
  *state = *state * 214013u + 2531011u;
  return static_cast<int>((*state >> 16) & kRandMax);
}

int math_random(lua_State* L) {
  // Reduced modulo kRandMax, r ranges from 0 to 32766/32767 and stays below 1.
  const lua_Number r = static_cast<lua_Number>(NextRandom(RandomState(L)) % kRandMax) / kRandMax;
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      // With one argument u, the result is an integer from 1 to u: u = 6 and r = 0.5 give floor(3)
      // + 1 = 4.
      const int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, static_cast<int>(std::floor(r * u)) + 1);
      break;
    }
    case 2: {
      const int l = luaL_checkint(L, 1);
      const int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      // The width is computed in double so u - l + 1 cannot overflow int: l = 3, u = 5 and r = 0.9
      // give floor(2.7) + 3 = 5.
      lua_pushnumber(L, std::floor(r * (static_cast<double>(u) - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

// The seed passes through luaL_checkint, so fractions are dropped and negative seeds become large
// unsigned states.
int math_randomseed(lua_State* L) {
  *RandomState(L) = static_cast<uint32_t>(luaL_checkint(L, 1));
  return 0;
}

// random and randomseed are absent because they need the shared state as an upvalue; luaopen_math
// adds them.
const luaL_reg kMathFunctions[] = {
    {"abs", math_abs},     {"sin", math_sin},     {"cos", math_cos},     {"tan", math_tan},
    {"asin", math_asin},   {"acos", math_acos},   {"atan", math_atan},   {"atan2", math_atan2},
    {"ceil", math_ceil},   {"floor", math_floor}, {"mod", math_mod},     {"frexp", math_frexp},
    {"ldexp", math_ldexp}, {"sqrt", math_sqrt},   {"min", math_min},     {"max", math_max},
    {"log", math_log},     {"log10", math_log10}, {"exp", math_exp},     {"deg", math_deg},
    {"pow", math_pow},     {"rad", math_rad},     {nullptr, nullptr},
};

}  // namespace

int luaopen_math(lua_State* L) {
  luaL_openlib(L, LUA_MATHLIBNAME, kMathFunctions, 0);
  auto* seed = static_cast<uint32_t*>(lua_newuserdata(L, sizeof(uint32_t)));
  *seed = 1;  // as the C library starts
  // With the table and the userdata on the stack, the key and a copy of the userdata are pushed.
  // The closure takes that copy as its upvalue, and settable at -4 stores into the table.
  lua_pushliteral(L, "random");
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, math_random, 1);
  lua_settable(L, -4);
  lua_pushliteral(L, "randomseed");
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, math_randomseed, 1);
  lua_settable(L, -4);
  // Drops the userdata so the table is back at -3 for the pi entry.
  lua_pop(L, 1);
  lua_pushliteral(L, "pi");
  lua_pushnumber(L, kPi);
  lua_settable(L, -3);
  // Stored in the globals table, not in the math table.
  lua_pushliteral(L, "__pow");
  lua_pushcfunction(L, math_pow);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 1;
}

}  // namespace qxlua
