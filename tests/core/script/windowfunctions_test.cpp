// The window functions that scripts call: labels, hot keys, widgets by name,
// modal windows, messages, settings and game states.

#include <gtest/gtest.h>

#include <fstream>

#include "backend/fake/fakemovieplayer.h"
#include "backend/movie/movieplayer.h"

#include "core/runtime/gamestate.h"
#include "core/runtime/platform.h"
#include "core/runtime/settings.h"
#include "core/windows/button.h"
#include "core/windows/image.h"
#include "core/windows/text.h"
#include "core/windows/textedit.h"
#include "tests/core/script/scripttesting.h"

using namespace qxlua;

namespace {

// Every test starts with a 300 by 200 panel on the screen. It holds a plain button, a toggle
// button, a bitmap and a 100 by 40 window named box.
class WindowFunctionsTest : public WindowScriptTest {
 protected:
  WindowFunctionsTest() {
    EXPECT_TRUE(Run("Window{ name = 'panel', w = 300, h = 200,"
                    "  Button{ name = 'push' },"
                    "  Button{ name = 'toggle', type = kToggle },"
                    "  Bitmap{ name = 'pic' },"
                    "  Window{ name = 'box', w = 100, h = 40 } }()"));
  }
  // Searches the whole current screen, not only the top modal.
  TWindow* Find(const char* name) { return FindWindowByName(manager->GetScreen(), name); }
  // A failed run gives "<error>", which no case expects. Global reports nil and booleans as
  // "<nil>", "<true>" and "<false>", so cases that need plain text wrap booleans in tostring.
  std::string Eval(const std::string& expression) {
    if (!Run("result = " + expression)) return "<error>";
    return Global("result");
  }
};

struct EvalCase {
  const char* expression;
  const char* expected;
};

TEST_F(WindowFunctionsTest, PureFunctionsAsATable) {
  // StripKeyFromLabel returns the label without its '&' and, as the key, '@' followed by the
  // marked byte. With no '&' the key is empty. TagHotKey underlines the first byte that matches
  // the key regardless of case ('@E' marks the 'e' of "exit"). It leaves the label unchanged for
  // an empty or absent key, and underlines a whole multibyte sequence from its lead byte. Color
  // scales by 255, so 51 becomes 0.2. FColor's fourth value defaults to 1.
  const EvalCase cases[] = {
      {"GetLabel('box')", "box_is_not_a_TText_window_or_TButton"},
      {"GetLabel('nowhere')", "nowhere_is_not_found"},
      {"GetLabel('push')", ""},
      {"table.concat({ StripKeyFromLabel('&Options') }, '|')", "Options|@O"},
      {"table.concat({ StripKeyFromLabel('Exit') }, '|')", "Exit|"},
      {"table.concat({ StripKeyFromLabel('Save &As') }, '|')", "Save As|@A"},
      {"table.concat({ StripKeyFromLabel('&') }, '|')", "|"},
      {"table.concat({ StripKeyFromLabel('&\\195\\169t\\195\\169') }, '|')", "\xC3\xA9t\xC3\xA9|"},
      {"TagHotKey('x', 'Exit')", "E<u>x</u>it"},
      {"TagHotKey('@E', 'exit')", "<u>e</u>xit"},
      {"TagHotKey('', 'Exit')", "Exit"},
      {"TagHotKey('q', 'Exit')", "Exit"},
      {"TagHotKey('\\195', 'caf\\195\\169!')", "caf<u>\xC3\xA9</u>!"},
      {"TagHotKey('\\195', 'ab\\195')", "ab<u>\xC3</u>"},  // a cut-off sequence ends with the label
      // Lead bytes from 0xF8 up count as four bytes, as everywhere else.
      {"TagHotKey('\\248', 'a\\248\\128\\128\\128b')", "a<u>\xF8\x80\x80\x80</u>b"},
      {"TagHotKey('\\255', '\\255\\128\\128\\128!')", "<u>\xFF\x80\x80\x80</u>!"},
      {"_GetString('#Hello', '', '', '', '', '')", "Hello"},
      {"GetString('#Hi')", "Hi"},
      {"CreateNamedMessage(1001, 'mine').type", "1001"},
      {"CreateNamedMessage(1001, 'mine').name", "mine"},
      {"CreateCloseMessage().type", "1"},
      {"GetWindowDepth()", "1"},
      {"tostring(ImageLoaded('pic'))", "false"},
      {"tostring(ImageLoaded('box'))", "false"},
      {"tostring(EnableWindow('nothing', false))", "false"},
      {"tostring(GetButtonToggleState('box'))", "false"},
      {"tostring(StartMovie('intro.swf', false, false))", "false"},
      {"tostring(IsMoviePlaying())", "false"},
      {"Color(255, 0, 51)[3]", "0.2"},
      {"FColor(1, 0, 0)[4]", "1"},
  };
  for (const EvalCase& c : cases) {
    // Names the expression in any failure, since all cases share one loop.
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(c.expression), c.expected);
  }
}

TEST_F(WindowFunctionsTest, LabelsOfTextsAndButtons) {
  ASSERT_TRUE(Run("Window{ name = 'texts', w = 300, h = 100,"
                  "  Text{ name = 'caption', w = 200, h = 20, label = 'Hello', font = { 'face', 14, { 1, 0, 0, 1 } } },"
                  "  Button{ name = 'labelled', Text{ name = 'label', w = 50, h = 10, label = 'Go' } } }()"));
  // The font table is optional to label lookup: only the label text is read back.
  EXPECT_EQ(Eval("GetLabel('caption')"), "Hello");
  // A button's label is the label of the Text child inside it.
  EXPECT_EQ(Eval("GetLabel('labelled')"), "Go");
  // SetLabel on a window that is neither a text nor a button is ignored, and the run still
  // succeeds.
  ASSERT_TRUE(Run("SetLabel('caption', 'Bye'); SetLabel('labelled', 'Stop'); SetLabel('box', 'ignored')"));
  EXPECT_EQ(TText::Cast(Find("caption"))->GetText(), TSharedString("Bye"));
  EXPECT_EQ(Eval("GetLabel('labelled')"), "Stop");
  // With translation on (the string table loaded), "#" marks a literal label.
  EXPECT_FALSE(manager->SetTranslateLabels(true));
  // The script's translate flag follows the one set on the manager.
  EXPECT_TRUE(script->GetTranslateLabels());
  ASSERT_TRUE(Run("Text{ name = 'literal', w = 100, h = 20, label = '#Hi' }()"));
  EXPECT_EQ(Eval("GetLabel('literal')"), "Hi");
  // The TextEdit constructor makes a TTextEdit window, as the class check confirms.
  ASSERT_TRUE(Run("TextEdit{ name = 'entry', w = 100, h = 20 }()"));
  ASSERT_NE(Find("entry"), nullptr);
  EXPECT_TRUE(Find("entry")->IsKindOf(TTextEdit::ClassId()));
}

TEST_F(WindowFunctionsTest, WidgetsByName) {
  ASSERT_TRUE(Run("SetPosition('box', kCenter, 7)"));
  // kCenter places the box at (300 - 100) / 2 = 100 inside the panel.
  EXPECT_EQ(Find("box")->GetRect().left, 100);  // centred in the 300-wide panel
  EXPECT_EQ(Find("box")->GetRect().top, 7);

  // EnableWindow returns true when it finds the window, and disabling hides it.
  ASSERT_TRUE(Run("shown = EnableWindow('box', false)"));
  EXPECT_EQ(Global("shown"), "<true>");
  EXPECT_FALSE(Find("box")->IsVisible());
  ASSERT_TRUE(Run("EnableWindow('box', true)"));
  EXPECT_TRUE(Find("box")->IsVisible());

  // The state set from the script is visible both to the script and on the native button.
  ASSERT_TRUE(Run("SetButtonToggleState('toggle', true); on = GetButtonToggleState('toggle')"));
  EXPECT_EQ(Global("on"), "<true>");
  EXPECT_TRUE(TButton::Cast(Find("toggle"))->GetToggleState());

  // Giving a button a script function installs a native action on it.
  ASSERT_TRUE(Run("SetCommand('push', function() end)"));
  EXPECT_NE(TButton::Cast(Find("push"))->GetAction(), nullptr);

  ASSERT_TRUE(Run("RealSetFocus('box')"));
  EXPECT_EQ(manager->GetFocus(), Find("box"));
  // An unknown name clears the focus rather than leaving it on the box.
  ASSERT_TRUE(Run("RealSetFocus('no such window')"));
  EXPECT_EQ(manager->GetFocus(), nullptr);

  ASSERT_TRUE(Run("DestroyWindow('box')"));
  EXPECT_EQ(Find("box"), nullptr);
}

// A modal named over is pushed on top of the screen. EnableWindow still finds toggle in the panel
// below it, and the depth counts both layers.
TEST_F(WindowFunctionsTest, FunctionsSearchUpFromTheTopModal) {
  ASSERT_TRUE(Run("PushModal('over')"));
  ASSERT_TRUE(Run("found = EnableWindow('toggle', false); depth = GetWindowDepth()"));
  EXPECT_EQ(Global("found"), "<true>");
  EXPECT_EQ(Global("depth"), "2");
  EXPECT_FALSE(Find("toggle")->IsVisible());
  // Labels and positions look only inside the top modal.
  EXPECT_EQ(Eval("GetLabel('box')"), "box_is_not_found");
}

TEST_F(WindowFunctionsTest, ModalChildrenAndCurrentWindow) {
  // PushModal returns the id string of the new top modal. SetWindowName renames that modal, not
  // the child window just built in it.
  ASSERT_TRUE(Run("id = PushModal('dialog'); Window{ name = 'child', w = 5, h = 5 }(); SetWindowName('renamed')"));
  TModalWindow* top = manager->GetTopModal();
  EXPECT_EQ(top->GetIdString(), TSharedString(Global("id").c_str()));
  EXPECT_EQ(top->GetName(), TSharedString("renamed"));
  // Clearing the children also leaves the modal zero wide.
  ASSERT_TRUE(Run("ClearModalChildren()"));
  EXPECT_TRUE(top->GetChildren().empty());
  EXPECT_EQ(top->GetWidth(), 0);
  ASSERT_TRUE(Run("DoPopModal(id)"));
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
  // A modal window found by DestroyWindow leaves the stack the ordinary way.
  ASSERT_TRUE(Run("PushModal('gone'); DestroyWindow('gone')"));
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WindowFunctionsTest, FillRectIsClippedToTheScreen) {
  // The corner at -10, -10 is cut to 0, 0. The far corner is kept.
  ASSERT_TRUE(Run("FillRect({ -10, -10, 50, 60 }, { 1, 0, 0, 1 })"));
  ASSERT_EQ(renderer.fills.size(), 1u);
  EXPECT_EQ(renderer.fills[0], TPixelRect(0, 0, 50, 60));
  // This rect lies wholly past the screen's edge, so nothing is drawn and the fill count stays at
  // one.
  ASSERT_TRUE(Run("FillRect({ 900, 900, 950, 950 }, {})"));
  EXPECT_EQ(renderer.fills.size(), 1u);
}

TEST_F(WindowFunctionsTest, PostingNeedsAMessage) {
  // Each of the three calls lacks a message. Each logs an error instead of failing the script, so
  // the run still succeeds.
  ASSERT_TRUE(Run("PostMessage({}); PostMessage('x'); PostMessage()"));
  EXPECT_TRUE(log.Contains("ERROR: PostMessage needs a message"));
  ASSERT_TRUE(Run("PostMessageToParent(CreateNamedMessage(4, 'up'))"));
  // The posted message reaches the script's queue only after a pump, and it is checked as the last
  // entry.
  Pump();
  ASSERT_TRUE(Run("n = table.getn(gMessageQueue); m = gMessageQueue[n].name"));
  EXPECT_EQ(Global("m"), "up");
}

TEST_F(WindowFunctionsTest, SettingsAndGameStates) {
  TPlatform::SetSetting("qxtestflag", "2");
  TPlatform::SetSetting("qxtestword", "word");
  EXPECT_EQ(Eval("GetConfig('qxtestword', 'd')"), "word");
  EXPECT_EQ(Eval("GetConfig('qxmissing', 'd')"), "d");
  // "2" counts as enabled, while a non-numeric word does not.
  EXPECT_EQ(Eval("tostring(IsEnabled('qxtestflag'))"), "true");
  EXPECT_EQ(Eval("tostring(IsEnabled('qxtestword'))"), "false");
  // The test settings are removed so later tests do not see them.
  GetSettingsMap().erase("qxtestflag");
  GetSettingsMap().erase("qxtestword");

  EXPECT_EQ(Eval("GetState('level')"), "");  // no board: nothing
  TGameState::Create();
  // '++count' raises a state that did not exist to 1. 'mute' is read back through QueryMuteGame.
  ASSERT_TRUE(Run("SetState('level', 3); SetState('mute', true); SetState('++count')"));
  EXPECT_EQ(Eval("GetState('level')"), "3");
  EXPECT_EQ(Eval("tostring(QueryMuteGame())"), "true");
  EXPECT_EQ(Eval("GetState('count')"), "1");
  EXPECT_EQ(Eval("tostring(QueryRestartMode()) .. tostring(QueryJumpToMenu())"), "falsefalse");
  // Destroyed here so the game state does not outlive this test.
  TGameState::Destroy();
}

TEST_F(WindowFunctionsTest, TopModalOnlyFlagAndTimer) {
  EXPECT_EQ(GetRootWindowScript(), script);
  // The script's timer reads the fake clock.
  EXPECT_EQ(Eval("GetTimer()"), std::to_string(time.Now()));
  ASSERT_TRUE(Run("SetTopModalOnly(true)"));
  manager.reset();
  // The manager is gone: the function goes with it.
  EXPECT_EQ(Eval("tostring(SetTopModalOnly)"), "nil");
}

// A window script with no manager or modal: the depth is 0, the label is empty, and the popping
// and updating calls do nothing without failing the run.
TEST(WindowScriptAloneTest, WithoutAnyModalWindow) {
  LogCapture log;
  TWindowScript script;
  ASSERT_TRUE(script.DoLuaString("depth = GetWindowDepth(); label = GetLabel('x'); PopWindow(); UpdateWindow()"));
  EXPECT_EQ(GlobalString(script.GetState(), "depth"), "0");
  EXPECT_EQ(GlobalString(script.GetState(), "label"), "");
}

}  // namespace

namespace {

// Installs the fake player and writes a real file for the movie path. The script reaches that path
// through the moviePath global.
class MovieTest : public WindowScriptTest {
 protected:
  MovieTest() {
    SetMoviePlayer(&player);
    const std::string path = folder.path() + "/intro.swf";
    std::ofstream(path) << "movie";
    script->SetGlobalString("moviePath", path.c_str());
  }
  ~MovieTest() override {
    script->StopMovieIfOpen();  // its control belongs to the player
    // Unset only after the script has released its control.
    SetMoviePlayer(nullptr);
  }

  TempFolder folder;
  FakeMoviePlayer player;
};

TEST_F(MovieTest, MoviesPlayThroughTheScriptsHost) {
  player.playing = true;
  ASSERT_TRUE(Run("started = StartMovie(moviePath, false, false); playing = IsMoviePlaying()"));
  EXPECT_EQ(Global("started"), "<true>");
  EXPECT_EQ(Global("playing"), "<true>");
  // liveControls counts the controls the player holds open.
  EXPECT_EQ(player.liveControls, 1);
  // A second StopMovie with nothing playing is harmless.
  ASSERT_TRUE(Run("StopMovie(); after = IsMoviePlaying(); StopMovie()"));
  EXPECT_EQ(Global("after"), "<false>");
  EXPECT_EQ(player.liveControls, 0);

  ASSERT_TRUE(Run("StartMovie(moviePath, false, true); again = StartMovie(moviePath, false, false)"));
  EXPECT_EQ(player.liveControls, 1);  // the second movie replaced the first
  // An empty path refuses to start and leaves the running movie's control alone.
  ASSERT_TRUE(Run("empty = StartMovie('', false, false)"));
  EXPECT_EQ(Global("empty"), "<false>");
  EXPECT_EQ(player.liveControls, 1);
  script->StopMovieIfOpen();  // the main window was asked to close
  EXPECT_EQ(player.liveControls, 0);

  // With the player unavailable, the start fails and nothing counts as playing.
  player.available = false;
  ASSERT_TRUE(Run("failed = StartMovie(moviePath, false, false); failedPlaying = IsMoviePlaying()"));
  EXPECT_EQ(Global("failed"), "<false>");
  EXPECT_EQ(Global("failedPlaying"), "<false>");
}

TEST_F(MovieTest, SplashWaitsForTheMovieToEnd) {
  player.playing = true;
  // The splash pushes a modal of its own and keeps the coroutine waiting while the player reports
  // that it is playing.
  StartCoroutine("DisplaySplash(moviePath, nil, 0); splashDone = true; WaitForMessage()");
  EXPECT_EQ(manager->GetModalStack().size(), 2u);
  for (int i = 0; i < 3; ++i) {
    time.Advance(5);
    Pump();
  }
  EXPECT_EQ(Global("splashDone"), "<nil>");
  // Once playing stops, the next pump ends the splash. Its modal is popped and its control
  // released.
  player.playing = false;
  time.Advance(5);
  Pump();
  EXPECT_EQ(Global("splashDone"), "<true>");
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
  EXPECT_EQ(player.liveControls, 0);
}

TEST_F(MovieTest, SplashEndsOnAKeyUnlessAbortIsDisabled) {
  player.playing = true;
  StartCoroutine("DisplaySplash(moviePath, nil, 0); first = true;"
                 "gCurrentDefaultStyle = { disableAbort = true }; DisplaySplash(moviePath, nil, 0); second = true;"
                 "WaitForMessage()");
  // The first splash ends on a key press.
  Post(kPressAnyKey, "key");
  Pump();
  EXPECT_EQ(Global("first"), "<true>");
  // With disableAbort set in the default style, the key is ignored. Only CloseWindow ends the
  // second splash, and that takes two pumps.
  Post(kPressAnyKey, "key");
  Pump();
  EXPECT_EQ(Global("second"), "<nil>");
  ASSERT_TRUE(script->DoLuaString("CloseWindow()"));
  Pump();
  Pump();
  EXPECT_EQ(Global("second"), "<true>");
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(MovieTest, SplashWithoutMovieOrImageKeepsItsModal) {
  // With no movie and no image, DisplaySplash returns at once. The splash modal stays on the
  // stack.
  player.available = false;
  StartCoroutine("DisplaySplash(nil, nil, 0); noImage = true;"
                 "while true do WaitForMessage() end");
  EXPECT_EQ(Global("noImage"), "<true>");
  EXPECT_EQ(manager->GetModalStack().size(), 2u);  // without an image the splash stays
}

}  // namespace
