#include "core/windows/wayout.h"

#include <gtest/gtest.h>

#include "core/windows/button.h"
#include "core/windows/modalwindow.h"
#include "tests/core/windows/windowtesting.h"

namespace {

// A dialog on the 800 x 600 screen: a panel window holding a button, both
// in their parent's coordinates. It shows a way out only where a click can
// come to the button: on the screen and inside the panel (a click reaches a
// child only through its parent's rectangle), with some size, shown.
TEST_F(WindowTest, ADialogShowsAWayOutOnlyWhereAClickComesToAButton) {
  const struct {
    const char* what;
    TPixelRect panel;
    TPixelRect button;
    bool shown;
    bool wayOut;
  } cases[] = {
      {"a button on the panel", {100, 100, 600, 400}, {10, 10, 170, 54}, true, true},
      {"a button half past the screen's edge", {100, 100, 800, 400}, {620, 10, 780, 54}, true, true},
      {"a button past the screen's edge", {100, 100, 2000, 400}, {900, 10, 1060, 54}, true, false},
      {"a button outside its panel", {100, 100, 300, 200}, {250, 10, 410, 54}, true, false},
      {"a button of no size", {100, 100, 600, 400}, {10, 10, 10, 10}, true, false},
      {"a hidden button", {100, 100, 600, 400}, {10, 10, 170, 54}, false, false},
      {"a panel of no size", {100, 100, 100, 100}, {10, 10, 170, 54}, true, false},
      {"a panel far off the screen", {200000, 200000, 200500, 200300}, {10, 10, 170, 54}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TModalWindow* dialog = PushModal("dialog");
    AddProbe(dialog, "picture", {0, 0, 800, 600});
    ProbeWindow* panel = AddProbe(dialog, "panel", c.panel);
    auto* button = new TButton;
    panel->AddChild(button, true);
    button->SetPosition(c.button.left, c.button.top);
    button->SetSize(c.button.Width(), c.button.Height());
    if (!c.shown) button->SetFlags(button->GetFlags() & ~kWindowVisible);
    EXPECT_EQ(ModalShowsWayOut(*dialog, screen->GetScreenRect()), c.wayOut);
    manager.PopModal();
  }
}

}  // namespace
