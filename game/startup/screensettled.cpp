/*
 * Answers the window system's busy check for the game: a live screen-transition shadow makes the
 * screen unsettled, and otherwise the first board widget or comics window under the top modal
 * window that gives a reason does. InstallScreenSettledCheck hands GameScreenUnsettledReason to
 * SetScreenBusyCheck, and RemoveScreenSettledCheck clears that check with null.
 */
#include "game/startup/screensettled.h"

#include "core/windows/modalwindow.h"
#include "core/windows/screensettling.h"
#include "core/windows/windowmanager.h"
#include "game/menus/comicsspl.h"
#include "game/story/shadow.h"
#include "game/ui/boardwidget.h"

namespace {

// Depth-first, parent before children and children in order, so the first reason found wins and
// later siblings are not asked.
const char* UnsettledInTree(const TWindow* window) {
  // Some game windows answer IsKindOf only for their own class and TWindow.
  if (const auto* board = dynamic_cast<const TBoardWidget*>(window)) {
    if (const char* reason = board->UnsettledReason()) return reason;
  }
  if (const auto* comics = dynamic_cast<const ComicsSpl_t*>(window)) {
    if (const char* reason = comics->UnsettledReason()) return reason;
  }
  for (const TWindow* child : window->GetChildren()) {
    if (const char* reason = UnsettledInTree(child)) return reason;
  }
  return nullptr;
}

}  // namespace

const char* GameScreenUnsettledReason() {
  // A transition is reported even when there is no window manager or modal window.
  if (TShadow::LiveCount() > 0) return "a screen transition";
  TWindowManager* manager = GetWindowManager();
  const TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
  return top ? UnsettledInTree(top) : nullptr;
}

void InstallScreenSettledCheck() { SetScreenBusyCheck(&GameScreenUnsettledReason); }

void RemoveScreenSettledCheck() { SetScreenBusyCheck(nullptr); }
