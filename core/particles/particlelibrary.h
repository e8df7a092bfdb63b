#pragma once
// The particle script library, run once in every new particle script state
// under the chunk name "particles.lua": blend constants, value tables and
// particle members with their arithmetic, statement compilation, spawning,
// generators and timeouts.

extern const char kParticleLibrary[];
constexpr const char* kParticleLibraryName = "particles.lua";
