// The calls the window script runs on coroutines of their own: screens
// handed over thousands of times leave nothing behind, a script that yields
// where it cannot wait fails alone, and a dialog whose every way out has
// failed is taken down.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "core/windows/button.h"
#include "core/windows/modalwindow.h"
#include "tests/core/script/scripttesting.h"

using namespace qxlua;

namespace {

class WindowCallsTest : public WindowScriptTest {
 protected:
  TWindow* Find(const char* name) { return FindWindowByName(manager->GetScreen(), name); }
  void Native(const std::string& text) { ASSERT_TRUE(script->DoLuaString(text.c_str())) << text; }
  void Pumps(int n) {
    for (int i = 0; i < n; ++i) Pump();
  }
  // Frames of the coroutine's call stack while it waits.
  int WaitDepth() const {
    lua_Debug frame;
    int depth = 0;
    while (lua_getstack(L(), depth, &frame)) ++depth;
    return depth;
  }
  // Kilobytes the script holds after a full collection.
  int HeldKilobytes() const {
    lua_setgcthreshold(L(), 0);
    return lua_getgccount(L());
  }
};

// The hand-over as the transition window makes it: the leaving screen's
// command opens the shade and waits for it; native code then pops the shade
// and the screen, opens the next screen and a second shade, and pops that.
TEST_F(WindowCallsTest, ScreensHandedOverThousandsOfTimesLeaveNothingNested) {
  files.Add("assets/screen.lua",
            "SetWindowName( 'Screen' )\n"
            "Button{ name = 'leave', x = 10, y = 10, w = 100, h = 40,"
            " command = function() DoModal( 'shade.lua' ); left = ( left or 0 ) + 1 end }()\n");
  files.Add("assets/shade.lua", "SetWindowName( 'sShadow' )\nButton{ x = 0, y = 0, w = 10, h = 10 }()\n");
  StartCoroutine("DoModal( 'screen.lua' ); while true do WaitForMessage() end");
  int depthAfterFew = 0;
  int heldAfterFew = 0;
  const int kChanges = 2000;
  for (int i = 1; i <= kChanges; ++i) {
    TButton* leave = TButton::Cast(Find("leave"));
    ASSERT_NE(leave, nullptr) << "change " << i << "\n" << log.Text();
    leave->Fire();
    Pump();
    Native("PopModal( 'sShadow' )");
    Native("PopModal( 'Screen' )");
    Native("DoModal( 'screen.lua' )");
    Native("DoModal( 'shade.lua' )");
    Pumps(2);
    Native("PopModal( 'sShadow' )");
    Pumps(2);
    ASSERT_EQ(manager->GetModalStack().size(), 2u) << "change " << i << "\n" << log.Text();
    if (i == 20) {
      depthAfterFew = WaitDepth();
      heldAfterFew = HeldKilobytes();
    }
  }
  EXPECT_EQ(Global("left"), std::to_string(kChanges));
  EXPECT_EQ(WaitDepth(), depthAfterFew);
  // Memory levels off: what a few changes left, give or take the
  // collector's rounding.
  EXPECT_LE(HeldKilobytes(), heldAfterFew + 16);
  EXPECT_FALSE(log.Contains("ERROR")) << log.Text();
}

// A dialog whose script yields (not in a wait for a message) fails as any
// failing script does: taken down, and the dialogs after it work. A command
// that yields fails alone.
struct YieldCase {
  const char* what;
  const char* dialog;   // the dialog's script, over a menu
  const char* command;  // a command of the menu's button, when not empty
};

void PrintTo(const YieldCase& c, std::ostream* out) { *out << c.what; }

class YieldTest : public WindowCallsTest, public ::testing::WithParamInterface<YieldCase> {};

TEST_P(YieldTest, AYieldOutsideAWaitFailsAloneAndLaterDialogsWork) {
  const YieldCase& c = GetParam();
  files.Add("assets/menu.lua", std::string("Button{ name = 'go', x = 10, y = 10, w = 100, h = 40,"
                                           " command = function() ") +
                                   c.command + " end }()\n");
  files.Add("assets/dialog.lua", c.dialog);
  files.Add("assets/answer.lua", "Button{ name = 'a', w = 10, h = 10 }()\nCloseWindow( 'yes' )\n");
  StartCoroutine("DoModal( 'menu.lua' ); while true do WaitForMessage() end");
  if (*c.command) {
    TButton::Cast(Find("go"))->Fire();
  } else {
    Native("opened = tostring( DoModal( 'dialog.lua' ) )");
  }
  Pumps(4);
  if (*c.command) {
    EXPECT_TRUE(log.Contains("ERROR: a command failed: it yielded")) << log.Text();
  } else {
    EXPECT_TRUE(log.Contains("ERROR: dialog dialog.lua is taken down: its script failed: it yielded")) << log.Text();
    EXPECT_EQ(Global("opened"), "nil");
  }
  EXPECT_EQ(manager->GetModalStack().size(), 2u);
  Native("later = DoModal( 'answer.lua' )");
  Pumps(4);
  EXPECT_EQ(Global("later"), "yes");
  EXPECT_FALSE(log.Contains("yield across")) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YieldTest,
    ::testing::Values(YieldCase{"AtTheTopOfADialog", "SetWindowName( 'D' )\ncoroutine.yield()\n"
                                                     "Button{ w = 10, h = 10 }()\n", ""},
                      YieldCase{"AtTheEndOfADialog", "SetWindowName( 'D' )\nButton{ w = 10, h = 10 }()\n"
                                                     "coroutine.yield()\n", ""},
                      YieldCase{"InACommand", "", "coroutine.yield()"}),
    [](const ::testing::TestParamInfo<YieldCase>& info) { return std::string(info.param.what); });

// A dialog over a menu whose buttons' commands fail. Its cancel buttons (the
// way Escape takes) are its ways out when it has any, else every button is;
// once each way out has failed, the dialog is taken down and its opener
// hears it closed unanswered. A screen with nothing under it stays.
struct WayOutCase {
  const char* what;
  bool overAMenu;
  std::string buttons;                // the dialog's buttons
  std::vector<const char*> pressed;   // in this order
  bool takenDown;
};

void PrintTo(const WayOutCase& c, std::ostream* out) { *out << c.what; }

class FailedWayOutTest : public WindowCallsTest, public ::testing::WithParamInterface<WayOutCase> {};

const char kFails[] = "command = function() missing() end";
const char kWorks[] = "command = function() worked = true end";

std::string DialogButton(const char* name, int x, const char* command, bool cancel = false) {
  return std::string("Button{ name = '") + name + "', x = " + std::to_string(x) + ", y = 10, w = 100, h = 40, " +
         command + (cancel ? ", cancel = true" : "") + " }(),\n";
}

TEST_P(FailedWayOutTest, ADialogWhoseEveryWayOutFailedIsTakenDown) {
  const WayOutCase& c = GetParam();
  std::vector<std::string> told;
  SetDialogTakenDownNotice([&told](TModalWindow* dialog, const TSharedString&) {
    told.push_back(dialog ? dialog->GetName().CStr() : "-");
  });
  files.Add("assets/dialog.lua", std::string("SetWindowName( 'Dialog' )\nWindow{ w = 800, h = 600,\n") + c.buttons +
                                     "}()\n");
  StartCoroutine(std::string(c.overAMenu ? "PushModal( 'menu' ); " : "") +
                 "result = tostring( DoModal( 'dialog.lua' ) ); while true do WaitForMessage() end");
  for (const char* name : c.pressed) {
    TButton* button = TButton::Cast(Find(name));
    ASSERT_NE(button, nullptr) << name;
    button->Fire();
    Pumps(2);
  }
  Pumps(2);
  SetDialogTakenDownNotice(nullptr);
  EXPECT_EQ(Find("Dialog") == nullptr, c.takenDown) << log.Text();
  EXPECT_EQ(log.Count("ERROR: dialog dialog.lua is taken down: every way out of it failed"), c.takenDown ? 1 : 0)
      << log.Text();
  EXPECT_EQ(told, c.takenDown ? std::vector<std::string>{"Dialog"} : std::vector<std::string>{});
  EXPECT_EQ(Global("result"), c.takenDown ? "nil" : "<nil>");
}

const WayOutCase kWayOutCases[] = {
    WayOutCase{"ItsOnlyButtonFails", true, DialogButton("ok", 10, kFails), {"ok"}, true},
    WayOutCase{"ItsCancelFailsBesideAButtonThatStays", true,
               DialogButton("site", 10, kWorks) + DialogButton("back", 200, kFails, true),
               {"site", "back"}, true},
    WayOutCase{"OneOfTwoButtonsFails", true,
               DialogButton("yes", 10, kWorks) + DialogButton("no", 200, kFails), {"no"}, false},
    WayOutCase{"BothOfTwoButtonsFail", true,
               DialogButton("yes", 10, kFails) + DialogButton("no", 200, kFails), {"yes", "no"},
               true},
    WayOutCase{"AScreensOnlyButtonFails", false, DialogButton("ok", 10, kFails), {"ok"}, false}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWayOutTest, ::testing::ValuesIn(kWayOutCases),
    [](const ::testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.what); });

}  // namespace
