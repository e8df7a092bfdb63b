/*
 * Wraps a script message as a native message copied from it, and keeps the script value alive in
 * the registry.
 */
#include "core/script/luamessagewrapper.h"

#include "core/script/luaconvert.h"

using namespace qxlua;

constinit const TClassDescriptor kLuaMessageWrapperClass{"TLuaMessageWrapper", &kMessageClass, nullptr};

TClassId TLuaMessageWrapper::ClassId() { return &kLuaMessageWrapperClass; }

TMessage TLuaMessageWrapper::Copy(lua_State* state) {
  TMessage* inner = GetLuaMessage(state, -1);
  if (!inner) return TMessage(kGeneric, TSharedString());
  return TMessage(inner->GetType(), inner->GetName(), inner->GetTarget());
}

// The base is copied first, while the message is still on top; mHolder then pops it.
TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state)
    : TMessage(Copy(state)), mHolder(std::make_unique<TLuaMessage>(state)) {}
