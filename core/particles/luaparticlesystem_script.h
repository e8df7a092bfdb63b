#pragma once
// The particle member values that scripts hold, and the script functions
// that all particle systems share.

#include <cstdint>

namespace qxlua {
struct lua_State;
}

// The global ParticleMemberMT (also kept where scripts cannot replace it).
void CreateParticleMemberMetatable(qxlua::lua_State* L);
// A member value: a boxed packed base and size with the member metatable.
void PushParticleMember(qxlua::lua_State* L, uint32_t packed);
// False for anything that is not a member value.
bool ToParticleMember(qxlua::lua_State* L, int index, uint32_t& packed);

// "RandomRange" and "RandomFloat", over the generator all systems share.
void RegisterGeneratorFunctions(qxlua::lua_State* L);
