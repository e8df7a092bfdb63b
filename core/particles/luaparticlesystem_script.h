#pragma once
// The script functions of particle systems and the particle member values
// that scripts hold.

#include <cstdint>

namespace qxlua {
struct lua_State;
}

class TLuaParticleSystem;

// The global ParticleMemberMT (also kept where scripts cannot replace it).
void CreateParticleMemberMetatable(qxlua::lua_State* L);
// A member value: a boxed packed base and size with the member metatable.
void PushParticleMember(qxlua::lua_State* L, uint32_t packed);
// False for anything that is not a member value.
bool ToParticleMember(qxlua::lua_State* L, int index, uint32_t& packed);

// "RandomRange" and "RandomFloat", over the generator all systems share.
void RegisterGeneratorFunctions(qxlua::lua_State* L);
// The functions bound to one system ("SetRendererOption1" to "Done"); with
// spawnOnly just "CreateParticles" and "Done".
void RegisterSystemFunctions(qxlua::lua_State* L, TLuaParticleSystem* system, bool spawnOnly);
