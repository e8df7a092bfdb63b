/*
 * Converts values between script stacks and native code. Messages are userdata tagged with one
 * registry metatable: its collector hook deletes the message, and its index hook exposes the
 * message's type and name. RegisterLuaMessageMetatable must run on a state before any message
 * there is pushed or read.
 */
#include "core/script/luaconvert.h"

#include <cstring>

#include "core/runtime/message.h"
#include "core/script/luaobjectwrapper.h"
#include "core/script/luastackguard.h"

using namespace qxlua;

namespace {

constexpr const char* kMessageMetatable = "qxMessageMetatable";

// The guard pops the metatable and the registry lookup again; a value without any metatable pushes
// nothing and gives false.
bool HasMessageMetatable(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return false;
  LuaStackGuard guard(L);
  if (!lua_getmetatable(L, index)) return false;
  lua_pushstring(L, kMessageMetatable);
  lua_rawget(L, LUA_REGISTRYINDEX);
  return lua_rawequal(L, -1, -2) != 0;
}

// A message value owns its native message: collecting the value deletes the message, read the same
// way GetLuaMessage reads it.
int MessageGc(lua_State* L) {
  if (!HasMessageMetatable(L, 1)) return 0;
  delete static_cast<TMessage*>(lua_touserdata(L, 1));
  return 0;
}

int MessageIndex(lua_State* L) {
  TMessage* message = GetLuaMessage(L, 1);
  if (!message) return 0;
  // A non-string key reads as empty text. So it gives nil, like any key other than "type" and
  // "name".
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  if (std::strcmp(key, "type") == 0) {
    lua_pushnumber(L, message->GetType());
  } else if (std::strcmp(key, "name") == 0) {
    LuaPushString(L, message->GetName());
  } else {
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace

TSharedString LuaToSharedString(lua_State* state, int index) {
  const int type = lua_type(state, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return TSharedString();
  // lua_tostring turns a number into text in its own stack slot. The length comes from lua_strlen,
  // so embedded zero bytes are kept.
  const char* text = lua_tostring(state, index);
  if (!text) return TSharedString();
  return TSharedString(text, static_cast<int32_t>(lua_strlen(state, index)));
}

void LuaPushString(lua_State* state, const TSharedString& text) {
  lua_pushlstring(state, text.CStr(), static_cast<size_t>(text.Length()));
}

int32_t LuaToInt(lua_State* state, int index) { return lua_number2int(lua_tonumber(state, index)); }

TLuaTable* LuaTableArg(lua_State* state, int index) {
  if (!lua_istable(state, index)) return nullptr;
  // The handle takes and pops the stack top, so a copy goes there and the argument itself stays at
  // its index.
  lua_pushvalue(state, index);
  auto* table = new TLuaTable(state);
  table->ReleaseWithScript();
  return table;
}

void PushLuaMessage(lua_State* state, TMessage* message) {
  if (!message) {
    lua_pushnil(state);
    return;
  }
  lua_pushboxedpointer(state, message);
  lua_pushstring(state, kMessageMetatable);
  lua_rawget(state, LUA_REGISTRYINDEX);
  lua_setmetatable(state, -2);
}

TMessage* GetLuaMessage(lua_State* state, int index) {
  if (!HasMessageMetatable(state, index)) return nullptr;
  return static_cast<TMessage*>(lua_touserdata(state, index));
}

void RegisterLuaMessageMetatable(lua_State* state) {
  lua_pushstring(state, kMessageMetatable);
  lua_newtable(state);
  lua_pushstring(state, "__gc");
  lua_pushcfunction(state, MessageGc);
  lua_rawset(state, -3);
  lua_pushstring(state, "__index");
  lua_pushcfunction(state, MessageIndex);
  lua_rawset(state, -3);
  lua_rawset(state, LUA_REGISTRYINDEX);
}
