/*
 * Loads a darkening overlay from the window style's "shadow" key once the window is set up. It
 * draws the overlay only while it is visible and the modal window under its dialog has not
 * darkened itself. Drawing opens a 2D pass only when the renderer is not already in one.
 */
#include "game/ui/dialogshade.h"

#include "core/graphics/renderer.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowstyle.h"
#include "game/ui/boardwidget.h"

constinit const TClassDescriptor kDialogShadeClass{"TDialogShade", &kWindowClass,
                                                   &MakeInstance<TWindow, TDialogShade>};

TWindow* TDialogShade::Create() { return new TDialogShade; }
TClassId TDialogShade::ClassId() { return &kDialogShadeClass; }

void TDialogShade::PostInit(const TWindowStyle& style) {
  TWindow::PostInit(style);
  const TSharedString shadow = style.GetString("shadow", TSharedString());
  // The overlay is set to full alpha with no fade, so the shade shows from the dialog's first
  // frame; a failed load leaves it unshown.
  if (!shadow.IsEmpty() && overlay_.Load(shadow.CStr(), "the dialog shade's script")) overlay_.HideAtOnce();
}

bool TDialogShade::IsShading() const {
  if (!overlay_.IsShown() || overlay_.GetAlpha() < 0.01f) return false;
  // A dialog's modal window lies on the one it was opened over.
  TModalWindow* dialog = GetModalParent();
  TWindow* below = dialog ? dialog->GetParent() : nullptr;
  // When the dialog's modal window sits on a plain window, the check goes to the modal window
  // holding that window.
  TWindow* under = below && !below->IsKindOf(TModalWindow::ClassId()) ? below->GetModalParent() : below;
  return !TBoardWidget::IsModalDarkened(under);
}

void TDialogShade::Draw() {
  if (!IsShading()) return;
  TRenderer* renderer = PeekRenderer();
  // End2d runs only after this call began the pass; when Begin2d fails the overlay is still drawn.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  overlay_.Draw();
  if (began) renderer->End2d();
}
