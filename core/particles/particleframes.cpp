#include "core/particles/particleframes.h"

// Animated textures are not part of the graphics library yet: every texture
// draws whole.
TParticleFrames GetParticleFrames(const TTexture*) { return {}; }

int32_t TParticleFrames::Count() const { return 0; }
TPixelRect TParticleFrames::Rect(int32_t) const { return {}; }
TPixelPoint TParticleFrames::Registration(int32_t) const { return {}; }
