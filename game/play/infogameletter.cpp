/*
 * Loads a letter from its XML element (a texture, an OK button, a flight from a start point to a
 * destination, an optional text block and the caption for the location change) and then moves,
 * draws and feeds input to it by its state. The state is set from outside with SetState. Update
 * only reports when the flight has ended, while the position moves at one constant velocity,
 * worked out once in Load. Input and the button's drawing count only while the letter is open, and
 * the text is drawn relative to the current position, so it flies with the picture.
 */
#include "game/play/infogameletter.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "core/windows/window.h"
#include "core/windows/text.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/ui/animbutton.h"
#include "game/ui/panelkeys.h"

namespace {

// One step of a coordinate toward its destination; true when it moved.
bool StepToward(float& position, float destination, float velocity, float dt) {
  // Moving means the position is still short of the destination in the direction of the velocity;
  // a zero velocity never moves. The last step may go past the destination, and the next call then
  // returns false. Example: position 95, destination 100, velocity 50, dt 0.2 gives 105.
  const bool before = (velocity < 0 && position > destination) || (velocity > 0 && position < destination);
  if (!before) return false;
  position += dt * velocity;
  return true;
}

// A missing attribute and any value other than 1 or 2 both give 0.
int32_t AlignCode(const TiXmlElement& element, const char* key) {
  int32_t value = 0;
  ReadIntAttr(&element, key, value);
  return value == 1 || value == 2 ? value : 0;
}

}  // namespace

// The letter owns the text and the OK button as raw pointers and deletes them here.
InfogameLetter_t::~InfogameLetter_t() {
  delete text_;
  delete okButton_;
  texture_.reset();
}

bool InfogameLetter_t::Load(const TiXmlElement& element) {
  const char* textureName = element.Attribute("texture");
  const TiXmlElement* button = element.FirstChildElement("butLetter_ok");
  const char* descriptor = button ? button->Attribute("descript") : nullptr;
  if (!textureName || !descriptor) {
    LogPrintf("WARNING: InfogameLetter needs a texture and a butLetter_ok descript: no letter");
    return false;
  }
  texture_ = TTexture::Get(textureName);
  // The button is made with no owner; SetButtonTarget gives it the window that gets its message.
  okButton_ = CreateAnimButton(descriptor, nullptr, 5);
  if (!okButton_) {
    LogPrintf("WARNING: InfogameLetter: the OK button '%s' does not parse: no letter", descriptor);
    return false;
  }
  TVec2 start;
  ReadFloatAttr(&element, "startX", start.x);
  ReadFloatAttr(&element, "startY", start.y);
  ReadFloatAttr(&element, "timeMoveToPoint", flightTime_);
  // Keeps the velocity division below from dividing by zero; a zero or negative time makes the
  // flight almost instant. Example: start x 0, destination x 100, time 2 gives 50 per second.
  if (flightTime_ <= 0) flightTime_ = 0.001f;
  ReadFloatAttr(&element, "dstX", destination_.x);
  ReadFloatAttr(&element, "dstY", destination_.y);
  position_ = start;
  velocity_ = TVec2((destination_.x - start.x) / flightTime_, (destination_.y - start.y) / flightTime_);
  if (const char* label = element.Attribute("textForChangeLoc")) caption_.text = GetGameText(label);
  // Three seconds unless "textForChangeLocTime" is given.
  caption_.time = 3.0f;
  ReadFloatAttr(&element, "textForChangeLocTime", caption_.time);
  if (const char* name = element.Attribute("textureForChangeLoc")) caption_.textureName = name;

  const TiXmlElement* letterText = element.FirstChildElement("LetterText");
  const char* label = letterText ? letterText->Attribute("text") : nullptr;
  if (label) {
    int x = 0, y = 0, w = 0, h = 0;
    // The rect is read as x, y, width and height and kept as corners relative to the letter's
    // top-left.
    ScanInts(letterText, "rect", {&x, &y, &w, &h});
    textRect_ = TPixelRect(x, y, x + w, y + h);
    int r = 0, g = 0, b = 0, a = 255;
    ScanInts(letterText, "color", {&r, &g, &b, &a});
    TRgbaColor colour;
    colour.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
    int32_t height = 0;
    ReadIntAttr(letterText, "fh", height);
    const int32_t yAlign = AlignCode(*letterText, "yAlign");
    // Horizontal code 0 to 2 plus 4 or 8 for the vertical code. Example: xAlign 1 and yAlign 2
    // give 1 + 8 = 9.
    const int32_t flags = AlignCode(*letterText, "xAlign") + (yAlign == 1 ? 4 : 0) + (yAlign == 2 ? 8 : 0);
    const char* font = letterText->Attribute("font");
    text_ = new TText();
    text_->Setup(GetGameText(label), w, h, flags, TSharedString(font ? font : ""), height, colour);
  }
  return true;
}

void InfogameLetter_t::SetButtonTarget(TWindow* window) {
  if (okButton_) okButton_->SetOwner(window);
}

bool InfogameLetter_t::Update(float dt) {
  // The button animates only while open; every state but flying reports the letter as settled.
  if (state_ == kOpen && okButton_) okButton_->Update();
  if (state_ != kFlying) return true;
  const bool movedX = StepToward(position_.x, destination_.x, velocity_.x, dt);
  const bool movedY = StepToward(position_.y, destination_.y, velocity_.y, dt);
  // Arrived only when neither axis moved this frame; an axis with zero velocity counts as arrived
  // from the start.
  return !movedX && !movedY;
}

bool InfogameLetter_t::OnMouseDown(const TPixelPoint& point) {
  return state_ == kOpen && okButton_ && okButton_->OnMouseDown(point.x, point.y);
}

bool InfogameLetter_t::OnMouseMove(const TPixelPoint& point) {
  return state_ == kOpen && okButton_ && okButton_->OnMouseMove(point.x, point.y);
}

bool InfogameLetter_t::OnMouseUp(const TPixelPoint& point) {
  return state_ == kOpen && okButton_ && okButton_->OnMouseUp(point.x, point.y);
}

bool InfogameLetter_t::OnKeyDown(uint8_t key) {
  if (state_ != kOpen) return false;
  // The OK button is the only button offered and this rule accepts it for any key PanelKeyButton
  // maps.
  const PanelWays ways{[](const AnimButton_t&) { return true; }, nullptr};
  return PressPanelButton(PanelKeyButton({okButton_}, key, ways));
}

void InfogameLetter_t::Draw() {
  if (state_ == kHidden) return;
  if (texture_) texture_->DrawAt(position_.x, position_.y, 1.0f, 1.0f, 0.0f, 0);
  if (text_ && text_->GetTextBlock()) {
    const int32_t x = static_cast<int32_t>(position_.x) + textRect_.left;
    const int32_t y = static_cast<int32_t>(position_.y) + textRect_.top;
    DrawTextInRect(text_->GetTextBlock(), TPixelRect(x, y, x + textRect_.Width(), y + textRect_.Height()), 1.0f, 0,
                   1.0f, false, nullptr);
  }
  // The button is hidden while flying and once closed.
  if (state_ == kOpen && okButton_) okButton_->Render();
}
