// The base library of Lua 5.0 with the dialect's wide-string support
// (print, tonumber, tostring, towstring), require with LUA_PATH and
// "_LOADED", and the registry names of the per-type metatables.
#include "lua/basetext.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/corolib.h"
#include "lua/lualib.h"
#include "lua/scriptmemory.h"
#include "lua/table.h"
#include "lua/vm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qxlua {

// The two iterators the interpreter also runs inline (see OP_TFORLOOP).
int luaB_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Pads or trims the arguments to exactly table and key, so a call with only the table starts the
  // traversal from a nil key.
  lua_settop(L, 2);
  // lua_next pops the key and pushes the next key and value; at the end it pushes nothing, so a
  // lone nil is returned.
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

int luaB_ipairsaux(lua_State* L) {
  // Argument 2 is the previous index, so the initial control value 0 reads t[1] first.
  const lua_Number i = luaL_checknumber(L, 2) + 1;
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushnumber(L, i);
  lua_rawgeti(L, 1, static_cast<int>(i));
  // Returning no values when t[i] is nil ends a generic for at the first hole.
  return lua_isnil(L, -1) ? 0 : 2;
}

namespace {

std::u16string_view WideAt(lua_State* L, int idx) {
  const lua_WChar* w = lua_towstring(L, idx);
  // The length comes from lua_strlen, so zero units inside the string are kept; a value with no
  // wide form gives an empty view.
  return w ? std::u16string_view(w, lua_strlen(L, idx)) : std::u16string_view();
}

int base_print(lua_State* L) {
  const int n = lua_gettop(L);
  // Both converters are fetched once, into slots n + 1 (towstring) and n + 2 (tostring), and each
  // argument picks one by its type.
  lua_getglobal(L, "towstring");
  lua_getglobal(L, "tostring");
  std::string line;
  for (int i = 1; i <= n; i++) {
    const bool wide = lua_type(L, i) == LUA_TWSTRING;
    lua_pushvalue(L, wide ? n + 1 : n + 2);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const int t = lua_type(L, -1);
    // A wide argument must convert back to a wide string; any other argument may convert to a
    // string or a number.
    if (wide ? t != LUA_TWSTRING : (t != LUA_TSTRING && t != LUA_TNUMBER))
      return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) line.push_back('\t');
    if (wide) {
      line += WideToUtf8(WideAt(L, -1));
    } else {
      // A number result is turned into text here, and its length is taken afterwards so embedded
      // zero bytes are kept.
      const char* s = lua_tostring(L, -1);
      line.append(s, lua_strlen(L, -1));
    }
    // Popping the converted value keeps the converters at n + 1 and n + 2 for the next argument.
    lua_pop(L, 1);
  }
  line.push_back('\n');
  // The whole line goes out in one write, so print("a", 1) emits "a\t1\n" at once.
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}

int base_tonumber(lua_State* L) {
  const int base = luaL_optint(L, 2, 10);
  // In base 10, numeric strings are accepted as lua_isnumber allows, and anything else gives nil
  // rather than an error.
  if (base == 10) {
    luaL_checkany(L, 1);
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
    lua_pushnil(L);
    return 1;
  }
  // Other bases read an unsigned 32-bit value: tonumber("ff", 16) gives 255, and tonumber("-1",
  // 16) wraps to 4294967295.
  luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
  std::string bytes;
  if (lua_type(L, 1) == LUA_TWSTRING) {
    const std::u16string_view w = WideAt(L, 1);
    // Wide strings of 100 units or more give nil before any digit is read.
    if (w.size() >= 100) {
      lua_pushnil(L);
      return 1;
    }
    for (char16_t u : w) {
      if (u >= 256) {  // no unit above a byte is a digit
        lua_pushnil(L);
        return 1;
      }
    }
    bytes = LowBytes(w);
  } else {
    const char* s = luaL_checkstring(L, 1);
    bytes = s;  // as a C string: an embedded zero ends it
  }
  if (const auto v = ParseUnsigned32(bytes, base)) {
    lua_pushnumber(L, *v);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// "table: 0x..." and friends; empty for the types that have no address form.
std::string AddressText(lua_State* L, int idx) {
  const char* kind = nullptr;
  switch (lua_type(L, idx)) {
    case LUA_TTABLE: kind = "table"; break;
    case LUA_TFUNCTION: kind = "function"; break;
    case LUA_TUSERDATA: case LUA_TLIGHTUSERDATA: kind = "userdata"; break;
    case LUA_TTHREAD: kind = "thread"; break;
    default: return std::string();
  }
  char buf[64];
  // snprintf bounds the text to 63 characters; the pointer part is printed in the C library's %p
  // form.
  std::snprintf(buf, sizeof buf, "%s: %p", kind, lua_topointer(L, idx));
  return buf;
}

int base_tostring(lua_State* L) {
  luaL_checkany(L, 1);
  // A __tostring metamethod takes precedence, and its result is returned as it is.
  if (luaL_callmeta(L, 1, "__tostring")) return 1;
  switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
      lua_pushvalue(L, 1);
      // Only the pushed copy is converted in place, so argument 1 stays a number.
      lua_tostring(L, -1);
      break;
    case LUA_TSTRING:
      lua_pushvalue(L, 1);
      break;
    case LUA_TWSTRING: {
      ScriptMemory memory(L);
      // Each unit keeps only its low byte, so U+0141 becomes the byte 0x41 ("A").
      const std::pmr::string s = LowBytes(WideAt(L, 1), &memory);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
      break;
    case LUA_TNIL:
      lua_pushliteral(L, "nil");
      break;
    default: {
      const std::string s = AddressText(L, 1);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
  }
  return 1;
}

void PushWide(lua_State* L, std::u16string_view w) {
  // The count is passed explicitly, so zero units inside the view are kept.
  lua_pushlwstring(L, reinterpret_cast<const lua_WChar*>(w.data()), w.size());
}

int base_towstring(lua_State* L) {
  // Unlike tostring, no metamethod is consulted; booleans, light userdata and a missing argument
  // all reach the "value expected" error.
  switch (lua_type(L, 1)) {
    case LUA_TNIL:
      PushWide(L, u"nil");
      break;
    case LUA_TNUMBER:
      lua_pushvalue(L, 1);
      // The copy on top is converted to a wide string in place, and argument 1 is left as a
      // number.
      lua_towstring(L, -1);
      break;
    case LUA_TSTRING: {
      size_t l;
      const char* s = lua_tostring(L, 1);
      l = lua_strlen(L, 1);
      ScriptMemory memory(L);
      // Each byte is zero-extended, so the byte 0xE9 becomes the unit 0x00E9.
      PushWide(L, WidenBytes(std::string_view(s, l), &memory));
      break;
    }
    case LUA_TWSTRING:
      lua_pushvalue(L, 1);
      break;
    case LUA_TTABLE: case LUA_TFUNCTION: case LUA_TUSERDATA: case LUA_TTHREAD:
      PushWide(L, WidenBytes(AddressText(L, 1)));
      break;
    default:
      luaL_argerror(L, 1, "value expected");
  }
  return 1;
}

int base_type(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}

int base_error(lua_State* L) {
  const int level = luaL_optint(L, 2, 1);
  lua_settop(L, 1);
  const int t = lua_type(L, 1);
  if ((t == LUA_TSTRING || t == LUA_TNUMBER) && level > 0) {
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int base_assert(lua_State* L) {
  luaL_checkany(L, 1);
  // The message goes through "%s" so that a percent sign in it is not read as a format.
  if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  // On success only the first argument is returned; a message argument is dropped.
  lua_settop(L, 1);
  return 1;
}

int base_getmetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  // luaL_getmetafield pushes the __metatable field only if it exists, so it shadows the real
  // metatable; otherwise the metatable stays on top and is returned.
  luaL_getmetafield(L, 1, "__metatable");
  return 1;
}

// Whether the table at argument 1 has a protected metatable; looked up with
// the interned field name, as every new table starts with the default
// metatable and interning the name each time was most of this call's cost.
bool HasProtectedMetatable(lua_State* L) {
  const Table* mt = hvalue(L->base)->metatable;
  // hvalue reads argument 1 without a check, so this runs only after the caller has verified a
  // table; a field holding false counts as protection, because only nil is tested.
  return mt && !ttisnil(luaH_getstr(mt, G(L)->metatablename));
}

int base_setmetatable(lua_State* L) {
  // The type of argument 2 is read before any check; a missing argument is neither nil nor table
  // and is rejected by the argcheck.
  const int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  if (HasProtectedMetatable(L)) return luaL_error(L, "cannot change a protected metatable");
  // The metatable must be the top value for lua_setmetatable, which pops it; nil removes the
  // metatable, and the table itself is returned.
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function whose environment getfenv/setfenv work on.
void PushEnvFunction(lua_State* L) {
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  // A number is a call level: 1, the default, is the function that called getfenv or setfenv.
  const int level = luaL_optint(L, 1, 1);
  luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
  lua_Debug ar;
  if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
  lua_getinfo(L, "f", &ar);
  // A tail call leaves no function at that level.
  if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

// Only the number 0 counts; the string "0" is taken as a level and goes through PushEnvFunction.
bool IsLevelZero(lua_State* L) { return lua_type(L, 1) == LUA_TNUMBER && lua_tonumber(L, 1) == 0; }

int base_getfenv(lua_State* L) {
  if (IsLevelZero(L)) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  } else {
    PushEnvFunction(L);
    // The function's environment replaces nothing: it is pushed above the function, and the top
    // value is what gets returned.
    lua_getfenv(L, -1);
  }
  // If the environment has a __fenv field, that value is pushed and returned instead of the
  // environment.
  luaL_getmetafield(L, -1, "__fenv");
  return 1;
}

int base_setfenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  if (IsLevelZero(L)) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  } else {
    PushEnvFunction(L);
  }
  lua_getfenv(L, -1);
  // An environment whose metatable has __fenv cannot be replaced.
  if (luaL_getmetafield(L, -1, "__fenv")) luaL_error(L, "`setfenv' cannot change a protected environment");
  // Pops the old environment, so the target is on top again before the new table is pushed.
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (IsLevelZero(L)) {
    // Level 0 replaces the thread's globals table itself.
    lua_replace(L, LUA_GLOBALSINDEX);
  } else if (lua_setfenv(L, -2) == 0) {
    luaL_error(L, "`setfenv' cannot change environment of given function");
  }
  return 0;
}

int base_rawequal(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

int base_rawget(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  // Extra arguments are trimmed so that the key is the top value, which lua_rawget replaces with
  // the value, bypassing __index.
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

int base_rawset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  // Key and value become the top two values, which lua_rawset consumes; the table left below them
  // is returned.
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 1;
}

int base_gcinfo(lua_State* L) {
  lua_pushnumber(L, lua_getgccount(L));
  lua_pushnumber(L, lua_getgcthreshold(L));
  return 2;
}

int base_collectgarbage(lua_State* L) {
  // Without an argument the threshold is set to 0.
  lua_setgcthreshold(L, luaL_optint(L, 1, 0));
  return 0;
}


int base_pairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Returns the next captured at open time together with the table and a nil key; reassigning the
  // global next later does not change pairs.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}


int base_ipairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  // The control value starts at 0 because luaB_ipairsaux adds 1 before reading.
  lua_pushnumber(L, 0);
  return 3;
}

int LoadResult(lua_State* L, int status) {
  // On success the compiled chunk is on top and is returned alone.
  if (status == 0) return 1;
  lua_pushnil(L);
  // On failure nil goes below the message, so the caller gets nil and the message.
  lua_insert(L, -2);
  return 2;
}

int base_loadstring(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  // Without a chunk name, the source text itself names the chunk.
  const char* chunkname = luaL_optstring(L, 2, s);
  return LoadResult(L, luaL_loadbuffer(L, s, l, chunkname));
}

int base_loadfile(lua_State* L) {
  const char* fname = luaL_checkstring(L, 1);
  return LoadResult(L, luaL_loadfile(L, fname));
}

int base_dofile(lua_State* L) {
  const char* fname = luaL_checkstring(L, 1);
  // Only the file name stays below the chunk, so every value above slot 1 after the call is a
  // result of the chunk.
  lua_settop(L, 1);
  // A load failure is raised with the loader's message, which sits on top.
  if (luaL_loadfile(L, fname) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

int base_unpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int n = luaL_getn(L, 1);
  // Makes room for n values before pushing; {10, 20} returns 10 and 20.
  luaL_checkstack(L, n, "table too big to unpack");
  // Raw reads ignore __index, so only values stored in the table itself are returned.
  for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
  return n;
}

int base_pcall(lua_State* L) {
  luaL_checkany(L, 1);
  // The function and its arguments are already in place, and gettop - 1 counts the arguments.
  const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  // When the state is interrupted, the error is raised again instead of being reported as false.
  if (status != 0 && lua_isinterrupted(L)) lua_error(L);
  lua_pushboolean(L, status == 0);
  // The status goes to slot 1, below either the results or the error value.
  lua_insert(L, 1);
  return lua_gettop(L);
}

int base_xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  // Only the function and the handler are kept, so the function is called with no arguments.
  lua_settop(L, 2);
  lua_insert(L, 1);  // the handler goes below the function
  // The handler sits at index 1 and receives the error value before the stack unwinds.
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  if (status != 0 && lua_isinterrupted(L)) lua_error(L);
  lua_pushboolean(L, status == 0);
  // The status overwrites the handler in slot 1, above which lie the results.
  lua_replace(L, 1);
  return lua_gettop(L);
}

// --- require ---

void PushLoadedTable(lua_State* L) {
  // Leaves a table on the stack in every case; a missing or non-table _LOADED is replaced by a new
  // table that is stored as the global.
  lua_getglobal(L, "_LOADED");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "_LOADED");
  }
}

std::string RequirePath(lua_State* L) {
  lua_getglobal(L, "LUA_PATH");
  std::string path;
  // Only a true string is used; a number in LUA_PATH falls through to the environment variable and
  // then to the default template.
  if (lua_type(L, -1) == LUA_TSTRING) {
    path = lua_tostring(L, -1);
  } else if (const char* env = std::getenv("LUA_PATH")) {
    path = env;
  } else {
    path = "?;?.lua";
  }
  lua_pop(L, 1);
  return path;
}

int base_require(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  PushLoadedTable(L);  // 2
  lua_pushvalue(L, 1);
  lua_rawget(L, 2);
  // Any true value already stored under the name is returned without loading anything.
  if (lua_toboolean(L, -1)) return 1;
  lua_pop(L, 1);
  const std::string path = RequirePath(L);
  bool loaded = false;
  size_t start = 0;
  // Entries are split on ';'. With the name "foo" and the path "?;?.lua", the candidates are "foo"
  // and then "foo.lua". After the last entry start is size + 1, which ends the loop.
  while (start <= path.size() && !loaded) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string file = path.substr(start, end - start);
    start = end + 1;
    // Empty entries, as from ";;" or a trailing ';', are skipped.
    if (file.empty()) continue;
    // Each '?' in the entry is replaced by the package name.
    for (size_t q; (q = file.find('?')) != std::string::npos;) file.replace(q, 1, name);
    const int status = luaL_loadfile(L, file.c_str());
    if (status == 0) {
      loaded = true;
    } else if (status == LUA_ERRFILE) {
      lua_pop(L, 1);
    } else {
      return luaL_error(L, "error loading package `%s' (%s)", name, lua_tostring(L, -1));
    }
  }
  if (!loaded) return luaL_error(L, "could not load package `%s' from path `%s'", name, path.c_str());
  // The chunk runs with _REQUIREDNAME naming the package.
  lua_getglobal(L, "_REQUIREDNAME");  // 4: the old value
  lua_insert(L, -2);
  lua_pushvalue(L, 1);
  lua_setglobal(L, "_REQUIREDNAME");
  lua_call(L, 0, 1);
  // Puts the chunk's result below the saved old value, which setglobal then pops to restore
  // _REQUIREDNAME.
  lua_insert(L, -2);
  lua_setglobal(L, "_REQUIREDNAME");
  // A chunk that returns nothing is recorded as true, so the next require finds it as loaded.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, -2);
  // _LOADED[name] stores the result, which stays on top as the return value.
  lua_rawset(L, 2);
  return 1;
}

// The null entry ends the registration loop in luaopen_base.
const luaL_reg kBaseFunctions[] = {
    {"error", base_error},
    {"getmetatable", base_getmetatable},
    {"setmetatable", base_setmetatable},
    {"getfenv", base_getfenv},
    {"setfenv", base_setfenv},
    {"next", luaB_next},
    {"print", base_print},
    {"tonumber", base_tonumber},
    {"tostring", base_tostring},
    {"towstring", base_towstring},
    {"type", base_type},
    {"assert", base_assert},
    {"unpack", base_unpack},
    {"rawequal", base_rawequal},
    {"rawget", base_rawget},
    {"rawset", base_rawset},
    {"pcall", base_pcall},
    {"xpcall", base_xpcall},
    {"collectgarbage", base_collectgarbage},
    {"gcinfo", base_gcinfo},
    {"loadfile", base_loadfile},
    {"dofile", base_dofile},
    {"loadstring", base_loadstring},
    {"require", base_require},
    {nullptr, nullptr},
};

// Entry tag - 1 names the registry key of tag's metatable, so the order follows the type tag
// numbering that the opener's loop walks from LUA_TBOOLEAN to LUA_TWSTRING.
const char* const kTypeRegistryNames[] = {"_boolean", "_lightuserdata", "_number",  "_string", "_table",
                                          "_function", "_userdata",     "_thread", "_wstring"};

}  // namespace

int luaopen_base(lua_State* L) {
  // _G is the globals table itself, stored under its own name.
  lua_pushliteral(L, "_G");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_settable(L, LUA_GLOBALSINDEX);
  for (const luaL_reg* r = kBaseFunctions; r->name; r++) {
    lua_pushstring(L, r->name);
    lua_pushcfunction(L, r->func);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  lua_pushliteral(L, "_VERSION");
  lua_pushliteral(L, LUA_VERSION);
  lua_settable(L, LUA_GLOBALSINDEX);
  // pairs and ipairs keep their iterators as upvalues.
  lua_pushliteral(L, "pairs");
  // next is read back from the globals right after registration, so pairs captures luaB_next.
  lua_pushliteral(L, "next");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushcclosure(L, base_pairs, 1);
  lua_settable(L, LUA_GLOBALSINDEX);
  lua_pushliteral(L, "ipairs");
  lua_pushcfunction(L, luaB_ipairsaux);
  lua_pushcclosure(L, base_ipairs, 1);
  lua_settable(L, LUA_GLOBALSINDEX);
  luaopen_coroutine_table(L);
  // The opener leaves the coroutine table on the stack, and it is popped to keep the stack
  // balanced.
  lua_pop(L, 1);
  PushLoadedTable(L);
  // Creates _LOADED at start-up if needed and pops it.
  lua_pop(L, 1);
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TWSTRING; tag++) {
    lua_pushstring(L, kTypeRegistryNames[tag - 1]);
    // Stores each type's metatable in the registry under its name, such as "_string".
    lua_pushtypemetatable(L, tag);
    lua_settable(L, LUA_REGISTRYINDEX);
  }
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // The globals table is the opener's single result.
  return 1;
}

}  // namespace qxlua
