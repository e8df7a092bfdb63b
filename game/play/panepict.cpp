/*
 * Builds a plain scene picture from a "picture,x,y[,name]" descriptor and draws it. Create splits
 * the descriptor, loads the texture, reads the place through the file's number scope and fixes the
 * hit rectangle at the texture's size. Draw only blits the texture at that place.
 */
#include "game/play/panepict.h"

#include <cstdlib>

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "game/data/xmldocs.h"
#include "game/data/descriptorparts.h"

std::unique_ptr<PanePict_t> PanePict_t::Create(const std::string& descriptor, const char* file) {
  const datanumber::FileScope numbers(file);
  const std::vector<std::string> parts = SplitDescriptor(descriptor, ',');
  if (parts.size() < 3) {
    LogPrintf("Invalid pane %s", descriptor.c_str());
    return nullptr;
  }
  auto pict = std::make_unique<PanePict_t>();
  pict->texture_ = TTexture::Get(parts[0].c_str());
  pict->x_ = static_cast<float>(DataFloat(parts[1].c_str()));
  pict->y_ = static_cast<float>(DataFloat(parts[2].c_str()));
  if (parts.size() > 3) pict->name_ = parts[3];
  // The rectangle uses the truncated place: x 10.7 gives left 10. A missing texture leaves an
  // empty rectangle at the place.
  const int32_t x = static_cast<int32_t>(pict->x_), y = static_cast<int32_t>(pict->y_);
  const int32_t w = pict->texture_ ? pict->texture_->GetWidth() : 0;
  const int32_t h = pict->texture_ ? pict->texture_->GetHeight() : 0;
  pict->rect_ = TPixelRect{x, y, x + w, y + h};
  return pict;
}

void PanePict_t::Draw(float alpha) {
  if (texture_) texture_->DrawAt(x_, y_, alpha, 1.0f, 0.0f, 8);
}
