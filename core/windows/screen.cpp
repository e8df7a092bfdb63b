/*
 * Registers TScreen as a kind of modal window; Draw fills its viewport with the clear colour.
 */
#include "core/windows/screen.h"

#include "core/windows/windowmanager.h"

namespace {
constinit const TClassDescriptor kScreenClass{"TScreen", &kModalWindowClass, nullptr};
}

TScreen::TScreen() {
  SetLowFlags(kWindowOverlay, true);
  SetFlags(GetFlags() | kWindowCovering);
  SetName("_screen_");
}

TClassId TScreen::ClassId() { return &kScreenClass; }

void TScreen::Draw() {
  TWindowManager* manager = GetWindowManager();
  // Never-clear wins over always-clear; otherwise clearing happens only while this screen is the
  // top modal window, over a rect starting at the viewport's own 0, 0.
  if (mNeverClear || !manager || !manager->GetRenderer()) return;
  if (!mAlwaysClear && manager->GetTopModal() != this) return;
  TWindowRenderer* renderer = manager->GetRenderer();
  const TPixelRect viewport = renderer->GetViewport();
  renderer->FillRectangle(TPixelRect(0, 0, viewport.Width(), viewport.Height()), mClearColour);
}
