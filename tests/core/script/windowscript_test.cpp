// The window script: descriptions built into window trees, the coroutine
// waiting for messages, modal dialogs and their results.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "core/script/luabinder.h"
#include "core/windows/button.h"
#include "core/windows/modalwindow.h"
#include "tests/core/script/scripttesting.h"

using namespace qxlua;

namespace {

// Hands a message to the script at once, as a window's unhandled message
// would, so the "coroutine is running" path can be reached from a script.
void Deliver(int32_t type, const TSharedString& name) {
  GetWindowManager()->DeliverToScript(new TMessage(type, name), nullptr);
}

class WindowScriptFlowTest : public WindowScriptTest {
 protected:
  WindowScriptFlowTest() { LuaRegisterFunction(L(), "Deliver", &Deliver); }
  TWindow* Find(const char* name) { return FindWindowByName(manager->GetScreen(), name); }
};

TEST_F(WindowScriptFlowTest, DescriptionBuildsTheWindowTree) {
  const size_t height = script->GetWindowStack().size();
  ASSERT_TRUE(Run("Window{ name = 'w', x = 10, y = 20, w = 200, h = 100,"
                  "  Button{ name = 'b' },"
                  "  Window{ name = 'inner', w = 50, h = 60 } }()"));
  TWindow* w = Find("w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetParent(), manager->GetScreen());
  EXPECT_EQ(w->GetRect(), TPixelRect(10, 20, 210, 120));
  TWindow* b = Find("b");
  ASSERT_NE(TButton::Cast(b), nullptr);
  EXPECT_EQ(b->GetParent(), w);
  EXPECT_EQ(Find("inner")->GetParent(), w);
  EXPECT_EQ(script->GetWindowStack().size(), height);
  EXPECT_EQ(script->GetCurrentWindow(), manager->GetScreen());
  EXPECT_EQ(Global("gDialogWidth"), "50");
  EXPECT_FALSE(log.Contains("rror"));
}

TEST_F(WindowScriptFlowTest, DefaultStyleAndParentChainsReachTheWindows) {
  ASSERT_TRUE(Run("base = { w = 30, h = 40 }; wide = { w = 90 }\n"
                  "Window{ name = 'outer', w = 300, h = 300,"
                  "  SetStyle(base), Window{ name = 'a' },"
                  "  AppendStyle(wide), Window{ name = 'b' },"
                  "  AppendStyle(wide), Window{ name = 'c', h = 5 } }()\n"
                  "Window{ name = 'after' }()"));
  EXPECT_EQ(Find("a")->GetWidth(), 30);
  EXPECT_EQ(Find("a")->GetHeight(), 40);
  EXPECT_EQ(Find("b")->GetWidth(), 90);
  EXPECT_EQ(Find("b")->GetHeight(), 40);  // from wide's parent
  EXPECT_EQ(Find("c")->GetHeight(), 5);   // appending a style twice makes no loop
  // The style set inside a description ends with it.
  EXPECT_EQ(Find("after")->GetWidth(), 0);
  ASSERT_TRUE(Run("tag = GetTag({}, 'w')"));
  EXPECT_EQ(Global("tag"), "<nil>");
}

TEST_F(WindowScriptFlowTest, UnknownTypeAddsItsChildrenToTheEnclosingWindow) {
  script->RegisterWindowType("Ghost", nullptr);
  const size_t height = script->GetWindowStack().size();
  ASSERT_TRUE(Run("Window{ name = 'host', w = 100, h = 100,"
                  "  Ghost{ name = 'ghost', Button{ name = 'kid' } },"
                  "  Window{ name = 'sibling' } }()"));
  TWindow* host = Find("host");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Find("kid")->GetParent(), host);
  EXPECT_EQ(Find("sibling")->GetParent(), host);
  EXPECT_EQ(Find("ghost"), nullptr);
  EXPECT_EQ(script->GetWindowStack().size(), height);
  EXPECT_TRUE(log.Contains("ERROR: window type Ghost has no factory"));
  // Names that would change the constructor's text are refused.
  script->RegisterWindowType("Bad'Name", TWindow::ClassId());
  EXPECT_TRUE(log.Contains("is not a plain name"));
}

TEST_F(WindowScriptFlowTest, MessagePostedWhileWaitingResumesTheCoroutine) {
  StartCoroutine("while true do local m = WaitForMessage(); got = m.type .. ':' .. m.name end");
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitingForMessage);
  Post(kPressAnyKey, "key:x");
  Pump();
  EXPECT_EQ(Global("got"), "4:key:x");
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitingForMessage);
}

TEST_F(WindowScriptFlowTest, MessagesArrivingWhileRunningAreQueuedNewestFirst) {
  StartCoroutine("Deliver(4, 'first'); Deliver(4, 'second');"
                 "local a = WaitForMessage(); local b = WaitForMessage(); order = a.name .. ',' .. b.name;"
                 "WaitForMessage()");
  EXPECT_EQ(Global("order"), "second,first");
}

TEST_F(WindowScriptFlowTest, HandleGetMessageTimesOut) {
  StartCoroutine("local m = HandleGetMessage(100); woke = tostring(m); WaitForMessage()");
  time.Advance(99);
  Pump();
  EXPECT_EQ(Global("woke"), "<nil>");
  time.Advance(2);
  Pump();
  EXPECT_EQ(Global("woke"), "nil");
}

TEST_F(WindowScriptFlowTest, CloseRequestResumesOnceWithNothing) {
  StartCoroutine("local m = WaitForMessage(); woke = tostring(m); WaitForMessage()");
  TPlatformEvent close{};
  close.type = kEventCloseRequest;
  manager->HandleEvent(close);
  EXPECT_EQ(Global("woke"), "nil");
}

TEST_F(WindowScriptFlowTest, DoModalReturnsTheCloseValueOnce) {
  files.Add("assets/ok.lua", "Window{ name = 'inside', w = 10, h = 10 }()\nCloseWindow('ok')\n");
  files.Add("assets/plain.lua", "CloseWindow()\n");
  StartCoroutine("result = DoModal('ok.lua'); after = tostring(gReturnValue);"
                 "second = tostring(DoModal('plain.lua')); done = true; while true do WaitForMessage() end");
  EXPECT_EQ(manager->GetModalStack().size(), 2u);
  for (int i = 0; i < 6; ++i) Pump();
  EXPECT_EQ(Global("result"), "ok");
  EXPECT_EQ(Global("after"), "nil");
  EXPECT_EQ(Global("second"), "nil");
  EXPECT_EQ(Global("done"), "<true>");
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
  EXPECT_FALSE(log.Contains("rror"));
}

TEST_F(WindowScriptFlowTest, NativeTextRunsInsideTheWaitingCoroutine) {
  files.Add("assets/wait.lua", "Window{ name = 'd', w = 10, h = 10, Button{ name = 'ok', w = 10, h = 10 } }()\n");
  files.Add("assets/nested.lua", "Window{ name = 'n', w = 5, h = 5, Button{ name = 'ok', w = 5, h = 5 } }()\n");
  StartCoroutine("outer = DoModal('wait.lua'); while true do WaitForMessage() end");
  // A nested dialog opened by native code waits inside the outer wait.
  ASSERT_TRUE(script->DoLuaString("inner = DoModal('nested.lua')"));
  EXPECT_EQ(manager->GetModalStack().size(), 3u);
  ASSERT_TRUE(script->DoLuaString("CloseWindow('in')"));
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_EQ(Global("inner"), "in");
  EXPECT_EQ(Global("outer"), "<nil>");
  ASSERT_TRUE(script->DoLuaString("CloseWindow('out')"));
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_EQ(Global("outer"), "out");
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

// A dialog whose script fails, or that shows no way out (no button where a
// click comes to it on the 800 x 600 screen), is taken down with a log line:
// DoModal gives nothing, the script that opened it goes on, and the notice
// hears of it while it is still on the stack (named by its script until the
// script names it), with the words it was to tell. One with a button on the
// screen stays; so does a screen with nothing under it whose script failed
// after it made a button: there is nothing to go back to.
struct TakeDownCase {
  const char* what;
  const char* under;   // what the coroutine opens before the dialog
  const char* script;
  const char* why;     // empty: it stays
  const char* name;    // the dialog's name when taken down
};

void PrintTo(const TakeDownCase& c, std::ostream* out) { *out << c.what; }

class DialogTakeDownTest : public WindowScriptFlowTest, public ::testing::WithParamInterface<TakeDownCase> {};

TEST_P(DialogTakeDownTest, ADialogThatFailsOrShowsNoWayOutIsTakenDown) {
  const TakeDownCase& c = GetParam();
  std::vector<std::string> told;
  SetDialogTakenDownNotice([&told](TModalWindow* dialog, const TSharedString& words) {
    told.push_back(std::string(dialog ? dialog->GetName().CStr() : "-") + ": " + words.CStr());
  });
  files.Add("assets/dialog.lua", std::string("SetWindowName( 'Dialog' )\n") + c.script);
  const size_t under = *c.under ? 2u : 1u;
  StartCoroutine(std::string(c.under) +
                 "result = DoModal( 'dialog.lua', 'Read me.' ); after = tostring( result ); WaitForMessage()");
  SetDialogTakenDownNotice(nullptr);
  const bool stays = *c.why == 0;
  EXPECT_EQ(manager->GetModalStack().size(), stays ? under + 1 : under);
  EXPECT_EQ(log.Count("is taken down"), stays ? 0 : 1) << log.Text();
  if (!stays) {
    EXPECT_TRUE(log.Contains(std::string("ERROR: dialog dialog.lua is taken down: ") + c.why)) << log.Text();
  }
  EXPECT_EQ(Global("after"), stays ? "<nil>" : "nil");
  EXPECT_EQ(told, stays ? std::vector<std::string>{} : std::vector<std::string>{std::string(c.name) + ": Read me."});
}

const char kOverAMenu[] = "PushModal( 'menu' ); ";
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTakeDownTest,
    ::testing::Values(
        TakeDownCase{"a syntax error", kOverAMenu, "Window{ w = 10, h = }()\n", "its script failed: assets/dialog.lua:2:",
                     "dialog.lua"},
        TakeDownCase{"a runtime error", kOverAMenu, "Button{ w = 10, h = 10 }()\nlocal t = nil\nt.x = 1\n",
                     "its script failed: assets/dialog.lua:4:", "Dialog"},
        TakeDownCase{"no button", kOverAMenu, "Window{ w = 300, h = 200 }()\n", "it shows no way out", "Dialog"},
        TakeDownCase{"a button off the screen", kOverAMenu, "Button{ x = 900, y = 10, w = 160, h = 44 }()\n",
                     "it shows no way out", "Dialog"},
        TakeDownCase{"a button of no size", kOverAMenu, "Button{ x = 10, y = 10, w = 0, h = 0 }()\n",
                     "it shows no way out", "Dialog"},
        TakeDownCase{"a button on the screen", kOverAMenu, "Button{ x = 700, y = 10, w = 160, h = 44 }()\n", "", ""},
        TakeDownCase{"a runtime error in a screen", "", "Button{ w = 10, h = 10 }()\nlocal t = nil\nt.x = 1\n", "",
                     ""},
        TakeDownCase{"no button in a screen", "", "Window{ w = 300, h = 200 }()\n", "it shows no way out",
                     "Dialog"},
        // The button of a dialog over it leads out of that dialog only.
        TakeDownCase{"a runtime error in a screen under a dialog", "",
                     "PushModal( 'over' )\nButton{ x = 10, y = 10, w = 160, h = 44 }()\nlocal t = nil\nt.x = 1\n",
                     "its script failed: assets/dialog.lua:5:", "Dialog"}),
    [](const ::testing::TestParamInfo<TakeDownCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The close of a dialog whose opener is still to wait for it (DoModal marks
// it awaited when it pushes it) is kept for it; the close of one nobody
// waits for is not kept at all.
TEST_F(WindowScriptFlowTest, ClosedBeforeWaitingIsNotMissed) {
  StartCoroutine("gAwaitedClose.X = true; gAwaitedClose.Y = true;"
                 "Deliver(6, 'Y'); Deliver(6, 'Z'); Deliver(6, 'X'); WaitForCloseMessage('Y'); y = true;"
                 "keptZ = tostring(gClosedWindows.Z); WaitForCloseMessage('X'); x = true; WaitForMessage()");
  EXPECT_EQ(Global("y"), "<true>");
  EXPECT_EQ(Global("x"), "<true>");
  EXPECT_EQ(Global("keptZ"), "nil");
}

TEST_F(WindowScriptFlowTest, PopModalByNameAndItsClosedMessage) {
  StartCoroutine("first = PushModal('first'); second = PushModal('second'); depth = GetWindowDepth();"
                 "PopModal('first'); after = GetWindowDepth();"
                 "local a = WaitForMessage(); local b = WaitForMessage();"
                 "closed = a.type .. ':' .. a.name .. ',' .. b.type .. ':' .. b.name; WaitForMessage()");
  EXPECT_EQ(Global("depth"), "3");
  EXPECT_EQ(Global("after"), "1");
  Pump();
  Pump();
  // Each carries the id text PushModal returned, the upper window's first.
  EXPECT_EQ(Global("closed"), "6:" + Global("second") + ",6:" + Global("first"));
}

TEST_F(WindowScriptFlowTest, PauseEndsOnAKeyAndRequeuesTheRest) {
  StartCoroutine("Pause(200, true); paused = GetTimer(); local m = WaitForMessage(); requeued = m.name;"
                 "Pause(200); slept = GetTimer(); WaitForMessage()");
  const uint32_t start = time.Now();
  Post(kDefaultAction, "enter");
  time.Advance(10);
  Pump();
  EXPECT_EQ(Global("paused"), "<nil>");
  Post(kPressAnyKey, "key");
  time.Advance(10);
  Pump();
  EXPECT_EQ(Global("paused"), std::to_string(start + 20));
  EXPECT_EQ(Global("requeued"), "enter");
  for (int i = 0; i < 30 && Global("slept") == "<nil>"; ++i) {
    time.Advance(10);
    Pump();
  }
  EXPECT_EQ(Global("slept"), std::to_string(start + 220));
}

TEST_F(WindowScriptFlowTest, ButtonActionRunsInTheCoroutine) {
  StartCoroutine("Button{ name = 'go', command = function() pressed = GetButtonName() end }();"
                 "while true do WaitForMessage() end");
  TButton* button = TButton::Cast(Find("go"));
  ASSERT_NE(button, nullptr);
  button->Fire();
  Pump();
  EXPECT_EQ(Global("pressed"), "go");
}

// A call that fails ends alone, whether a button's command or a call that
// native code hands over, failing at once or after a dialog of its own: it
// is logged, the dialog the coroutine waits in answers its close, and a
// later dialog gives its answer.
struct FailingCall {
  const char* what;
  const char* command;  // the button's command
  bool fromNative;      // the command's text handed over by native code instead
};

void PrintTo(const FailingCall& c, std::ostream* out) { *out << c.what; }

class FailingCallTest : public WindowScriptFlowTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingCallTest, TheCallFailsAloneAndTheDialogsGoOn) {
  const FailingCall& c = GetParam();
  files.Add("assets/wait.lua", std::string("Button{ name = 'go', w = 10, h = 10, command = function() ") +
                                   c.command + " end }()\n");
  files.Add("assets/inner.lua", "Button{ name = 'in', w = 10, h = 10 }()\n");
  files.Add("assets/answer.lua", "Button{ name = 'a', w = 10, h = 10 }()\nCloseWindow( 'yes' )\n");
  StartCoroutine("outer = DoModal( 'wait.lua' ); while true do WaitForMessage() end");
  if (c.fromNative) {
    ASSERT_TRUE(script->DoLuaString(c.command));
  } else {
    TButton::Cast(Find("go"))->Fire();
  }
  Pump();
  // A command that opened a dialog of its own fails once that closes.
  if (Find("in")) {
    ASSERT_TRUE(script->DoLuaString("CloseWindow()"));
  }
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_TRUE(log.Contains("ERROR: a command failed: ")) << log.Text();
  EXPECT_TRUE(log.Contains("broken")) << log.Text();
  EXPECT_EQ(manager->GetModalStack().size(), 2u);
  ASSERT_TRUE(script->DoLuaString("later = DoModal( 'answer.lua' )"));
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_EQ(Global("later"), "yes");
  ASSERT_TRUE(script->DoLuaString("CloseWindow( 'out' )"));
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_EQ(Global("outer"), "out");
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
  EXPECT_FALSE(log.Contains("yield across")) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingCallTest,
    ::testing::Values(FailingCall{"RaisedByACommand", "error( 'broken' )", false},
                      FailingCall{"ACommandCallingNothing", "broken()", false},
                      FailingCall{"RaisedByNativeText", "error( 'broken' )", true},
                      FailingCall{"RaisedAfterTheCommandsOwnDialog", "DoModal( 'inner.lua' ) error( 'broken' )",
                                  false}),
    [](const ::testing::TestParamInfo<FailingCall>& info) { return std::string(info.param.what); });

// A dialog's script may wait as the script that opens it may: a dialog
// opened at its start shows first, and the rest is built once it closes.
TEST_F(WindowScriptFlowTest, ADialogsScriptOpensADialogAtItsStart) {
  files.Add("assets/notice.lua", "Button{ name = 'seen', w = 10, h = 10 }()\n");
  files.Add("assets/screen.lua", "noticed = tostring( DoModal( 'notice.lua' ) )\n"
                                 "Button{ name = 'on', w = 10, h = 10 }()\n");
  StartCoroutine("DoModal( 'screen.lua' ); WaitForMessage()");
  EXPECT_NE(Find("seen"), nullptr);
  EXPECT_EQ(Find("on"), nullptr);
  ASSERT_TRUE(script->DoLuaString("CloseWindow( 'read' )"));
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_EQ(Global("noticed"), "read");
  EXPECT_NE(Find("on"), nullptr);
  EXPECT_EQ(manager->GetModalStack().size(), 2u);
  EXPECT_EQ(log.Count("taken down"), 0) << log.Text();
}

// Only the window script's coroutine and the calls it runs wait for its
// messages: a coroutine of a script's own is told so.
TEST_F(WindowScriptFlowTest, AScriptsOwnCoroutineCannotWaitForMessages) {
  ASSERT_TRUE(Run("local co = coroutine.create( function() HandleGetMessage() end )\n"
                  "ok, failure = coroutine.resume( co )"));
  EXPECT_EQ(Global("ok"), "<false>");
  EXPECT_NE(Global("failure").find("outside the window script's coroutine"), std::string::npos);
}

TEST_F(WindowScriptFlowTest, ScriptErrorAfterAResumeIsLoggedAndLaterMessagesQueue) {
  StartCoroutine("WaitForMessage(); error('after message')");
  Post(kPressAnyKey, "a");
  Pump();
  EXPECT_TRUE(log.Contains("lua_resume ERROR: "));
  EXPECT_TRUE(log.Contains("after message"));
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kResumeFailed);
  EXPECT_FALSE(script->IsYielded());
  Post(kPressAnyKey, "b");
  Pump();
  ASSERT_TRUE(Run("queued = table.getn(gMessageQueue)"));
  EXPECT_EQ(Global("queued"), "1");
}

}  // namespace

namespace {

class WindowLibraryTest : public WindowScriptTest {};

TEST_F(WindowLibraryTest, LibraryHelpersAsATable) {
  ASSERT_TRUE(Run("function DebugOut(t) debugText = t end"));
  const struct {
    const char* code;
    const char* global;
    const char* expected;
  } cases[] = {
      {"gDialogWidth = 400; local t = DistributeX(3); r = t[1] .. ',' .. t[2] .. ',' .. t[3]", "r", "100,200,300"},
      {"gDialogHeight = 90; local t = DistributeY(2); r = t[1] .. ',' .. t[2]", "r", "30,60"},
      {"r = DisplayDialog({ '' })", "debugText", "DisplayDialog called with empty script; aborting"},
      {"Push('a'); Push('b'); r = gParent[1]; Pop()", "r", "b"},
      {"r = gParent[1]", "r", "a"},
      {"r = kPushButtonAlignment .. kRadioButtonAlignment .. kVAlignBottom", "r", "548"},
      {"r = kCenter + kMax + kUserMessageBase", "r", "241000"},
      {"r = kHiscoreAnonymous .. kGameVersion", "r", "hiscoreanonversion"},
      {"ModalReturn(3); r = gReturnValue; gReturnValue = nil", "r", "3"},
      {"r = GetTag({ parent = { k = 1 } }, 'k', true)", "r", "1"},
      {"local s = {}; s.parent = s; r = tostring(GetTag(s, 'k', true))", "r", "nil"},
      {"r = tostring(GetTag({}, 'k'))", "r", "nil"},
      {"BeginGroup()(); r = gBeginGroup", "r", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(Run(c.code));
    EXPECT_EQ(Global(c.global), c.expected);
  }
}

TEST_F(WindowLibraryTest, BeginGroupMarksTheNextWindowOnly) {
  ASSERT_TRUE(Run("Window{ name = 'g', w = 50, h = 50, Button{ name = 'a' }, BeginGroup(), Button{ name = 'b' },"
                  "Button{ name = 'c' } }()"));
  auto find = [&](const char* name) { return FindWindowByName(manager->GetScreen(), name); };
  EXPECT_FALSE(find("a")->GetFlags() & kWindowBeginGroup);
  EXPECT_TRUE(find("b")->GetFlags() & kWindowBeginGroup);
  EXPECT_FALSE(find("c")->GetFlags() & kWindowBeginGroup);
}

TEST_F(WindowLibraryTest, MainWindowRunsUntilItCloses) {
  files.Add("assets/main.lua", "Window{ name = 'content', w = 20, h = 20 }()\n");
  files.Add("assets/swap.lua", "Window{ name = 'swapped', w = 30, h = 30 }()\n");
  StartCoroutine("DoMainWindow('main.lua'); mainDone = true; WaitForMessage()");
  EXPECT_EQ(manager->GetModalStack().size(), 2u);
  ASSERT_TRUE(script->DoLuaString("SwapToModal('swap.lua')"));
  EXPECT_EQ(FindWindowByName(manager->GetTopModal(), "content"), nullptr);
  EXPECT_NE(FindWindowByName(manager->GetTopModal(), "swapped"), nullptr);
  EXPECT_EQ(manager->GetTopModal()->GetWidth(), 30);
  Post(kPressAnyKey, "key");
  Pump();
  EXPECT_EQ(Global("mainDone"), "<nil>");
  ASSERT_TRUE(script->DoLuaString("CloseWindow()"));
  for (int i = 0; i < 3; ++i) Pump();
  EXPECT_EQ(Global("mainDone"), "<true>");
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WindowLibraryTest, FlushMessagesEmptiesTheQueues) {
  StartCoroutine("table.insert(gMessageQueue, 1); table.insert(gCommandQueue, 2); FlushMessages();"
                 "flushed = table.getn(gMessageQueue) + table.getn(gCommandQueue); WaitForMessage()");
  for (int i = 0; i < 3; ++i) {
    time.Advance(2);
    Pump();
  }
  EXPECT_EQ(Global("flushed"), "0");
}

}  // namespace
