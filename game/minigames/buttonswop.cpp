/*
 * Plays a button wipe. Start hides the first button, and during a wipe the second too, so Draw
 * paints both pictures itself while the wipe runs. Update ends the wipe once elapsed_ reaches
 * duration_: it shows the second button and drops both pointers, so IsRunning turns false.
 */
#include "game/minigames/buttonswop.h"

#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/ui/button.h"

// A duration of zero or less means no wipe: the second button shows at once and nothing runs. A
// null button also leaves IsRunning false.
void ButtonSwop_t::Start(Button_t* first, Button_t* second, float duration) {
  first_ = nullptr;
  second_ = nullptr;
  if (first) first->SetVisible(false);
  if (duration > 0) {
    first_ = first;
    second_ = second;
    duration_ = duration;
    elapsed_ = 0;
    if (second) second->SetVisible(false);
  } else if (second) {
    second->SetVisible(true);
  }
}

void ButtonSwop_t::Update(float dt) {
  if (!IsRunning()) return;
  elapsed_ += dt;
  if (elapsed_ >= duration_) {
    first_->SetVisible(false);
    second_->SetVisible(true);
    first_ = nullptr;
    second_ = nullptr;
  }
}

int32_t ButtonSwop_t::RevealWidth() const {
  if (!IsRunning() || duration_ <= 0) return 0;
  const TPixelRect& rect = second_->GetRect();
  float fraction = elapsed_ / duration_;
  if (fraction > 1) fraction = 1;
  // Width 200, with elapsed 0.3 of a 1.2 duration, gives fraction 0.25 and 50 pixels.
  return int32_t(float(rect.Width()) * fraction);
}

void ButtonSwop_t::Draw() {
  if (!IsRunning()) return;
  first_->DrawTexture(first_->GetPicture(Button_t::kDisabled));
  const TPixelRect& rect = second_->GetRect();
  TRenderer* renderer = PeekRenderer();
  // Without a renderer there is no clip, and the whole picture is drawn.
  if (renderer) renderer->PushClipRect(TPixelRect(rect.left, rect.top, rect.left + RevealWidth(), rect.bottom));
  second_->DrawTexture(second_->GetPicture(Button_t::kNormal));
  if (renderer) renderer->PopClipRect();
  // A caption is not part of the pictures: drawn whole over both, as a
  // disabled button shows it, so the button never shows blank while it fills.
  second_->DrawCaption();
}

void ButtonSwop_t::Forget() {
  first_ = nullptr;
  second_ = nullptr;
}
