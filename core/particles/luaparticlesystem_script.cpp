#include "core/particles/luaparticlesystem_script.h"

#include <cstdint>

#include "core/base/mersennetwister.h"
#include "core/particles/luaparticlesystem.h"
#include "core/particles/particlenodes.h"
#include "lua/lua.h"

using namespace qxlua;

namespace {

// The registry key of the member metatable.
char gMemberMetatableKey;

TLuaParticleSystem* System(lua_State* L) {
  return static_cast<TLuaParticleSystem*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int32_t IntArg(lua_State* L, int index) { return lua_number2int(lua_tonumber(L, index)); }

int RandomRange(lua_State* L) {
  TMersenneTwister* generator = TLuaParticleSystem::GetGenerator();
  const int32_t low = IntArg(L, 1), high = IntArg(L, 2);
  lua_pushnumber(L, generator ? generator->NextInRange(low, high) : low);
  return 1;
}

int RandomFloat(lua_State* L) {
  TMersenneTwister* generator = TLuaParticleSystem::GetGenerator();
  const float v = generator ? float(double(generator->Next()) * 2.3283063671497593e-10) : 0.0f;
  lua_pushnumber(L, v);
  return 1;
}

int SetRendererOption(lua_State* L) {
  const int count = IntArg(L, lua_upvalueindex(2));
  const char* name = lua_tostring(L, 1);
  float values[4] = {};
  for (int i = 0; i < count && i < 4; ++i) values[i] = float(lua_tonumber(L, 2 + i));
  System(L)->SetRendererOption(name ? name : "", values);
  return 0;
}

int SetNumParticles(lua_State* L) {
  System(L)->SetNumParticles(IntArg(L, 1));
  return 0;
}

int SetTexture(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  System(L)->SetTexture(name ? name : "");
  return 0;
}

int CreateParticles(lua_State* L) {
  System(L)->CreateParticles(float(lua_tonumber(L, 1)));
  return 0;
}

int Allocate(lua_State* L) {
  const int32_t size = IntArg(L, 1);
  int32_t base = 0;
  if (!System(L)->Allocate(size, base)) {
    lua_getglobal(L, "_ALERT");
    lua_pushfstring(L, "Allocate(%d): a particle holds at most %d floats", int(size),
                    TLuaParticleSystem::kMaxFloatsPerParticle);
    lua_call(L, 1, 0);
    return 0;
  }
  PushParticleMember(L, PackParticleMember(base, size));
  return 1;
}

int CompileParam(lua_State* L) {
  const int width = System(L)->CompileParam(L, 1);
  if (width < 0) return 0;
  lua_pushnumber(L, width);
  return 1;
}

int GetParticleMemberParts(lua_State* L) {
  uint32_t packed = 0;
  if (!ToParticleMember(L, 1, packed)) return 0;
  const FGetParticleParam member(packed);
  lua_pushnumber(L, member.Base());
  lua_pushnumber(L, member.Size());
  return 2;
}

int GetParticleCount(lua_State* L) {
  lua_pushnumber(L, System(L)->GetCollection().GetCount());
  return 1;
}

int AccumulateInitStream(lua_State* L) {
  System(L)->AccumulateInitStream();
  return 0;
}

int AccumulateAnimStream(lua_State* L) {
  System(L)->AccumulateAnimStream();
  return 0;
}

int Done(lua_State* L) {
  System(L)->MarkDone();
  return 0;
}

void Bind(lua_State* L, const char* name, lua_CFunction f, TLuaParticleSystem* system) {
  lua_pushstring(L, name);
  lua_pushlightuserdata(L, system);
  lua_pushcclosure(L, f, 1);
  lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

void CreateParticleMemberMetatable(lua_State* L) {
  lua_newtable(L);
  lua_pushlightuserdata(L, &gMemberMetatableKey);
  lua_pushvalue(L, -2);
  lua_settable(L, LUA_REGISTRYINDEX);
  lua_setglobal(L, "ParticleMemberMT");
}

void PushParticleMember(lua_State* L, uint32_t packed) {
  lua_pushboxedpointer(L, reinterpret_cast<void*>(uintptr_t(packed)));
  lua_pushlightuserdata(L, &gMemberMetatableKey);
  lua_gettable(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
}

bool ToParticleMember(lua_State* L, int index, uint32_t& packed) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  lua_pushlightuserdata(L, &gMemberMetatableKey);
  lua_gettable(L, LUA_REGISTRYINDEX);
  const bool member = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!member) return false;
  // A boxed pointer reads back as the pointer it holds.
  packed = uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
  return true;
}

void RegisterGeneratorFunctions(lua_State* L) {
  lua_register(L, "RandomRange", RandomRange);
  lua_register(L, "RandomFloat", RandomFloat);
}

void RegisterSystemFunctions(lua_State* L, TLuaParticleSystem* system, bool spawnOnly) {
  Bind(L, "CreateParticles", CreateParticles, system);
  Bind(L, "Done", Done, system);
  if (spawnOnly) return;
  for (int n = 1; n <= 4; ++n) {
    char name[32] = "SetRendererOption0";
    name[17] = char('0' + n);
    lua_pushstring(L, name);
    lua_pushlightuserdata(L, system);
    lua_pushnumber(L, n);
    lua_pushcclosure(L, SetRendererOption, 2);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  Bind(L, "SetNumParticles", SetNumParticles, system);
  Bind(L, "_SetTexture", SetTexture, system);
  Bind(L, "Allocate", Allocate, system);
  Bind(L, "CompileParam", CompileParam, system);
  Bind(L, "GetParticleMemberParts", GetParticleMemberParts, system);
  Bind(L, "GetParticleCount", GetParticleCount, system);
  Bind(L, "AccumulateInitStream", AccumulateInitStream, system);
  Bind(L, "AccumulateAnimStream", AccumulateAnimStream, system);
}
