#pragma once
// Two one-line texture helpers and the textured quad behind atlas frames.

#include <cstdint>
#include <memory>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/base/xform.h"

class TTexture;
struct TLVertex;

// TTexture::Get with no flags.
std::shared_ptr<TTexture> GetTextureByName(const TSharedString& name);

// The four vertices of a quad drawn as one triangle strip (corners in strip
// order), white with the given alpha, moved by the world transform. Texture
// coordinates are in the picture's 0..1 and are scaled to the texture's
// surface. `flag` is reserved (callers pass 0).
void BuildTexturedQuad(TLVertex out[4], const TTexture& texture, const TVec3 positions[4], const TVec2 texCoords[4],
                       const TXform3x3& world, float alpha);
// Draws that quad with the texture; only while the renderer draws in 2-D.
void DrawTexturedQuad(const std::shared_ptr<TTexture>& texture, const TVec3 positions[4], const TVec2 texCoords[4],
                      const TXform3x3& world, float alpha, int32_t flag);
