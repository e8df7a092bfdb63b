/*
 * Implements a window that shows a text block filling its rectangle. Init reads the font, label,
 * flags, padding and rotation from the style and runs TWindow::Init for the size. Setup then
 * creates the block and passes the label through the virtual SetText. Text and colour changes ask
 * the window manager to redraw. Links light up under the pointer, and a press and release on the
 * same link presses the button of that name in the enclosing modal window.
 */
#include "core/windows/text.h"

#include <cstring>

#include "core/files/log.h"
#include "core/windows/button.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowservices.h"
#include "core/windows/windowstyle.h"

constinit const TClassDescriptor kTextClass{"TText", &kWindowClass, &MakeInstance<TWindow, TText>};

namespace {

// Invalidates through the window manager; does nothing when there is none.
void Redraw() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

}  // namespace

TText::TText(bool overlay) {
  if (overlay) SetLowFlags(kWindowOverlay, true);
}

TText::~TText() = default;

TWindow* TText::Create() { return new TText; }
TClassId TText::ClassId() { return &kTextClass; }

TText* TText::Cast(TWindow* window) {
  return window && window->IsKindOf(ClassId()) ? static_cast<TText*>(window) : nullptr;
}

// Examples: "#Hi" gives "Hi", and "12.5" or "3.1.4", made only of digits and points, stay as they
// are. Any other label goes through the platform's string table, or stays unchanged without a
// platform.
TSharedString TText::TranslateLabel(const TSharedString& label) {
  if (label.IsEmpty()) return label;
  if (label.CharAt(0) == '#') return label.Substring(1);
  if (std::strspn(label.CStr(), "0123456789.") == static_cast<size_t>(label.Length())) return label;
  TWindowManager* manager = GetWindowManager();
  TWindowPlatform* platform = manager ? manager->GetPlatform() : nullptr;
  return platform ? platform->GetString(label) : label;
}

void TText::Init(const TWindowStyle& style) {
  TSharedString face("__DEFAULT");
  int32_t size = 16;
  TRgbaColor colour(0, 1, 0, 1);
  // The font table holds face, size and colour at indices 1 to 3. Without it, the face is
  // __DEFAULT, the size 16 and the colour (0, 1, 0, 1). The size is bounded to the style limit,
  // and 0 becomes 12.
  if (std::unique_ptr<TStyleTable> font = style.GetStyleTable("font")) {
    face = font->GetString(1, face);
    size = BoundedStyleNumber(font->GetNumber(2, 16), 16, -kStyleFontSizeLimit, kStyleFontSizeLimit,
                              style.GetString("name", TSharedString()), "font size");
    const TVec4 c = font->GetFloat4(3, TVec4(0, 1, 0, 1));
    colour = TRgbaColor(c.x, c.y, c.z, c.w);
  }
  if (size == 0) size = 12;
  const TSharedString name = style.GetString("name", TSharedString());
  TSharedString label = style.GetString("label", TSharedString());
  if (!label.IsEmpty()) {
    const TWindowManager* manager = GetWindowManager();
    // Labels are translated only while the manager's switch is on; TTextEdit turns it off around
    // its own Init.
    if (manager && manager->GetTranslateLabels()) label = TranslateLabel(label);
  }
  const int32_t flags = GetStyleInt(style, "flags", GetStyleInt(style, "defflags", 0));
  const int32_t padding =
      GetBoundedStyleInt(style, "padding", 0, -kStyleDistanceLimit, kStyleDistanceLimit, style.GetString("name", TSharedString()));
  const float rotation = static_cast<float>(style.GetNumber("rotation", 0));
  int32_t originX = GetStyleInt(style, "rotationOriginX", 0);
  int32_t originY = GetStyleInt(style, "rotationOriginY", 0);
  const int32_t rotationAlign = GetStyleInt(style, "rotationAlign", 0);

  // Style values are read first, and TWindow::Init then sets the size. A zero width or height logs
  // and leaves no block, and the block methods then skip their work.
  TWindow::Init(style);
  if (GetWidth() == 0 || GetHeight() == 0) {
    LogPrintf("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name.CStr(),
              label.CStr());
    return;
  }
  mLineGap = padding;
  Setup(label, GetWidth(), GetHeight(), flags, face, size, colour);
  // rotationAlign bits 1 and 2 steer the x origin and bits 4 and 8 the y origin, each resolved
  // against the width or height. Any nonzero value counts as given.
  if (rotation != 0) {
    const bool alignGiven = rotationAlign != 0;
    int32_t pointSize = 0;
    ResolveLayoutValue(originX, pointSize, GetWidth(), true, (rotationAlign & 1) != 0, (rotationAlign & 2) != 0,
                       alignGiven);
    pointSize = 0;
    ResolveLayoutValue(originY, pointSize, GetHeight(), true, (rotationAlign & 4) != 0, (rotationAlign & 8) != 0,
                       alignGiven);
    SetRotation(rotation, originX, originY);
  }
}

// The block starts empty and the label goes through SetText, so a subclass override sees it. A
// zero size returns false and keeps any earlier block.
bool TText::Setup(const TSharedString& label, int32_t width, int32_t height, int32_t flags,
                  const TSharedString& face, int32_t size, const TRgbaColor& colour) {
  if (width == 0 || height == 0) return false;
  mBlock = CreateTextBlock(TSharedString(), width, height, flags, face, size, colour);
  SetSize(width, height);
  SetText(label);
  return true;
}

void TText::SetText(const TSharedString& text) {
  if (!mBlock || text == mBlock->GetText()) return;
  // Every real change is drawn, also the first text of an empty window.
  Redraw();
  mBlock->SetText(text);
}

TSharedString TText::GetText() const { return mBlock ? mBlock->GetText() : TSharedString(); }

void TText::SetColor(const TRgbaColor& colour) {
  if (!mBlock || colour == mBlock->GetColor()) return;
  mBlock->SetColor(colour);
  Redraw();
}

void TText::SetRotation(float degrees, int32_t originX, int32_t originY) {
  if (mBlock) mBlock->SetRotation(degrees, originX, originY);
}

TPixelRect TText::GetLineSpan() const { return mBlock ? mBlock->GetBounds(1.0f) : TPixelRect(); }

int32_t TText::GetLineCount() const { return mBlock ? mBlock->GetLineCount() : 0; }

// DrawTextInRect runs even without a renderer; End2d runs only when this call entered 2D mode.
void TText::Draw() {
  if (!mBlock) return;
  TWindowManager* manager = GetWindowManager();
  TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
  const bool entered = renderer && renderer->Begin2d();
  DrawTextInRect(mBlock.get(), GetLocalRect(), mScale, mLineGap, mAlpha, false, nullptr);
  if (entered) renderer->End2d();
}

void TText::SetScrollPosition(float fraction) {
  if (!mBlock) return;
  const int32_t limit = mBlock->GetScrollLimit(mScale, mLineGap);
  // Example: limit 10, bias 0.5 and fraction 0.5 give 5.25. Nothing is set when the result equals
  // the line count.
  const float scroll = (mScrollBias + static_cast<float>(limit)) * fraction;
  if (scroll == static_cast<float>(mBlock->GetLineCount())) return;
  mBlock->SetScroll(scroll);
  Redraw();
}

bool TText::OnMouseDown(const TPixelPoint& point) {
  if (!mBlock) return false;
  // Remembers the link under the pointer; the press is consumed only when it lands on a link.
  mPressedLink = mBlock->GetLinkAt(point, mLineGap);
  return !mPressedLink.IsEmpty();
}

bool TText::OnMouseMove(const TPixelPoint& point) {
  // Redraws and captures only when SetActiveLink returns true; OnCaptureLost clears the highlight
  // by passing a null point.
  if (!mBlock || !mBlock->SetActiveLink(&point, mLineGap)) return false;
  Redraw();
  if (TWindowManager* manager = GetWindowManager()) manager->CaptureMouse(this);
  return true;
}

bool TText::OnCaptureLost() {
  if (mBlock) mBlock->SetActiveLink(nullptr, mLineGap);
  Redraw();
  if (TWindowManager* manager = GetWindowManager()) manager->ReleaseMouse(this);
  return true;
}

bool TText::OnMouseUp(const TPixelPoint& point) {
  if (mPressedLink.IsEmpty()) return false;
  // The pressed link is cleared first, so each press counts once. Only a release on the same link
  // acts: the name is looked up under the modal parent and pressed if it is a TButton, otherwise
  // an error is logged. Any release after a link press is consumed.
  const TSharedString pressed = mPressedLink;
  mPressedLink = TSharedString();
  if (mBlock && mBlock->GetLinkAt(point, mLineGap) == pressed) {
    TModalWindow* modal = GetModalParent();
    TWindow* target = modal ? modal->FindChild(pressed, -1) : nullptr;
    if (TButton* button = TButton::Cast(target)) {
      button->Press();
    } else if (target) {
      LogPrintf("ERROR: Command window %s not a derived class of TButton", pressed.CStr());
    } else {
      LogPrintf("ERROR: Command window %s not found", pressed.CStr());
    }
  }
  return true;
}
