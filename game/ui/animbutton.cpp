/*
 * Builds a picture button from a semicolon-separated descriptor and picks its look each frame.
 * CreateAnimButton parses the descriptor, sets the caption and pictures, and centres the hover and
 * pressed rects on the normal picture. Update moves fade_ toward 1 while hovered and toward 0
 * otherwise, and the hover handlers set where it starts. Render then picks one picture, or a
 * cross-fade of two, from the flags and fade_, and draws the caption over it.
 */
#include "game/ui/animbutton.h"

#include <cstdio>
#include <cstring>

#include "core/graphics/texture.h"
#include "game/data/descriptors.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/util/stringutil.h"

namespace {

TPixelPoint Corner(const TPixelRect& r) { return TPixelPoint{r.left, r.top}; }

// A state picture larger than the normal one stays centred on it.
TPixelRect CentredRect(const TPixelRect& rect, const TTexture* picture, const TTexture* normal) {
  if (!picture) return rect;
  const int32_t normalWidth = normal ? normal->GetWidth() : rect.Width();
  const int32_t normalHeight = normal ? normal->GetHeight() : rect.Height();
  TPixelRect r;
  // A 48x24 picture over a 40x20 normal one at (100, 50) gets (96, 48)-(144, 72); without a normal
  // picture the rect's own size stands in.
  r.left = rect.left - (picture->GetWidth() - normalWidth) / 2;
  r.top = rect.top - (picture->GetHeight() - normalHeight) / 2;
  r.right = r.left + picture->GetWidth();
  r.bottom = r.top + picture->GetHeight();
  return r;
}

}  // namespace

AnimButton_t::AnimButton_t(const TSharedString& name, TWindow* owner)
    : Button_t(name, owner), caption_(CreateButtonCaption()) {}

AnimButton_t::~AnimButton_t() = default;

void AnimButton_t::SetCaptionColour(const TRgbaColor& colour) {
  captionColour_ = colour;
  if (caption_) caption_->SetColor(colour);
}

void AnimButton_t::DrawTextureAt(const std::shared_ptr<TTexture>& picture, const TPixelPoint& point, float alpha) {
  if (picture) picture->DrawAt(float(point.x), float(point.y), alpha, 1.0f, 0.0f, 8);
}

void AnimButton_t::Render() {
  if (!visible_) return;
  const auto& normal = pictures_[kNormal];
  const auto& pressed = pictures_[kPressed];
  const auto& hover = pictures_[kHover];
  // Branches are checked in order, so a highlighted or checked button shows its pressed picture
  // even while disabled or pressed.
  if (highlighted_ || isChecked_) {
    DrawTextureAt(pressed, Corner(pressedRect_), 1.0f);
  } else if (IsPressed()) {
    if (pressed) {
      DrawTextureAt(pressed, Corner(pressedRect_), 1.0f);
    } else if (hover) {
      DrawTextureAt(hover, Corner(hoverRect_), 1.0f);
    } else {
      DrawTextureAt(normal, Corner(rect_), 1.0f);
    }
  } else if (disabled_) {
    DrawTextureAt(pictures_[kDisabled], Corner(rect_), 1.0f);
  } else if (fade_ > 0 && fade_ < 1) {
    DrawTextureAt(normal, Corner(rect_), 1.0f - fade_);
    DrawTextureAt(hover, Corner(hoverRect_), fade_);
  } else if (fade_ >= 1) {
    DrawTextureAt(hover, Corner(hoverRect_), fade_);
  } else if ((hovered_ || isPressed_) && hover) {
    DrawTextureAt(hover, Corner(hoverRect_), 1.0f);
  } else {
    // Also a hovered button without a hover picture keeps its normal one.
    DrawTextureAt(normal, Corner(rect_), 1.0f);
  }
  DrawCaption();
}

void AnimButton_t::DrawCaption() {
  // The caption keeps to the normal rect plus its offsets, so it does not move when a larger state
  // picture shows.
  if (caption_) caption_->Draw(rect_.left + captionOffsetX_, rect_.top + captionOffsetY_, rect_.Width());
}

void AnimButton_t::Update() {
  // Equal normal and hover pictures, both missing included, leave nothing to fade.
  if (pictures_[kNormal] == pictures_[kHover]) return;
  if (isPressed_ && !hovered_) return;
  if (!hovered_) {
    if (fade_ > 0) {
      if (fadeOutStep_ > 0) fade_ -= fadeOutStep_;
      // A step that is not positive ends the fade at once; with 0.15 a full fade reaches 0 on the
      // seventh update, clamped from -0.05.
      if (fade_ < 0 || !(fadeOutStep_ > 0)) fade_ = 0;
    }
    return;
  }
  if (fadeInStep_ > 0 && fade_ < 1) {
    fade_ += fadeInStep_;
    if (fade_ > 1) fade_ = 1;
  }
}

void AnimButton_t::OnHoverEnter() {
  Button_t::OnHoverEnter();
  if (disabled_) return;
  // Without a fade-in step a leftover fade is dropped, so Render shows the full hover picture.
  if (fadeInStep_ == 0 && fade_ > 0) fade_ = 0;
  SetCaptionColour(hoverTextColor_);
}

void AnimButton_t::OnHoverLeave() {
  Button_t::OnHoverLeave();
  if (disabled_) return;
  if (fadeOutStep_ == 0 && fade_ > 0) fade_ = 0;
  // Without a fade-in step fade_ stayed 0 while hovered; setting it to 1 fades out from the full
  // hover picture instead of jumping to normal.
  if (fadeOutStep_ > 0 && fade_ == 0) fade_ = 1;
  SetCaptionColour(textColor_);
}

void AnimButton_t::LetGoOfPointer() {
  Button_t::LetGoOfPointer();
  fade_ = 0;
}

void AnimButton_t::SetDisabled(bool disabled) {
  SetCaptionColour(disabled ? disabledTextColor_ : hovered_ ? hoverTextColor_ : textColor_);
  // Enabled again away from the pointer, it shows its normal picture at once.
  if (!disabled && !hovered_) fade_ = 0;
  Button_t::SetDisabled(disabled);
}

void AnimButton_t::Offset(int32_t dx, int32_t dy) {
  Button_t::Offset(dx, dy);
  for (TPixelRect* r : {&hoverRect_, &pressedRect_}) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
  }
}

AnimButton_t* CreateAnimButton(const std::string& descriptor, TWindow* owner, int32_t alignFlags) {
  // Pieces: 0 name, 1 rect, 2 font, 3 and 4 the text and hover text colours, 5 size, 6 to 8
  // pictures, 9 the disabled picture; any piece 10 starts it disabled.
  const std::vector<std::string> pieces = SplitToStrings(descriptor, ';');
  const std::string& name = DescriptorPiece(pieces, 0);
  auto* button = new AnimButton_t(TSharedString(name.c_str()), owner);
  TPixelRect rect;
  ParseRectText(DescriptorPiece(pieces, 1).c_str(), rect, 4);
  button->Place(rect);
  ParseColorText(DescriptorPiece(pieces, 3).c_str(), button->textColor_, 4);
  ParseColorText(DescriptorPiece(pieces, 4).c_str(), button->hoverTextColor_, 4);
  int size = 0;
  ScanInts(DescriptorPiece(pieces, 5).c_str(), {&size});

  TSharedString text = name.empty() ? TSharedString() : GetGameText(TSharedString(name.c_str()));
  if (std::strstr(text.CStr(), "#####")) text = TSharedString();

  // With pictures the caller's alignFlags are replaced; a 32-pixel normal picture in a 200-pixel
  // rect is under half its width, so the caption moves right by 35 with align 4.
  if (pieces.size() >= 7) {
    button->SetPicture(Button_t::kNormal, GetTextureIfNamed(DescriptorPiece(pieces, 6).c_str()));
    button->SetPicture(Button_t::kPressed, GetTextureIfNamed(DescriptorPiece(pieces, 7).c_str()));
    button->SetPicture(Button_t::kHover, GetTextureIfNamed(DescriptorPiece(pieces, 8).c_str()));
    alignFlags = 5;
    const auto& normal = button->GetPicture(Button_t::kNormal);
    if (normal && normal->GetWidth() < rect.Width() / 2) {
      button->captionOffsetX_ = normal->GetWidth() + 3;
      alignFlags = 4;
    }
  }

  button->captionText_ = text;
  button->captionAlign_ = alignFlags;
  button->captionFont_ = TSharedString(DescriptorPiece(pieces, 2).c_str());
  button->captionSize_ = size;
  button->captionColour_ = button->textColor_;
  button->caption_->Setup(text, rect.Width(), rect.Height(), alignFlags, button->captionFont_, size,
                          button->textColor_);

  const TTexture* normal = button->GetPicture(Button_t::kNormal).get();
  // Worked out only after all three pictures are set, since both rects are centred on the normal
  // one.
  button->hoverRect_ = CentredRect(rect, button->GetPicture(Button_t::kHover).get(), normal);
  button->pressedRect_ = CentredRect(rect, button->GetPicture(Button_t::kPressed).get(), normal);

  if (pieces.size() >= 10)
    button->SetPicture(Button_t::kDisabled, GetTextureIfNamed(DescriptorPiece(pieces, 9).c_str()));
  if (pieces.size() >= 11) button->SetDisabled(true);
  return button;
}
