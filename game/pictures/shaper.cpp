/*
 * Shows one silhouette picture at a fixed place with a timed fade. Advance sets a new shape and
 * starts fading it in, and Start fades the current shape out. Update moves the fade and drops the
 * shape once a fade-out ends. Draw paints the optional background and the shape at the same alpha,
 * or paints the text effect when no shape is shown.
 */
#include "game/pictures/shaper.h"

#include <cstdlib>
#include <vector>

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "game/data/xmldocs.h"
#include "game/util/stringutil.h"
#include "game/pictures/texteff.h"

namespace {
constexpr int32_t kTopLeft = 8;
}  // namespace

Shaper_t::Shaper_t() = default;
Shaper_t::~Shaper_t() = default;

std::unique_ptr<Shaper_t> CreateShaper(const char* descriptor, bool showText, const char* file) {
  if (!descriptor || !*descriptor) return nullptr;
  const datanumber::FileScope numbers(file);
  std::vector<TSharedString> parts;
  // SplitString returns the part count; any parts after the fifth are ignored.
  if (SplitString(descriptor, ',', parts) < 4) {
    LogPrintf("Invalid Shape Descr %s", descriptor);
    return nullptr;
  }
  std::unique_ptr<Shaper_t> shaper(new Shaper_t());
  shaper->x_ = DataInt(parts[0].CStr());
  shaper->y_ = DataInt(parts[1].CStr());
  shaper->fadeTime_ = static_cast<float>(DataFloat(parts[2].CStr()));
  shaper->textDelay_ = static_cast<float>(DataFloat(parts[3].CStr()));
  if (parts.size() > 4) shaper->background_ = TTexture::Get(parts[4], 0);
  shaper->showText_ = showText;
  return shaper;
}

void Shaper_t::Advance(const std::shared_ptr<TTexture>& image) {
  if (image == shape_) return;
  shape_ = image;
  elapsed_ = 0;
  alpha_ = 0;
  fading_ = true;
  fadingIn_ = true;
  text_.reset();
}

void Shaper_t::Start(const std::shared_ptr<TTexture>& image) {
  if (image && image != shape_) return;
  elapsed_ = 0;
  fading_ = true;
  fadingIn_ = false;
}

void Shaper_t::Update(float dt) {
  // The text's end is not used: it stays until the next shape.
  if (text_) text_->Update(dt);
  // The delay counts only while there is neither a shape nor a text. When CreateTextEff finds no
  // entry, it is tried again after each further delay.
  if (!text_ && !shape_) {
    textTimer_ += dt;
  } else {
    textTimer_ = 0;
  }
  if (textDelay_ < textTimer_) {
    text_ = CreateTextEff("EffShapeText");
    textTimer_ = 0;
  }
  if (!fading_) return;
  elapsed_ += dt;
  if (elapsed_ > fadeTime_) {
    elapsed_ = fadeTime_;
    fading_ = false;
    if (!fadingIn_) shape_.reset();
  }
  // A fade of no length is over at once.
  const float done = fadeTime_ > 0 ? elapsed_ / fadeTime_ : 1.0f;
  alpha_ = fadingIn_ ? done : 1 - done;
}

void Shaper_t::Draw() {
  if (shape_) {
    if (background_) background_->DrawAt(static_cast<float>(x_), static_cast<float>(y_), alpha_, 1, 0, kTopLeft);
    shape_->DrawAt(static_cast<float>(x_), static_cast<float>(y_), alpha_, 1, 0, kTopLeft);
  } else if (showText_ && text_) {
    text_->Draw();
  }
}
