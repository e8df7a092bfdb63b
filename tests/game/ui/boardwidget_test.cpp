#include <gtest/gtest.h>

#include "core/files/log.h"
#include "game/ui/animbutton.h"
#include "game/ui/boardwidget.h"
#include "game/story/shadow.h"
#include "game/data/commonvalues.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorplatform.h"
#include "game/host/gameglobals.h"
#include "game/ui/hidingflag.h"
#include "game/util/luaquote.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"
#include "game/story/screenhandover.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/game/sound/soundfixture.h"
#include "tests/game/ui/gamewindowtesting.h"

namespace {

class TestBoard : public TBoardWidget {
 public:
  TestBoard(const char* name, std::vector<std::string>* log, bool draw2d = true)
      : TBoardWidget(name, draw2d), log(log) {}
  bool HandleMessage(TMessage*) override { return false; }
  void OnModalClosed(TWindow* closed, int32_t result) override {
    log->push_back("closed " + std::string(closed ? closed->GetName().CStr() : "-") + " " + std::to_string(result));
  }
  // Loads the shadow picture's description as the window's style gives it.
  void LoadShadow() { PostInit(MapStyle{{"shadow", std::string("pics/shadow;0,0,800,600;0.5;0.6")}}); }
  std::vector<std::string>* log;
};

class FakeArrow : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>&) override {}
  void SetHardwareCursor(bool) override {}
  bool IsArrowShown() const override { return shown; }
  void ShowArrow(bool show) override {
    shown = show;
    ++calls;
  }
  bool shown = false;
  int calls = 0;
};

class BoardTest : public WindowTest {
 protected:
  BoardTest() : L(qxlua::lua_open()) {
    SetWindowManager(&manager);
    SetGameScriptState(L);
    SetCursorPlatform(&arrow);
    shelf.Add("b/n", 40, 20);
    shelf.Add("b/p", 40, 20);
    shelf.Add("b/h", 40, 20);
    shelf.Add("pics/shadow", 800, 600);
    SetAppActive(true);
  }
  ~BoardTest() override {
    FreeModalStack();
    DestroyCursorManager();
    SetCommonFloatReader(nullptr);
    SetCursorPlatform(nullptr);
    SetBoardHidingFlag(false);
  }
  void TearDown() override {
    // Boards unbind their script functions as they go: before the state closes.
    screen->DeleteChildren();
    manager.DeletePendingWindows();
    SetGameScriptState(nullptr);
    qxlua::lua_close(L);
    SetWindowManager(nullptr);
  }
  bool GlobalIsNil(const char* name) {
    qxlua::lua_getglobal(L, name);
    const bool nil = qxlua::lua_isnil(L, -1);
    qxlua::lua_pop(L, 1);
    return nil;
  }
  std::string Button(const char* name, int x) {
    return std::string(name) + ";" + std::to_string(x) + ",0,40,20;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h";
  }

  qxlua::lua_State* L;
  FakeArrow arrow;
  FakeSoundSystem sys;
  PictureShelf shelf;
};

TEST_F(BoardTest, AWindowWithoutButtonsTakesNoMouseEventsAndAsksForFramesWhileActive) {
  TestBoard board("Menu", &log);
  EXPECT_FALSE(board.OnMouseDown({5, 5}));
  EXPECT_FALSE(board.OnMouseUp({5, 5}));
  EXPECT_FALSE(board.OnMouseMove({5, 5}));
  manager.Draw();
  EXPECT_TRUE(board.Update());
  EXPECT_TRUE(manager.IsRedrawNeeded());
}

// Another program has the focus for a while: the window's animation runs on
// from its modal window's tasks, its buttons holding still, and they fade
// again once the focus is back. (An update that answered false meanwhile
// ended the animation for good: the main menu then never finished darkening
// towards a dialog, nor the diary leaving its page.)
TEST_F(BoardTest, TheAnimationOutlastsATimeInTheBackground) {
  auto* board = new TestBoard("Menu", &log);
  PushModal("menu", 800, 600)->AddChild(board, true);
  board->PostInit(MapStyle{});
  AnimButton_t* button = board->AddButton(Button("one", 0));
  board->OnMouseMove({5, 5});
  // The sound system's fake time is the framework's here.
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      sys.now += 100;
      Send(kEventIdle);
    }
  };
  SetAppActive(false);
  frames(3);
  EXPECT_EQ(button->GetFade(), 0.0f);
  SetAppActive(true);
  frames(3);
  EXPECT_GT(button->GetFade(), 0.0f);
  manager.PopModal();
  manager.DeletePendingWindows();
}

TEST_F(BoardTest, MouseDownGoesToTheFirstButtonThatTakesItAndMovesToAll) {
  TestBoard board("Menu", &log);
  AnimButton_t* first = board.AddButton(Button("one", 0));
  AnimButton_t* second = board.AddButton(Button("two", 20));  // overlaps 20..40
  EXPECT_EQ(first->GetOwner(), &board);
  EXPECT_TRUE(board.OnMouseDown({25, 5}));
  EXPECT_TRUE(first->GetPressedFlag());
  EXPECT_FALSE(second->GetPressedFlag());
  EXPECT_TRUE(board.OnMouseMove({25, 5}));
  EXPECT_TRUE(first->IsHovered());
  EXPECT_TRUE(second->IsHovered());
  EXPECT_TRUE(board.OnMouseUp({25, 5}));
  EXPECT_TRUE(board.OnMouseMove({50, 5}));  // only the second: any of them is enough
  EXPECT_FALSE(first->IsHovered());
  EXPECT_FALSE(board.OnMouseMove({500, 5}));
  EXPECT_FALSE(board.OnMouseDown({500, 5}));
}

TEST_F(BoardTest, UpdateAdvancesTheButtonFades) {
  TestBoard board("Menu", &log);
  AnimButton_t* b = board.AddButton(Button("one", 0));
  board.OnMouseMove({5, 5});
  board.Update();
  EXPECT_NEAR(b->GetFade(), 0.15f, 1e-6);
}

// A window under a dialog gets no pointer moves: its lit button must not
// still be lit when the dialog closes over another place, whether the dialog
// let it show (drawn under the dialog) or covered the screen (not drawn).
TEST_F(BoardTest, ButtonsUnderAnotherModalWindowLetGoOfThePointer) {
  for (const bool covering : {false, true}) {
    SCOPED_TRACE(covering ? "under a covering window" : "under a dialog");
    auto* menu = new TestBoard("Menu", &log);
    PushModal("menu", 800, 600)->AddChild(menu, true);
    AnimButton_t* lit = menu->AddButton(Button("one", 0));
    AnimButton_t* pressed = menu->AddButton(Button("two", 100));
    menu->OnMouseMove({5, 5});
    menu->Update();
    ASSERT_TRUE(lit->IsHovered());
    ASSERT_GT(lit->GetFade(), 0.0f);
    menu->OnMouseDown({105, 5});
    ASSERT_TRUE(pressed->GetPressedFlag());
    // Drawn while it is the top window, it keeps what the pointer did.
    menu->DrawAfterChildren();
    EXPECT_TRUE(lit->IsHovered());
    EXPECT_TRUE(pressed->GetPressedFlag());

    auto* dialog = new TestBoard("Dialog", &log);
    TModalWindow* dialogModal = PushModal("dialog", 800, 600);
    dialogModal->AddChild(dialog, true);
    AnimButton_t* ok = dialog->AddButton(Button("ok", 0));
    dialog->OnMouseMove({5, 5});
    if (!covering) menu->DrawAfterChildren();
    dialog->DrawAfterChildren();
    for (AnimButton_t* b : {lit, pressed}) {
      EXPECT_FALSE(b->IsHovered()) << b->GetName().CStr();
      EXPECT_FALSE(b->GetPressedFlag()) << b->GetName().CStr();
      EXPECT_EQ(b->GetFade(), 0.0f) << b->GetName().CStr();
    }
    EXPECT_TRUE(ok->IsHovered());  // the dialog's own buttons follow the pointer

    manager.PopModal();
    manager.DeletePendingWindows();
    shelf.draws.clear();
    menu->Draw();
    ASSERT_EQ(shelf.draws.size(), 2u);
    EXPECT_EQ(shelf.draws[0].name, "b/n");  // drawn plain, not in its hover picture
    menu->OnMouseMove({5, 5});
    EXPECT_TRUE(lit->IsHovered());
    manager.PopModal();
    manager.DeletePendingWindows();
  }
}

TEST_F(BoardTest, DrawRendersTheButtonsInOrderThenAppliesTheArrowRule) {
  GetCursorManager()->SetCustomCursor(false);
  GetCursorManager()->SetCursorByName("b/n", 1, "");
  arrow.shown = true;
  struct Case {
    const char* name;
    bool arrowTouched;
  } cases[] = {{"Menu", true}, {"MainGame", false}};
  for (const Case& c : cases) {
    arrow.shown = true;
    arrow.calls = 0;
    TestBoard board(c.name, &log);
    board.AddButton(Button("one", 0));
    board.AddButton(Button("two", 50));
    shelf.draws.clear();
    board.Draw();
    ASSERT_EQ(shelf.draws.size(), 2u);
    EXPECT_EQ(shelf.draws[0].x, 0);
    EXPECT_EQ(shelf.draws[1].x, 50);
    EXPECT_EQ(arrow.calls, c.arrowTouched ? 1 : 0) << c.name;
  }
}

TEST_F(BoardTest, FrameStepComesFromTheDataTables) {
  struct Case {
    bool hasReader;
    float value;
    int32_t ms;
    float step;
  } cases[] = {{false, 0, 16, 0.016f}, {true, 25, 25, 0.025f}, {true, 0, 16, 0.016f}, {true, -5, 16, 0.016f}};
  for (const Case& c : cases) {
    if (c.hasReader) {
      const float v = c.value;
      SetCommonFloatReader([v](const char* key, float def) { return std::string(key) == "animrate" ? v : def; });
    } else {
      SetCommonFloatReader(nullptr);
    }
    log.clear();
    auto* board = new TestBoard("Menu", &log);
    PushModal("dialog")->AddChild(board, true);
    board->LoadShadow();
    EXPECT_EQ(board->GetFrameStepMs(), c.ms) << c.value;
    EXPECT_FLOAT_EQ(board->GetFrameStep(), c.step) << c.value;
    EXPECT_TRUE(board->GetAnimation()) << c.value;
    board->GetOverlay()->HideAtOnce();
    EXPECT_FLOAT_EQ(board->GetOverlay()->GetAlpha(), 0.6f);  // the style's shadow
    manager.PopModal();
    manager.DeletePendingWindows();
  }
}

TEST_F(BoardTest, ScriptFunctionsFollowTheNewestWindowAndTheHidingFlag) {
  auto older = std::make_unique<TestBoard>("Menu", &log);
  SetBoardHidingFlag(true);
  auto newer = std::make_unique<TestBoard>("Dialog", &log);
  EXPECT_FALSE(GetBoardHidingFlag());  // construction clears it
  EXPECT_TRUE(IsScriptGlobalBoundTo("StartHiding", newer.get()));

  ASSERT_EQ(qxlua::lua_dostring(L, "StartHiding('DoModal(\\'x.lua\\')', true)"), 0);
  EXPECT_TRUE(GetBoardHidingFlag());
  EXPECT_TRUE(newer->GetOverlay()->IsRunning());
  EXPECT_FALSE(older->GetOverlay()->IsRunning());
  newer->GetOverlay()->Update(0.1f);  // no shadow description: dark at once
  EXPECT_EQ(script.scripts, std::vector<std::string>{"DoModal('x.lua')"});
  EXPECT_TRUE(script.pushed.empty());  // run as plain script text
  ASSERT_EQ(qxlua::lua_dostring(L, "StartLighting()"), 0);
  EXPECT_FALSE(GetBoardHidingFlag());
  EXPECT_TRUE(newer->GetOverlay()->IsRunning());

  SetBoardHidingFlag(true);
  older.reset();  // not the binder: the globals stay the newer window's
  EXPECT_FALSE(GetBoardHidingFlag());
  EXPECT_FALSE(GlobalIsNil("StartHiding"));
  newer.reset();
  EXPECT_TRUE(GlobalIsNil("StartHiding"));
  EXPECT_TRUE(GlobalIsNil("StartLighting"));
  EXPECT_NE(qxlua::lua_dostring(L, "StartLighting()"), 0);  // calling nil: a script error
}

TEST_F(BoardTest, DialogModes) {
  struct Case {
    int32_t mode;
    bool opensAtOnce;
    bool darkAtOnce;
    bool lightsOnClose;
  } cases[] = {
      {0, true, false, false},
      {3, false, false, true},
      {4, true, true, true},
  };
  for (const Case& c : cases) {
    auto* opener = new TestBoard("Menu", &log);
    screen->AddChild(opener, true);
    opener->LoadShadow();
    ShadowOverlay_t* overlay = opener->GetOverlay();
    script.scripts.clear();
    script.pushed.clear();
    GetModalStack()->DoModalScript(opener, "scripts/yesno.lua", c.mode);
    EXPECT_EQ(script.scripts.size(), c.opensAtOnce ? 1u : 0u) << c.mode;
    EXPECT_EQ(overlay->IsRunning(), c.mode == 3) << c.mode;
    EXPECT_FLOAT_EQ(overlay->GetAlpha(), c.darkAtOnce ? 0.6f : 0.0f) << c.mode;
    if (c.mode == 3) {
      EXPECT_FALSE(overlay->Update(0.25f));
      EXPECT_TRUE(script.scripts.empty());  // not dark yet
      EXPECT_TRUE(overlay->Update(0.25f));
    }
    ASSERT_EQ(script.scripts.size(), 1u) << c.mode;
    EXPECT_EQ(script.scripts[0], "DoModal('scripts/yesno.lua')");
    ASSERT_EQ(script.pushed.size(), 1u);
    EXPECT_EQ(script.pushed[0], opener);  // created with the opener as parent
    ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);
    EXPECT_EQ(GetModalStack()->GetEntries()[0].mode, c.mode);

    // The dialog the script would have opened.
    TModalWindow* dialog = PushModal("yesno");
    log.clear();
    GetModalStack()->PopModal(dialog, 2, true);
    EXPECT_NE(manager.GetTopModal(), dialog) << c.mode;
    EXPECT_EQ(overlay->IsRunning(), c.lightsOnClose) << c.mode;  // brightening
    EXPECT_EQ(log, std::vector<std::string>{"closed yesno 2"}) << c.mode;
    EXPECT_TRUE(GetModalStack()->GetEntries().empty());
    manager.DeletePendingWindows();
    screen->DeleteChildren();
  }
}

TEST_F(BoardTest, ClosingWithoutCloseLeavesTheDialogButBrightensAndReports) {
  auto* opener = new TestBoard("Menu", &log);
  screen->AddChild(opener, true);
  opener->LoadShadow();
  GetModalStack()->DoModalScript(opener, "scripts/yesno.lua", 3);
  opener->GetOverlay()->Update(0.5f);
  TModalWindow* dialog = PushModal("yesno");
  EXPECT_FALSE(opener->GetOverlay()->IsRunning());
  log.clear();
  GetModalStack()->PopModal(dialog, 1, false);
  EXPECT_EQ(manager.GetTopModal(), dialog);
  EXPECT_TRUE(opener->GetOverlay()->IsRunning());
  EXPECT_EQ(log, std::vector<std::string>{"closed yesno 1"});
}

TEST_F(BoardTest, PopOnAnEmptyStackOrForAGoneOpenerIsHarmless) {
  GetModalStack()->PopModal(nullptr, 0, true);
  EXPECT_EQ(manager.GetTopModal(), screen);

  auto* opener = new TestBoard("Menu", &log);
  GetModalStack()->Add(opener, 3);
  delete opener;
  log.clear();
  TModalWindow* dialog = PushModal("options");
  GetModalStack()->PopModal(dialog, 0, true);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(GetModalStack()->GetEntries().empty());
}

TEST_F(BoardTest, PushWithShadowRunsPlainScriptText) {
  TestBoard opener("MainGame", &log);
  GetModalStack()->PushWithShadow(&opener, "TestQuitFromGame()", 0);
  EXPECT_EQ(script.scripts, std::vector<std::string>{"TestQuitFromGame()"});
  EXPECT_TRUE(script.pushed.empty());
  GetModalStack()->PushWithShadow(&opener, "TestGameAsk2Map()", 3);
  EXPECT_EQ(script.scripts.size(), 1u);
  EXPECT_TRUE(opener.GetOverlay()->IsRunning());
  opener.GetOverlay()->Update(0.1f);  // without a shadow description: dark at the first step
  EXPECT_EQ(script.scripts.back(), "TestGameAsk2Map()");
  EXPECT_TRUE(script.pushed.empty());
  EXPECT_EQ(GetModalStack()->GetEntries().size(), 2u);
}

TEST_F(BoardTest, ScriptPathsArePassedAsQuotedLiterals) {
  TestBoard opener("Menu", &log);
  GetModalStack()->DoModalScript(&opener, "x'); os.exit('", 0);
  ASSERT_EQ(script.scripts.size(), 1u);
  EXPECT_EQ(script.scripts[0], "DoModal('x\\'); os.exit(\\'')");
  const char* texts[] = {"plain", "it's", "back\\slash", "line\nbreak", "quote\"d", "\x01\x39", ""};
  for (const char* t : texts) {
    const std::string code = "probe = " + LuaQuote(t);
    ASSERT_EQ(qxlua::lua_dostring(L, code.c_str()), 0) << code;
    qxlua::lua_getglobal(L, "probe");
    EXPECT_EQ(std::string(qxlua::lua_tostring(L, -1), qxlua::lua_strlen(L, -1)), t);
    qxlua::lua_pop(L, 1);
  }
}

// A board that hears which of its buttons a key pressed.
class KeyBoard : public TestBoard {
 public:
  using TestBoard::TestBoard;
  bool OnMessage(TMessage* message) override {
    if (message->GetType() == kButtonPress) pressed.push_back(message->GetName().CStr());
    return true;
  }
  std::vector<std::string> pressed;
};

// Enter presses the way on, Escape the way back; a panel with a single way
// on and no way back takes both keys as that way. Hidden or disabled
// buttons are no way, and other keys press nothing.
TEST_F(BoardTest, EnterAndEscapePressTheWaysOnAndBack) {
  struct Case {
    const char* what;
    std::vector<const char*> buttons;  // "-name": hidden, "!name": disabled
    const char* onEnter;               // empty: not taken
    const char* onEscape;
  };
  const Case cases[] = {
      {"a question's OK and cancel", {"ok", "cancel"}, "ok", "cancel"},
      {"the way back first, the OK after it", {"b_cancel", "b_ok"}, "b_ok", "b_cancel"},
      {"a message with OK alone", {"ok"}, "ok", "ok"},
      {"yes and no: no way on", {"yes", "no"}, "", "no"},
      {"a screen's menu button", {"menu", "hint"}, "", "menu"},
      {"no way at all", {"hint", "start"}, "", ""},
      {"a hidden OK is no way", {"-ok", "back"}, "", "back"},
      {"a disabled way back leaves the single way on", {"ok", "!cancel"}, "ok", "ok"},
      {"two ways on are not a single way", {"ok", "ok"}, "ok", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyBoard board("Dialog", &log);
    int x = 0;
    for (const char* name : c.buttons) {
      const bool hidden = name[0] == '-', disabled = name[0] == '!';
      AnimButton_t* b = board.AddButton(Button(name + (hidden || disabled ? 1 : 0), x += 50));
      ASSERT_NE(b, nullptr);
      if (hidden) b->SetVisible(false);
      if (disabled) b->SetDisabled(true);
    }
    for (const auto& [key, expected] : {std::pair{uint8_t(13), c.onEnter}, std::pair{uint8_t(27), c.onEscape}}) {
      board.pressed.clear();
      EXPECT_EQ(board.OnKeyDown(key, 0), *expected != 0) << int(key);
      EXPECT_EQ(board.pressed, *expected ? std::vector<std::string>{expected} : std::vector<std::string>{}) << int(key);
    }
    board.pressed.clear();
    for (uint8_t key : {uint8_t('A'), uint8_t(' '), uint8_t(8)}) EXPECT_FALSE(board.OnKeyDown(key, 0)) << int(key);
    EXPECT_TRUE(board.pressed.empty());
  }
}

TEST_F(BoardTest, AdoptedButtonsAreNotDeletedWhenTheWindowDoesNotOwnThem) {
  std::unique_ptr<AnimButton_t> a(CreateAnimButton(Button("a", 0), nullptr, 5));
  std::unique_ptr<AnimButton_t> b(CreateAnimButton(Button("b", 50), nullptr, 5));
  {
    TestBoard board("MainGame", &log);
    board.AddButton(Button("own", 100));
    board.AdoptButtons({a.get(), nullptr, b.get()}, false);
    EXPECT_FALSE(board.OwnsButtons());
    ASSERT_EQ(board.GetButtons().size(), 2u);
    EXPECT_EQ(a->GetOwner(), &board);
  }
  EXPECT_EQ(a->GetOwner(), nullptr);
  EXPECT_EQ(b->GetOwner(), nullptr);
}

TEST_F(BoardTest, SmallHelpers) {
  EXPECT_EQ(TextAlignFlags(1, 2), 9);
  EXPECT_EQ(TextAlignFlags(3, 0), 0);
  EXPECT_EQ(TextAlignFlags(2, 1), 6);
  EXPECT_EQ(TextAlignFlags(0, 3), 0);

  MapStyle style{{"w", 12.9}, {"n", -3.7}, {"big", 1e12}, {"s", std::string("x")}};
  EXPECT_EQ(GetStyleInt(style, "w", 5), 12);
  EXPECT_EQ(GetStyleInt(style, "n", 5), -3);
  EXPECT_EQ(GetStyleInt(style, "missing", 5), 5);
  EXPECT_EQ(GetStyleInt(style, "big", 5), 5);
  EXPECT_EQ(GetStyleInt(style, "s", 5), 5);

  TPixelRect r;
  SetRectValues(r, 1, 2, 3, 4);
  EXPECT_EQ(r, TPixelRect(1, 2, 3, 4));

  AnimButton_t* p[4] = {reinterpret_cast<AnimButton_t*>(8), reinterpret_cast<AnimButton_t*>(16),
                        reinterpret_cast<AnimButton_t*>(24), reinterpret_cast<AnimButton_t*>(32)};
  std::vector<AnimButton_t*> list{p[0], p[1], p[0], p[2]};
  EraseMatchingPointers(list, {p[0], p[3], p[2]});
  EXPECT_EQ(list, (std::vector<AnimButton_t*>{p[1], p[0]}));
  FreeButtonVector(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.capacity(), 0u);
}

TEST_F(BoardTest, ShadowTransitionPreparesThenFadesAndOpensTheShadow) {
  TShadow::FadingIn = false;
  TShadow::RunScriptAsText = true;
  TestBoard window("MainMenu", &log);
  window.SetName("mainmenu");
  RunShadowTransition(&window, "scripts/maingame.lua");
  // The transition pops the board's name, whatever the window is called.
  EXPECT_EQ(TShadow::PopName, "MainMenu");
  EXPECT_EQ(TShadow::NextScript, "scripts/maingame.lua");
  EXPECT_TRUE(TShadow::FadingIn);
  EXPECT_FALSE(TShadow::RunScriptAsText);
  EXPECT_EQ(TShadow::Background, TSharedString("backgrounds/sh1"));
  EXPECT_EQ(script.scripts, (std::vector<std::string>{"if(not(StartSoundFade == nil)) then StartSoundFade(); end",
                                                      "DoModal('scripts/shadow.lua')"}));
  EXPECT_EQ(script.pushed, (std::vector<TWindow*>{&window, &window}));
}

}  // namespace

namespace {

// A dialog answers the record of the window it lies on; a question a script
// opened on its own over that dialog (the close button's) leaves the record
// for the dialog, and a window that darkens towards one dialog opens no
// second one.
TEST_F(BoardTest, ADialogAnswersTheRecordOfTheWindowItLiesOn) {
  auto* opener = new TestBoard("Menu", &log);
  screen->AddChild(opener, true);
  opener->LoadShadow();
  GetModalStack()->DoModalScript(opener, "scripts/chooseplayer.lua", 3);
  GetModalStack()->DoModalScript(opener, "scripts/options.lua", 3);  // while it darkens
  GetModalStack()->PushWithShadow(opener, "TestQuitFromGame()", 3);
  opener->GetOverlay()->Update(0.5f);
  EXPECT_EQ(script.scripts, std::vector<std::string>{"DoModal('scripts/chooseplayer.lua')"});
  ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);

  TModalWindow* listModal = PushModal("list");
  auto* list = new TestBoard("List", &log);
  list->SetName("List");
  listModal->AddChild(list, true);
  TModalWindow* questionModal = PushModal("question");
  auto* question = new TestBoard("YesNo", &log);
  questionModal->AddChild(question, true);
  log.clear();
  GetModalStack()->PopModal(question, 2, true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager.GetTopModal(), listModal);
  EXPECT_FALSE(opener->GetOverlay()->IsRunning());  // still dark
  ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);

  GetModalStack()->PopModal(list, 3, true);
  EXPECT_EQ(log, std::vector<std::string>{"closed List 3"});
  EXPECT_TRUE(opener->GetOverlay()->IsRunning());  // brightening
  EXPECT_TRUE(GetModalStack()->GetEntries().empty());
  EXPECT_EQ(manager.GetTopModal(), screen);
}

// A dialog taken down unanswered (its script failed, or it showed no way
// out) answers its opener's record as a "no", in every mode, one opened at
// once too, which is taken down before its opening script returns: the
// opener lights again, hears of it, and no record stays. One a script
// opened on its own over another dialog leaves that dialog's record.
TEST_F(BoardTest, ADialogTakenDownAnswersItsOpenersRecordAsANo) {
  for (const int32_t mode : {0, 3, 4}) {
    SCOPED_TRACE(mode);
    auto* opener = new TestBoard("Menu", &log);
    screen->AddChild(opener, true);
    opener->LoadShadow();
    script.whileRunning = [this] {
      TModalWindow* dialog = PushModal("scripts/yesno.lua");
      GetModalStack()->TakenDown(dialog);
      manager.PopModal();
    };
    log.clear();
    GetModalStack()->DoModalScript(opener, "scripts/yesno.lua", mode);
    if (mode == 3) opener->GetOverlay()->Update(0.5f);  // dark: the dialog's script runs
    script.whileRunning = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"closed scripts/yesno.lua 2"});
    EXPECT_TRUE(GetModalStack()->GetEntries().empty());
    EXPECT_EQ(opener->GetOverlay()->IsRunning(), mode != 0);  // brightening
    EXPECT_EQ(manager.GetTopModal(), screen);
    manager.DeletePendingWindows();
    screen->DeleteChildren();
  }

  auto* opener = new TestBoard("Menu", &log);
  screen->AddChild(opener, true);
  GetModalStack()->Add(opener, 0);
  TModalWindow* listModal = PushModal("list");
  listModal->AddChild(new TestBoard("List", &log), true);
  TModalWindow* question = PushModal("question");
  log.clear();
  GetModalStack()->TakenDown(question);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(GetModalStack()->GetEntries().size(), 1u);
  while (manager.GetTopModal() != screen) manager.PopModal();
  manager.DeletePendingWindows();
}

}  // namespace
