#pragma once
// Registers native functions and object methods as global script functions.
// A bound function is a native closure whose first upvalue is a small record
// (object and member, or the plain function); its thunk converts the script
// arguments from stack index 1 on, calls, and pushes the result.
//
// Argument types: TSharedString (text), int32_t (number truncated toward
// zero), float, bool, TLuaTable* (a table handle released by the script
// later), TMessage* (a script message, null for anything else).
// Result types: void, bool, int32_t, uint32_t, TSharedString, TMessage*.
// A member taking the lua_State itself returns its own result count.

#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "core/base/sharedstring.h"
#include "core/script/luaconvert.h"
#include "lua/lua.h"

class TLuaTable;
class TMessage;

namespace luabinding {

template <class T>
struct Arg;
template <>
struct Arg<TSharedString> {
  static TSharedString Get(qxlua::lua_State* L, int i) { return LuaToSharedString(L, i); }
};
template <>
struct Arg<const TSharedString&> : Arg<TSharedString> {};
template <>
struct Arg<int32_t> {
  static int32_t Get(qxlua::lua_State* L, int i) { return LuaToInt(L, i); }
};
template <>
struct Arg<float> {
  static float Get(qxlua::lua_State* L, int i) { return static_cast<float>(qxlua::lua_tonumber(L, i)); }
};
template <>
struct Arg<bool> {
  static bool Get(qxlua::lua_State* L, int i) { return qxlua::lua_toboolean(L, i) != 0; }
};
template <>
struct Arg<TLuaTable*> {
  static TLuaTable* Get(qxlua::lua_State* L, int i) { return LuaTableArg(L, i); }
};
template <>
struct Arg<TMessage*> {
  static TMessage* Get(qxlua::lua_State* L, int i) { return GetLuaMessage(L, i); }
};

inline void PushResult(qxlua::lua_State* L, bool v) { qxlua::lua_pushboolean(L, v ? 1 : 0); }
inline void PushResult(qxlua::lua_State* L, int32_t v) { qxlua::lua_pushnumber(L, v); }
inline void PushResult(qxlua::lua_State* L, uint32_t v) { qxlua::lua_pushnumber(L, v); }
inline void PushResult(qxlua::lua_State* L, const TSharedString& v) { LuaPushString(L, v); }
inline void PushResult(qxlua::lua_State* L, TMessage* v) { PushLuaMessage(L, v); }

// Reads every argument first, in order, then calls.
template <class R, class F, class... A, std::size_t... I>
int Invoke(qxlua::lua_State* L, F&& call, std::index_sequence<I...>) {
  std::tuple<std::decay_t<A>...> args{Arg<A>::Get(L, static_cast<int>(I) + 1)...};
  if constexpr (std::is_void_v<R>) {
    std::apply(call, args);
    return 0;
  } else {
    PushResult(L, std::apply(call, args));
    return 1;
  }
}

template <class R, class... A, class Call>
int CallWith(qxlua::lua_State* L, Call&& call, std::tuple<A...>*) {
  return Invoke<R, Call, A...>(L, std::forward<Call>(call), std::index_sequence_for<A...>{});
}

template <class M>
struct Signature;
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};

template <class C, class M>
struct MemberRecord {
  C* object;
  M member;
};

template <class T>
T ReadRecord(qxlua::lua_State* L) {
  T record;
  std::memcpy(static_cast<void*>(&record), qxlua::lua_touserdata(L, qxlua::lua_upvalueindex(1)), sizeof record);
  return record;
}

template <class T>
void PushRecord(qxlua::lua_State* L, const T& record) {
  void* memory = qxlua::lua_newuserdata(L, sizeof record);
  std::memcpy(memory, static_cast<const void*>(&record), sizeof record);
}

template <class C, class M>
int MemberThunk(qxlua::lua_State* L) {
  const auto record = ReadRecord<MemberRecord<C, M>>(L);
  LuaNativeCallScope scope;
  using S = Signature<M>;
  auto call = [&record](auto&&... args) -> typename S::Result {
    return (record.object->*record.member)(std::forward<decltype(args)>(args)...);
  };
  return CallWith<typename S::Result>(L, call, static_cast<typename S::Args*>(nullptr));
}

template <class C>
int StateMemberThunk(qxlua::lua_State* L) {
  const auto record = ReadRecord<MemberRecord<C, int (C::*)(qxlua::lua_State*)>>(L);
  LuaNativeCallScope scope;
  return (record.object->*record.member)(L);
}

template <class F>
int FunctionThunk(qxlua::lua_State* L) {
  const auto function = ReadRecord<F>(L);
  LuaNativeCallScope scope;
  using S = Signature<F>;
  auto call = [function](auto&&... args) -> typename S::Result {
    return function(std::forward<decltype(args)>(args)...);
  };
  return CallWith<typename S::Result>(L, call, static_cast<typename S::Args*>(nullptr));
}

inline void SetGlobalClosure(qxlua::lua_State* L, const char* name, qxlua::lua_CFunction thunk) {
  qxlua::lua_pushcclosure(L, thunk, 1);
  qxlua::lua_pushstring(L, name);
  qxlua::lua_insert(L, -2);
  qxlua::lua_settable(L, qxlua::LUA_GLOBALSINDEX);
}

}  // namespace luabinding

// A global script function calling the object's member.
template <class C, class M>
void LuaRegisterMember(qxlua::lua_State* L, const char* name, C* object, M member) {
  luabinding::PushRecord(L, luabinding::MemberRecord<C, M>{object, member});
  luabinding::SetGlobalClosure(L, name, &luabinding::MemberThunk<C, M>);
}

// A global script function handing the state to the member, which reads its
// own arguments and returns its result count.
template <class C>
void LuaRegisterStateMember(qxlua::lua_State* L, const char* name, C* object, int (C::*member)(qxlua::lua_State*)) {
  luabinding::PushRecord(L, luabinding::MemberRecord<C, int (C::*)(qxlua::lua_State*)>{object, member});
  luabinding::SetGlobalClosure(L, name, &luabinding::StateMemberThunk<C>);
}

// A global script function calling a plain function.
template <class F>
void LuaRegisterFunction(qxlua::lua_State* L, const char* name, F* function) {
  luabinding::PushRecord(L, function);
  luabinding::SetGlobalClosure(L, name, &luabinding::FunctionThunk<F*>);
}
