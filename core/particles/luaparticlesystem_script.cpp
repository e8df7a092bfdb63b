// The script functions of particle systems.
#include "core/particles/luaparticlesystem_script.h"

#include <cstdint>
#include <cstdio>

#include "core/base/mersennetwister.h"
#include "core/particles/luaparticlesystem.h"
#include "core/particles/particlenodes.h"
#include "core/script/luabinder.h"
#include "core/script/script.h"
#include "lua/lua.h"

using namespace qxlua;

namespace {

// The registry key of the member metatable.
char gMemberMetatableKey;

// Gives `low` whenever no shared generator exists yet, so scripts get a value even before any
// system has made one.
int32_t RandomRange(int32_t low, int32_t high) {
  TMersenneTwister* generator = TLuaParticleSystem::GetGenerator();
  return generator ? generator->NextInRange(low, high) : low;
}

// Pushes exactly one number, and 0 when there is no shared generator.
int RandomFloat(lua_State* L) {
  TMersenneTwister* generator = TLuaParticleSystem::GetGenerator();
  lua_pushnumber(L, generator ? float(double(generator->Next()) * 2.3283063671497593e-10) : 0.0f);
  return 1;
}

}  // namespace

// The duplicate made by lua_pushvalue goes into the registry under the address of
// gMemberMetatableKey, and the original is popped into the global, so the stack ends as it began.
void CreateParticleMemberMetatable(lua_State* L) {
  lua_newtable(L);
  lua_pushlightuserdata(L, &gMemberMetatableKey);
  lua_pushvalue(L, -2);
  lua_settable(L, LUA_REGISTRYINDEX);
  lua_setglobal(L, "ParticleMemberMT");
}

// Leaves the new member value on top of the stack; the metatable comes from the registry rather
// than the global, so a script that reassigns ParticleMemberMT does not change what members get.
void PushParticleMember(lua_State* L, uint32_t packed) {
  lua_pushboxedpointer(L, reinterpret_cast<void*>(uintptr_t(packed)));
  lua_pushlightuserdata(L, &gMemberMetatableKey);
  lua_gettable(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
}

bool ToParticleMember(lua_State* L, int index, uint32_t& packed) {
  // lua_getmetatable pushes nothing when it fails, so both early rejections leave the stack
  // untouched.
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  lua_pushlightuserdata(L, &gMemberMetatableKey);
  lua_gettable(L, LUA_REGISTRYINDEX);
  // Raw equality compares the value's metatable (-2) with the registry one (-1) without consulting
  // any __eq handler; popping both restores the stack.
  const bool member = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!member) return false;
  // A boxed pointer reads back as the pointer it holds.
  packed = uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
  return true;
}

void RegisterGeneratorFunctions(lua_State* L) {
  LuaRegisterFunction(L, "RandomRange", &RandomRange);
  lua_register(L, "RandomFloat", RandomFloat);
}

// Reads arguments 2 to N+1 into the first N values and leaves the rest 0; when argument 1 is
// neither a string nor a number, lua_tostring gives null and the empty name is passed instead.
template <int N>
int TLuaParticleSystem::ScriptSetRendererOption(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  float values[4] = {};
  for (int i = 0; i < N; ++i) values[i] = float(lua_tonumber(L, 2 + i));
  SetRendererOption(name ? name : "", values);
  return 0;
}

// On failure the script gets no result after the alert, for example "Allocate(300): a particle
// holds at most 255 floats"; on success it gets a member value packing the base and the size.
int TLuaParticleSystem::ScriptAllocate(lua_State* L) {
  // A non-numeric argument reads as 0 through lua_tonumber.
  const int32_t size = lua_number2int(lua_tonumber(L, 1));
  int32_t base = 0;
  if (!Allocate(size, base)) {
    char text[96];
    std::snprintf(text, sizeof text, "Allocate(%d): a particle holds at most %d floats", int(size),
                  kMaxFloatsPerParticle);
    Alert(text);
    return 0;
  }
  PushParticleMember(L, PackParticleMember(base, size));
  return 1;
}

int TLuaParticleSystem::ScriptCompileParam(lua_State* L) {
  const int width = CompileParam(L, 1);
  // A negative width means nothing was compiled, and the script then receives no result.
  if (width < 0) return 0;
  lua_pushnumber(L, width);
  return 1;
}

// Anything that is not a member value yields no results; otherwise the packed word is split back
// into its base and size, returned as two numbers.
int TLuaParticleSystem::ScriptGetParticleMemberParts(lua_State* L) {
  uint32_t packed = 0;
  if (!ToParticleMember(L, 1, packed)) return 0;
  const FGetParticleParam member(packed);
  lua_pushnumber(L, member.Base());
  lua_pushnumber(L, member.Size());
  return 2;
}

// Dereferences script_, so a script must exist; every global is bound to this instance, and the
// four SetRendererOption variants differ only in how many numbers they read.
void TLuaParticleSystem::RegisterFunctions() {
  lua_State* L = script_->GetState();
  LuaRegisterMember(L, "CreateParticles", this, &TLuaParticleSystem::CreateParticles);
  LuaRegisterMember(L, "Done", this, &TLuaParticleSystem::MarkDone);
  LuaRegisterStateMember(L, "SetRendererOption1", this, &TLuaParticleSystem::ScriptSetRendererOption<1>);
  LuaRegisterStateMember(L, "SetRendererOption2", this, &TLuaParticleSystem::ScriptSetRendererOption<2>);
  LuaRegisterStateMember(L, "SetRendererOption3", this, &TLuaParticleSystem::ScriptSetRendererOption<3>);
  LuaRegisterStateMember(L, "SetRendererOption4", this, &TLuaParticleSystem::ScriptSetRendererOption<4>);
  LuaRegisterMember(L, "SetNumParticles", this, &TLuaParticleSystem::SetNumParticles);
  LuaRegisterMember(L, "_SetTexture", this, &TLuaParticleSystem::SetTexture);
  LuaRegisterStateMember(L, "Allocate", this, &TLuaParticleSystem::ScriptAllocate);
  LuaRegisterStateMember(L, "CompileParam", this, &TLuaParticleSystem::ScriptCompileParam);
  LuaRegisterStateMember(L, "GetParticleMemberParts", this, &TLuaParticleSystem::ScriptGetParticleMemberParts);
  LuaRegisterMember(L, "GetParticleCount", this, &TLuaParticleSystem::GetParticleCount);
  LuaRegisterMember(L, "AccumulateInitStream", this, &TLuaParticleSystem::AccumulateInitStream);
  LuaRegisterMember(L, "AccumulateAnimStream", this, &TLuaParticleSystem::AccumulateAnimStream);
}
