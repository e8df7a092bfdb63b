/*
 * Reads a rectangle, a background and up to two scrolling cloud pictures from an XML element, then
 * moves and draws them. Update adds each layer's speed to its offset and wraps the offset into one
 * picture size, horizontal or vertical as up_ says. Draw clips to the rectangle and draws each
 * layer twice, one picture size apart, so the strip stays covered as the offset runs.
 */
#include "game/ui/cloudslayer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/data/xmldocs.h"

namespace {

void DrawAtCorner(TTexture& texture, float x, float y) { texture.DrawAt(x, y, 1.0f, 1.0f, 0.0f, 8); }

}  // namespace

CloudsLayer_t::CloudsLayer_t() = default;
CloudsLayer_t::~CloudsLayer_t() = default;

bool CloudsLayer_t::Load(const TiXmlElement& element) {
  int x = 0, y = 0, w = 0, h = 0;
  const char* rect = element.Attribute("rect");
  // All four numbers must parse; right_ and bottom_ become x + w and y + h.
  if (!rect || ScanInts(rect, {&x, &y, &w, &h}) != 4) {
    LogPrintf("ERROR: Clouds without a rectangle");
    return false;
  }
  left_ = x;
  top_ = y;
  right_ = x + w;
  bottom_ = y + h;
  const char* back = element.Attribute("imgback");
  if (!back || !*back) {
    LogPrintf("ERROR: Clouds without a background picture");
    return false;
  }
  background_ = GetTextureIfNamed(back);
  layers_[0].texture = GetTextureIfNamed(element.Attribute("imgclouds"));
  ReadFloatAttr(&element, "speed", layers_[0].speed);
  layers_[1].texture = GetTextureIfNamed(element.Attribute("imgclouds2"));
  ReadFloatAttr(&element, "speed2", layers_[1].speed);
  int32_t value = 0;
  // Only 1 means true (2 gives false); a flag that is not read leaves its member at the default.
  if (ReadIntAttr(&element, "up", value, datanumber::kFlags)) up_ = value == 1;
  value = 0;
  if (ReadIntAttr(&element, "canusefilter", value, datanumber::kFlags)) canUseFilter_ = value == 1;
  value = 1;
  if (ReadIntAttr(&element, "drawBehindPicts", value, datanumber::kFlags)) drawBehind_ = value == 1;
  return true;
}

void CloudsLayer_t::Update(float) {
  for (Layer& layer : layers_) {
    if (!layer.texture) continue;
    const float size = float(up_ ? layer.texture->GetHeight() : layer.texture->GetWidth());
    layer.offset += layer.speed;
    if (!std::isfinite(layer.offset) || size <= 0) {
      layer.offset = 0;
      continue;
    }
    // Both directions wrap, so a cloud drifting backwards repeats as well.
    if (layer.offset > size) {
      layer.offset = std::fmod(layer.offset, size);
    } else if (layer.offset < 0) {
      layer.offset = std::fmod(layer.offset, size) + size;
    }
  }
}

void CloudsLayer_t::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Only left and top are clamped to 0 for the clip.
  if (renderer) renderer->PushClipRect(TPixelRect(std::max(left_, 0), std::max(top_, 0), right_, bottom_));
  if (background_) DrawAtCorner(*background_, float(left_), float(top_));
  for (Layer& layer : layers_) {
    if (!layer.texture) continue;
    if (up_) {
      const float y = float(top_) - layer.offset;
      DrawAtCorner(*layer.texture, float(left_), y);
      DrawAtCorner(*layer.texture, float(left_), y + float(layer.texture->GetHeight()));
      continue;
    }
    const float x1 = float(left_) + layer.offset;
    DrawAtCorner(*layer.texture, x1, float(top_));
    float x2 = x1 - float(layer.texture->GetWidth());
    // Example with canUseFilter_: x1 = 100.6 and width 200 give x2 = -99.4, whose fraction -0.4 is
    // above -0.5 while x1's 0.6 is at least 0.5, so x2 moves half a pixel to -98.9.
    if (canUseFilter_ && x2 < 0 && x2 - std::trunc(x2) > -0.5f && x1 - std::trunc(x1) >= 0.5f) x2 += 0.5f;
    DrawAtCorner(*layer.texture, x2, float(top_));
  }
  if (renderer) renderer->PopClipRect();
}
