/*
 * Runs a button's pointer states and its drawing: the owner feeds the mouse handlers, which keep
 * hovered_, isPressed_ and highlighted_, and Render picks a picture from those flags. A click
 * needs a press and a release both inside rect_ while hovered, and it reaches the owner as a
 * kButtonPress message with the button's name. Visible changes ask the window manager for a full
 * redraw. CreateButton builds a button from a ';'-separated descriptor.
 */
#include "game/ui/button.h"

#include "core/graphics/texture.h"
#include "core/runtime/message.h"
#include "core/sound/sound.h"
#include "core/windows/window.h"
#include "core/windows/windowmanager.h"
#include "game/data/descriptors.h"
#include "game/util/stringutil.h"

namespace {

constexpr const char* kClickSound = "audio/sfx/button_click.ogg";

}  // namespace

Button_t::Button_t(const TSharedString& name, TWindow* owner)
    : name_(name), owner_(owner), clickSound_(TSound::Get(kClickSound, true, 1000)) {}

Button_t::~Button_t() = default;

// Static and whole-screen: it invalidates the window manager, not just this button, and does
// nothing when there is no manager.
void Button_t::Redraw() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void Button_t::SetPicture(Picture which, std::shared_ptr<TTexture> picture) { pictures_[which] = std::move(picture); }

void Button_t::DrawTexture(const std::shared_ptr<TTexture>& picture) {
  // Draws at rect_'s top-left corner, not drawRect_; a null picture draws nothing.
  if (picture) picture->DrawAt(float(rect_.left), float(rect_.top), 1.0f, 1.0f, 0.0f, 8);
}

void Button_t::SetRect(const TPixelRect& rect) { rect_ = rect; }

void Button_t::Place(const TPixelRect& rect) {
  SetRect(rect);
  drawRect_ = rect;
}

// Example: a press inside, then a drag outside, leaves isPressed_ true but hovered_ false, so this
// is false and Render shows the hover picture.
bool Button_t::IsPressed() const { return isPressed_ && hovered_ && !disabled_; }

void Button_t::SetDisabled(bool disabled) {
  if (disabled_ == disabled) return;
  disabled_ = disabled;
  Redraw();
}

void Button_t::SetChecked(bool checked) {
  if (isChecked_ == checked) return;
  isChecked_ = checked;
  Redraw();
}

void Button_t::SetHighlight(bool on) {
  highlighted_ = on && canHighlight_;
  Redraw();
}

bool Button_t::HitTest(int32_t x, int32_t y) const { return rect_.Contains(TPixelPoint{x, y}); }

void Button_t::Offset(int32_t dx, int32_t dy) {
  for (TPixelRect* r : {&rect_, &drawRect_}) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
  }
}

void Button_t::OnHoverEnter() {
  // Redraws only when hovering can change the picture: a pending press or a hover picture.
  if (isPressed_ || pictures_[kHover]) Redraw();
}

void Button_t::OnHoverLeave() {
  if (isPressed_ || pictures_[kHover]) Redraw();
}

void Button_t::LetGoOfPointer() {
  if (!hovered_ && !isPressed_) return;
  const bool wasHovered = hovered_;
  hovered_ = false;
  isPressed_ = false;
  if (wasHovered) OnHoverLeave();
  Redraw();
}

bool Button_t::OnMouseMove(int32_t x, int32_t y) {
  if (!visible_) return false;
  if (disabled_) {
    // Kept quietly, so that a button enabled again shows whether it is
    // under the pointer, not where the pointer was when it was disabled.
    hovered_ = HitTest(x, y);
    return false;
  }
  if (HitTest(x, y)) {
    if (!hovered_) OnHoverEnter();
    hovered_ = true;
    return true;
  }
  if (hovered_) OnHoverLeave();
  hovered_ = false;
  return false;
}

bool Button_t::OnMouseDown(int32_t x, int32_t y) {
  if (!visible_ || disabled_) return false;
  // A press elsewhere cancels any earlier press that was not released here.
  if (!HitTest(x, y)) {
    isPressed_ = false;
    return false;
  }
  isPressed_ = true;
  hovered_ = true;
  if (canHighlight_) highlighted_ = true;
  Redraw();
  return true;
}

bool Button_t::OnMouseUp(int32_t x, int32_t y) {
  if (!visible_ || disabled_ || !isPressed_) return false;
  isPressed_ = false;
  // A release inside after a press here is a click; without an owner it still returns true but
  // sends nothing and plays no sound.
  if (hovered_ && HitTest(x, y)) {
    if (owner_) {
      // The owner may delete this button while it handles the message.
      const std::shared_ptr<TSound> sound = clickSound_;
      const TActingScope acting(owner_, name_);
      owner_->SendMessage(new TMessage(kButtonPress, name_, owner_));
      if (sound) sound->Play(false);
    }
    return true;
  }
  // Released outside: no message, only a redraw to drop the pressed picture.
  Redraw();
  return false;
}

void Button_t::Render() {
  if (!visible_) return;
  const auto& normal = pictures_[kNormal];
  const auto& pressed = pictures_[kPressed];
  const auto& hover = pictures_[kHover];
  const auto& disabledPicture = pictures_[kDisabled];
  // Highlight and check win over everything and show only the pressed picture, with no fallback. A
  // disabled button without a disabled picture falls through and draws like an enabled one.
  if (highlighted_ || isChecked_) {
    DrawTexture(pressed);
  } else if (IsPressed()) {
    DrawTexture(pressed ? pressed : hover ? hover : normal);
  } else if (disabled_ && disabledPicture) {
    DrawTexture(disabledPicture);
  } else if (hovered_ || isPressed_) {
    DrawTexture(hover ? hover : normal);
  } else {
    DrawTexture(normal);
  }
}

Button_t* CreateButton(const std::string& descriptor, TWindow* owner) {
  // Missing pieces come back empty, so a short descriptor gives null pictures. Any seventh piece,
  // whatever its text, starts the button disabled; the button is allocated with new and nothing
  // here keeps it.
  const std::vector<std::string> pieces = SplitToStrings(descriptor, ';');
  auto* button = new Button_t(TSharedString(DescriptorPiece(pieces, 0).c_str()), owner);
  TPixelRect rect;
  ParseRectText(DescriptorPiece(pieces, 1).c_str(), rect, 4);
  button->Place(rect);
  button->SetPicture(Button_t::kNormal, GetTextureIfNamed(DescriptorPiece(pieces, 2).c_str()));
  button->SetPicture(Button_t::kPressed, GetTextureIfNamed(DescriptorPiece(pieces, 3).c_str()));
  button->SetPicture(Button_t::kHover, GetTextureIfNamed(DescriptorPiece(pieces, 4).c_str()));
  button->SetPicture(Button_t::kDisabled, GetTextureIfNamed(DescriptorPiece(pieces, 5).c_str()));
  if (pieces.size() >= 7) button->SetDisabled(true);
  return button;
}
