/*
 * Reads Caption and Model elements from the pictures file's root: captions become rotated text
 * sprites, and models become meshes drawn flat with a swaying turn. Update moves one clock, which
 * DrawModel turns into each model's sway angle, and Draw draws every caption and then every model.
 */
#include "game/menus/menudecorations.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "backend/angles.h"
#include "backend/gfxdevice.h"
#include "core/base/colour.h"
#include "core/files/log.h"
#include "core/graphics/model.h"
#include "core/graphics/renderer.h"
#include "core/text/textsprite.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "game/data/descriptors.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"

namespace {

constexpr int32_t kCentred = 1 | 4;
// A caption's box fits on the screen.
constexpr int32_t kMaxCaptionSide = 2048;
constexpr int32_t kCullNone = 1;
// The light comes from the upper left, a little in front.
const TVec3 kLight{-0.5f, -0.6f, 0.62f};

// An input of 180 gives pi.
float Radians(float degrees) { return degrees * kPi / 180.0f; }

}  // namespace

MenuDecorations_t::MenuDecorations_t() = default;
MenuDecorations_t::~MenuDecorations_t() = default;

// A Caption needs a label, a pos and a size from 1 to 2048 on each side, or it is logged and
// skipped. The font size is read within 4 to 200 with 20 as the default, and the colour defaults
// to opaque black.
void MenuDecorations_t::Load(const TiXmlElement& root, const char* file) {
  for (const TiXmlElement* e = root.FirstChildElement("Caption"); e; e = e->NextSiblingElement("Caption")) {
    const TSharedString label = ReadTextAttr(e, "label");
    int32_t x = 0, y = 0, w = 0, h = 0, fontSize = 20;
    if (label.IsEmpty() || ScanInts(e, "pos", {&x, &y}) != 2 || ScanInts(e, "size", {&w, &h}) != 2 || w <= 0 ||
        h <= 0 || w > kMaxCaptionSide || h > kMaxCaptionSide) {
      LogPrintf("ERROR: main menu: %s: a Caption needs a label, pos=\"x,y\" and size=\"w,h\" (1 to %d); left out",
                file, kMaxCaptionSide);
      continue;
    }
    ReadIntAttr(e, "fontsize", fontSize, {4, 200});
    TRgbaColor colour(0, 0, 0, 1);
    if (const char* text = e->Attribute("color")) ParseColorText(text, colour);
    float angle = 0;
    ReadFloatAttr(e, "angle", angle, {-360, 360});
    auto sprite = TTextSprite::Create(w, h, kCentred, ReadTextAttr(e, "font"), fontSize, colour, 0);
    sprite->SetText(GetGameText(label));
    sprite->params.transform.Rotate(Radians(angle));
    // Row 2 is written after Rotate, which places the sprite at x,y.
    sprite->params.transform.row[2] = TVec3{float(x), float(y), 1};
    captions_.push_back(sprite);
    LogPrintf("main menu: caption %s shown as a text sprite at %d,%d", label.CStr(), x, y);
  }
  for (const TiXmlElement* e = root.FirstChildElement("Model"); e; e = e->NextSiblingElement("Model")) {
    const TSharedString name = ReadTextAttr(e, "file");
    int32_t x = 0, y = 0;
    Model model;
    model.model = name.IsEmpty() ? nullptr : TModel::Get(name);
    const TMeshData* mesh = model.model ? model.model->GetMesh() : nullptr;
    // A model without a mesh or a pos is logged and skipped; the texture is optional.
    if (!mesh || ScanInts(e, "pos", {&x, &y}) != 2) {
      LogPrintf("ERROR: main menu: %s: model '%s' cannot be shown (a mesh file and pos=\"x,y\" are needed)", file,
                name.CStr());
      continue;
    }
    const TSharedString texture = ReadTextAttr(e, "texture");
    if (!texture.IsEmpty()) model.texture = TTexture::Get(texture, 0);
    model.centre = TVec2(float(x), float(y));
    // Radius is read within 1 to 1000, sway within 0 to 180 degrees, and period within 0 to 600
    // seconds.
    ReadFloatAttr(e, "radius", model.radius, {1, 1000});
    float sway = 0;
    ReadFloatAttr(e, "sway", sway, {0, 180});
    model.swayRadians = Radians(sway);
    ReadFloatAttr(e, "period", model.periodSeconds, {0, 600});
    LogPrintf("main menu: model %s shown at %d,%d: %d vertices, %d triangles", name.CStr(), x, y, mesh->vertexCount,
              mesh->indexCount / 3);
    models_.push_back(std::move(model));
  }
}

// Negative steps count as 0, and the clock wraps at 3600 s: 3599.5 plus 1 gives 0.5.
void MenuDecorations_t::Update(float seconds) {
  // Wrapped so that a menu left open for days keeps its precision.
  time_ = std::fmod(time_ + std::max(seconds, 0.0f), 3600.0f);
}

void MenuDecorations_t::Draw() {
  const TDrawParams none;
  for (const auto& caption : captions_) caption->Draw(none);
  for (const Model& model : models_) DrawModel(model);
}

// The mesh's x and y (y down) scaled by the radius about the centre, turned
// by the sway; each vertex lit by its normal, the texture laid on by uv.
void MenuDecorations_t::DrawModel(const Model& model) const {
  TRenderer* renderer = PeekRenderer();
  const TMeshData* mesh = model.model->GetMesh();
  // With no renderer, no mesh or no indices, nothing is drawn.
  if (!renderer || !mesh || mesh->indexCount <= 0) return;
  // The sway swings as a sine over the period. With a sway of 10° and a period of 4 s, the angle
  // at 1 s is the full 0.1745 rad; a period of 0 keeps the model still.
  const float angle =
      model.periodSeconds > 0 ? model.swayRadians * std::sin(2 * kPi * time_ / model.periodSeconds) : 0.0f;
  const float c = std::cos(angle), s = std::sin(angle);
  std::vector<TLVertex> vertices(size_t(mesh->vertexCount));
  for (size_t i = 0; i < vertices.size(); ++i) {
    const std::array<float, 8>& v = mesh->vertices[i];
    // Each vertex holds position x, y, z, normal x, y, z and then u, v. The normal turns with the
    // mesh, and the light is 0.25 plus 0.9 times its dot product with kLight, clamped to 0..1; a
    // normal facing out, 0,0,1, gets 0.25 + 0.9 × 0.62 = 0.808.
    const float nx = v[3] * c - v[4] * s, ny = v[3] * s + v[4] * c;
    const float lit = std::clamp(0.25f + 0.9f * (nx * kLight.x + ny * kLight.y + v[5] * kLight.z), 0.0f, 1.0f);
    TLVertex& out = vertices[i];
    out.x = model.centre.x + model.radius * (v[0] * c - v[1] * s);
    out.y = model.centre.y + model.radius * (v[0] * s + v[1] * c);
    out.z = 0;
    out.reserved = 0;
    out.diffuse = TPackedColor::FromRgbaColor(TRgbaColor(lit, lit, lit, 1)).value;
    out.specular = 0;
    out.u = v[6];
    out.v = v[7];
  }
  // The first indexCount indices are copied into 16-bit form for the draw call.
  std::vector<uint16_t> indices(mesh->indices.begin(), mesh->indices.begin() + mesh->indexCount);
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(vertices.data()), uint32_t(vertices.size()));
  renderer->SetRenderTexture(model.texture);
  renderer->SetBlendMode(0);
  renderer->SetCullMode(kCullNone);
  renderer->DrawIndexedVertices(GfxPrim::TriangleList, set, indices.data(), uint32_t(indices.size()));
}
