/*
 * Builds the tutorial panel from its element and runs its show and hide state. Show and Hide only
 * set wantedShown_ and pause_ and start or lighten the shadow. Update then moves alpha_ toward 1
 * at fadeSpeed_, or drops it straight to 0, and lets go of the step's text and index once the
 * panel is gone. Draw and the input handlers read alpha_: the background fades in, text and
 * buttons appear only at full alpha, and input is ignored while the panel is hidden. The three
 * buttons are held as raw pointers and deleted by the destructor.
 */
#include "game/play/tutorial/tutorwindow.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "core/windows/text.h"
#include "game/data/xmldocs.h"
#include "game/ui/animbutton.h"
#include "game/ui/boardwidget.h"
#include "game/ui/cursormanager.h"
#include "game/ui/panelkeys.h"

namespace {

// The button's descriptor from the child's "description"; null without one.
AnimButton_t* MakeButton(const TiXmlElement& panel, const char* child, TWindow* owner, const TPixelPoint& offset) {
  const TiXmlElement* element = panel.FirstChildElement(child);
  const char* descriptor = element ? element->Attribute("description") : nullptr;
  if (!descriptor) return nullptr;
  AnimButton_t* button = CreateAnimButton(descriptor, owner, 5);
  if (!button) {
    LogPrintf("WARNING: gamepanel: the button %s '%s' does not parse", child, descriptor);
    return nullptr;
  }
  // Button descriptors give coordinates relative to the panel, so each button is moved by the
  // panel's start point.
  button->Offset(offset.x, offset.y);
  return button;
}

}  // namespace

TutorWindow_t::TutorWindow_t(const TiXmlElement* panel, TWindow* buttonsOwner) {
  if (!panel) {
    LogPrintf("WARNING: main.xml has no gamepanel element: the tutorial's panel has no picture, text area or buttons");
    return;
  }
  // movingTime is in milliseconds. 500 gives a fadeSpeed_ of 2 alpha per second, fully shown after
  // 0.5 s. A start x of 0 and an end x of 200 over 1000 ms give a velocity of 0.2 pixels per
  // millisecond.
  int32_t movingTime = 1000;
  ReadIntAttr(panel, "movingTime", movingTime);
  ReadIntAttr(panel, "xStart", start_.x);
  ReadIntAttr(panel, "yStart", start_.y);
  ReadIntAttr(panel, "xEnd", end_.x);
  ReadIntAttr(panel, "yEnd", end_.y);
  // A fade time of 0 or less shows the panel at once instead of dividing by it.
  if (movingTime > 0) {
    fadeSpeed_ = 1000.0f / static_cast<float>(movingTime);
    velocity_ = TVec2(static_cast<float>(end_.x - start_.x) / static_cast<float>(movingTime),
                      static_cast<float>(end_.y - start_.y) / static_cast<float>(movingTime));
  } else {
    // This speed makes the first Update clamp alpha_ straight to 1.
    fadeSpeed_ = 1e9f;
  }
  // All buttons are placed from start_, not end_.
  closeButton_ = MakeButton(*panel, "but_tutor_x", buttonsOwner, start_);
  nextButton_ = MakeButton(*panel, "but_tutor_next", buttonsOwner, start_);
  skipButton_ = MakeButton(*panel, "but_tutor_skip", buttonsOwner, start_);
  if (const TiXmlElement* bg = panel->FirstChildElement("imgBG"))
    if (const char* path = bg->Attribute("path")) background_ = TTexture::Get(path);
  if (const TiXmlElement* param = panel->FirstChildElement("textParam")) {
    int x = 0, y = 0, w = 0, h = 0;
    ScanInts(param, "rect", {&x, &y, &w, &h});
    // The rect is given as x, y, width and height and turned into corners: "10 20 300 100" becomes
    // (10, 20, 310, 120), relative to start_ when drawn.
    textRect_ = TPixelRect(x, y, x + w, y + h);
    int r = 0, g = 0, b = 0, a = 255;
    ScanInts(param, "color", {&r, &g, &b, &a});
    TRgbaColor colour;
    colour.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
    int32_t xAlign = 0, yAlign = 0, height = 0;
    ReadIntAttr(param, "xAlign", xAlign);
    ReadIntAttr(param, "yAlign", yAlign);
    ReadIntAttr(param, "fh", height);
    const char* font = param->Attribute("font");
    textWidget_ = std::make_unique<TText>();
    if (!textWidget_->Setup(TSharedString(), w, h, TextAlignFlags(xAlign, yAlign), TSharedString(font ? font : ""),
                            height, colour))
      LogPrintf("WARNING: gamepanel: the text area '%s' is empty", param->Attribute("rect") ? param->Attribute("rect") : "");
  }
  if (const TiXmlElement* shadow = panel->FirstChildElement("shadow")) {
    auto overlay = std::make_unique<ShadowOverlay_t>();
    const char* descriptor = shadow->Attribute("description");
    // The overlay is kept only when its descriptor exists and loads. Otherwise shadow_ stays null
    // and every shadow call does nothing.
    if (descriptor && overlay->Load(descriptor, XmlFileName(shadow))) shadow_ = std::move(overlay);
  }
  // The panel starts in the single-step layout, with close shown and next and skip hidden.
  ShowButtons(false);
}

TutorWindow_t::~TutorWindow_t() {
  delete closeButton_;
  delete skipButton_;
  delete nextButton_;
}

AnimButton_t* TutorWindow_t::GetButton(Button which) const {
  switch (which) {
    case Button::kNext: return nextButton_;
    case Button::kClose: return closeButton_;
    case Button::kSkip: return skipButton_;
    case Button::kNone: break;
  }
  return nullptr;
}

// Next and skip always appear together, and close appears only when they don't.
void TutorWindow_t::ShowButtons(bool hasNext) {
  if (nextButton_) nextButton_->SetVisible(hasNext);
  if (skipButton_) skipButton_->SetVisible(hasNext);
  if (closeButton_) closeButton_->SetVisible(!hasNext);
}

void TutorWindow_t::StartShadow() {
  if (!shadow_) return;
  // Already dark and still: nothing to start (restarting would flicker).
  if (shadow_->IsShown() && !shadow_->IsRunning()) return;
  shadow_->StartHiding();
  if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(true);
}

void TutorWindow_t::LightShadow() {
  if (shadow_ && shadow_->IsShown()) shadow_->StartLighting();
}

bool TutorWindow_t::Show(const std::string& text, int32_t stepIndex, bool hasNext) {
  // A step handed over but not yet faded in holds the panel too.
  const bool hidden = alpha_ == 0 && !wantedShown_;
  // Empty text lightens the shadow and releases the panel, but still reports whether it was hidden
  // before the call.
  if (text.empty()) {
    LightShadow();
    wantedShown_ = false;
    pause_ = false;
    return hidden;
  }
  // A pause keeps the current text and buttons but records the step index, and IsHidden turns
  // false.
  if (text == "_Pause_") {
    pause_ = true;
    stepIndex_ = stepIndex;
    return hidden;
  }
  if (!hidden) {
    Hide(false);
    return false;
  }
  text_ = text;
  stepIndex_ = stepIndex;
  if (textWidget_) textWidget_->SetText(TSharedString(text.c_str()));
  StartShadow();
  ShowButtons(hasNext);
  wantedShown_ = true;
  return true;
}

void TutorWindow_t::Hide(bool keepShadow) {
  if (!keepShadow) LightShadow();
  wantedShown_ = false;
  pause_ = false;
}

void TutorWindow_t::Update(float dt) {
  if (!wantedShown_) {
    alpha_ = 0;
  } else if (alpha_ < 1.0f) {
    // For example, with a fadeSpeed_ of 2 and frames of 0.1 s, alpha_ rises 0.2 per frame and is
    // clamped at 1 after five frames.
    alpha_ += dt * fadeSpeed_;
    if (alpha_ > 1.0f) alpha_ = 1.0f;
  }
  // At 0 and wanted hidden: the panel lets its step go (a paused one too,
  // once something has hidden it).
  if (alpha_ == 0 && !wantedShown_ && !pause_ && stepIndex_ >= 0) {
    text_.clear();
    if (textWidget_) textWidget_->SetText(TSharedString());
    stepIndex_ = -1;
  }
  // The shadow keeps updating while the panel is hidden, so it can finish lightening.
  if (shadow_) shadow_->Update(dt);
  for (AnimButton_t* button : {closeButton_, nextButton_, skipButton_})
    if (button) button->Update();
}

void TutorWindow_t::Draw() {
  // The shadow is drawn whatever the panel's alpha.
  if (shadow_) shadow_->Draw();
  if (alpha_ <= 0) return;
  // DrawAt takes a centre point, so adding half the size puts the background's top-left corner at
  // start_.
  if (background_)
    background_->DrawAt(static_cast<float>(start_.x) + background_->GetWidth() * 0.5f,
                        static_cast<float>(start_.y) + background_->GetHeight() * 0.5f, alpha_, 1.0f, 0, 0);
  // Text and buttons wait until the fade-in is complete.
  if (alpha_ < 1.0f) return;
  if (textWidget_ && textWidget_->GetTextBlock() && !text_.empty()) {
    const int32_t x = start_.x + textRect_.left, y = start_.y + textRect_.top;
    DrawTextInRect(textWidget_->GetTextBlock(), TPixelRect(x, y, x + textRect_.Width(), y + textRect_.Height()), 1.0f,
                   0, 1.0f, false, nullptr);
  }
  for (AnimButton_t* button : {closeButton_, nextButton_, skipButton_})
    if (button) button->Render();
}

bool TutorWindow_t::OnMouseDown(const TPixelPoint& point) {
  if (IsHidden()) return false;
  // The buttons are offered the press in order next, close, skip, and the first to take it ends
  // the search.
  for (AnimButton_t* button : {nextButton_, closeButton_, skipButton_})
    if (button && button->OnMouseDown(point.x, point.y)) return true;
  return false;
}

bool TutorWindow_t::OnMouseMove(const TPixelPoint& point) {
  if (IsHidden()) return false;
  bool taken = false;
  for (AnimButton_t* button : {closeButton_, nextButton_, skipButton_})
    if (!taken && button && button->OnMouseMove(point.x, point.y)) taken = true;
  if (!taken && background_) {
    // The background's bottom 30 pixels do not count, and the edges are excluded.
    const int32_t w = background_->GetWidth(), h = background_->GetHeight() - 30;
    taken = point.x > start_.x && point.x < start_.x + w && point.y > start_.y && point.y < start_.y + h;
  }
  if (taken)
    if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(true);
  return taken;
}

TutorWindow_t::Button TutorWindow_t::OnMouseUp(const TPixelPoint& point) {
  if (IsHidden()) return Button::kNone;
  // Release is checked in the same order as press, so the first button that completes a click
  // decides the result.
  if (nextButton_ && nextButton_->OnMouseUp(point.x, point.y)) return Button::kNext;
  if (closeButton_ && closeButton_->OnMouseUp(point.x, point.y)) return Button::kClose;
  if (skipButton_ && skipButton_->OnMouseUp(point.x, point.y)) return Button::kSkip;
  return Button::kNone;
}

TutorWindow_t::Button TutorWindow_t::KeyButton(uint8_t key) const {
  if (IsHidden()) return Button::kNone;
  const PanelWays ways{[this](const AnimButton_t& b) { return &b == nextButton_ || &b == closeButton_; },
                       [this](const AnimButton_t& b) { return &b == skipButton_; }};
  // The chosen button is mapped back to the enum by comparing pointers. A null choice returns
  // kNone.
  const AnimButton_t* chosen = PanelKeyButton({nextButton_, closeButton_, skipButton_}, key, ways);
  for (const Button which : {Button::kNext, Button::kClose, Button::kSkip})
    if (chosen && chosen == GetButton(which)) return which;
  return Button::kNone;
}

void TutorWindow_t::SetButtonsTarget(TWindow* window) {
  // This changes only the buttons' owner, not the panel's own input handling.
  for (AnimButton_t* button : {closeButton_, nextButton_, skipButton_})
    if (button) button->SetOwner(window);
}
