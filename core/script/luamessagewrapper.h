#pragma once
// A message posted by a script: it travels through the window manager as a
// native message and carries the script's own message value along, so a
// script that receives it gets that value back.

#include <memory>

#include "core/runtime/message.h"
#include "core/script/luaobjectwrapper.h"

extern const TClassDescriptor kLuaMessageWrapperClass;

class TLuaMessageWrapper : public TMessage {
 public:
  // Takes (and pops) the script message on the stack top and copies its
  // type, name and target.
  explicit TLuaMessageWrapper(qxlua::lua_State* state);

  static TClassId ClassId();
  const char* GetClassName() const override { return "TLuaMessageWrapper"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  const TLuaMessage& GetHolder() const { return *mHolder; }

 private:
  static TMessage Copy(qxlua::lua_State* state);
  std::unique_ptr<TLuaMessage> mHolder;
};
