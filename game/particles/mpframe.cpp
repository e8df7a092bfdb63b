/*
 * Draws particle frames from their list's shared atlas through the process-wide quad buffer. Draw
 * only appends one textured quad per particle. EndDraw sends all the gathered quads in one indexed
 * call with the atlas texture and empties the buffer, so the first frame must bracket each
 * particle type with BeginDraw and EndDraw. The blend mode is set once per batch.
 */
#include "game/particles/mpframe.h"

#include "backend/gfxdevice.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/particles/fernworkbuffer.h"
#include "game/particles/mpatlas.h"
#include "game/particles/mpmanager.h"

namespace {

constexpr int32_t kBlendNormal = 0, kBlendAdditive = 2;

// Armed by the start and the end of a batch: the first SetIntense after it
// chooses the blend mode of the whole batch.
bool gBlendSwitchArmed = false;

MP_Atlas_WRAP* AtlasOf(const MP_FrameList* list) {
  if (!list || !list->GetManager()) return nullptr;
  return dynamic_cast<MP_Atlas_WRAP*>(list->GetManager()->GetAtlas(list->atlasIndex));
}

}  // namespace

void MP_Frame::SetTexture(const MAGIC_TEXTURE* record) {
  hasRecord_ = record != nullptr;
  // A null record leaves an empty place with hasRecord_ false, so Draw skips this frame.
  record_ = record ? TexturePlace(*record) : MAGIC_TEXTURE{};
}

MP_Frame* MP_FrameList::AddFrame() {
  frames_.push_back(std::make_unique<MP_Frame_WRAP>(this));
  return frames_.back().get();
}

void MP_Frame_WRAP::SetTexture(const MAGIC_TEXTURE* record) {
  MP_Frame::SetTexture(record);
  if (!record || !list_ || !list_->GetManager()) return;
  // The list's atlas is made or fetched at the record's atlas size; a picture is copied only when
  // the record carries bytes or a non-empty file name.
  MP_Atlas* atlas = list_->GetManager()->EnsureAtlas(list_->atlasIndex, record->atlas_width, record->atlas_height);
  if (atlas && ((record->data && record->length) || (record->file && *record->file)))
    atlas->LoadTexture(record, list_->GetManager()->GetTextureFolder());
}

void MP_Frame_WRAP::BeginDraw() { gBlendSwitchArmed = true; }

void MP_Frame_WRAP::EndDraw() {
  FernworkBuffer& buffer = GetFernworkBuffer();
  const int32_t quads = buffer.GetQuadCount();
  MP_Atlas_WRAP* atlas = AtlasOf(list_);
  TRenderer* renderer = GetRenderer();
  // With no quads, atlas or renderer nothing is drawn, but the buffer is still cleared and the
  // switch re-armed for the next batch.
  if (quads > 0 && atlas && renderer) {
    TVertexSet set;
    set.InitFormat1(reinterpret_cast<float*>(buffer.GetVertices()), static_cast<uint32_t>(quads * 4));
    renderer->SetRenderTexture(atlas->GetTexture());
    // Six indices per quad match the buffer's two triangles per four vertices.
    renderer->DrawIndexedVertices(GfxPrim::TriangleList, set, buffer.GetIndices(), static_cast<uint32_t>(quads * 6));
  }
  buffer.Clear();
  gBlendSwitchArmed = true;
}

void MP_Frame_WRAP::SetIntense(bool intensive) {
  // Only the first call after arming reaches the renderer; additive blending is used when
  // intensive.
  if (!gBlendSwitchArmed) return;
  gBlendSwitchArmed = false;
  if (TRenderer* renderer = GetRenderer()) renderer->SetBlendMode(intensive ? kBlendAdditive : kBlendNormal);
}

void MP_Frame_WRAP::Draw(const MAGIC_PARTICLE* particle) {
  if (!particle || !hasRecord_) return;
  MP_Atlas_WRAP* atlas = AtlasOf(list_);
  if (!atlas || !atlas->GetTexture()) return;
  // Coordinates address the picture inside a surface that may be larger.
  const TTexture& texture = *atlas->GetTexture();
  const TTextureData* data = texture.GetData();
  float sx = 1, sy = 1;
  // Picture-to-surface ratio: a 500-wide texture on a 512-wide surface gives sx of about 0.977, so
  // a right edge of 1 maps to 0.977.
  if (data && data->surfaceWidth > 0 && data->surfaceHeight > 0) {
    sx = static_cast<float>(texture.GetWidth()) / static_cast<float>(data->surfaceWidth);
    sy = static_cast<float>(texture.GetHeight()) / static_cast<float>(data->surfaceHeight);
  }
  const MAGIC_PARTICLE_VERTEXES* r = GetMagicApi().Magic_GetParticleRectangle(particle, &record_);
  TLVertex* quad = GetFernworkBuffer().NextQuad();
  if (!r || !quad) return;
  const float corners[4][2] = {{r->x1, r->y1}, {r->x2, r->y2}, {r->x3, r->y3}, {r->x4, r->y4}};
  const float uv[4][2] = {{record_.left * sx, record_.top * sy},
                          {record_.right * sx, record_.top * sy},
                          {record_.right * sx, record_.bottom * sy},
                          {record_.left * sx, record_.bottom * sy}};
  for (int i = 0; i < 4; ++i) {
    quad[i] = TLVertex{};
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    quad[i].diffuse = particle->color;
    quad[i].u = uv[i][0];
    quad[i].v = uv[i][1];
  }
}
