#pragma once
// Dialogs of the menus driven through the window manager: a script state for
// the board globals, a cursor without a display, button pictures, and an
// opener that logs the notices the modal stack gives it.

#include <string>
#include <vector>

#include "game/ui/boardwidget.h"
#include "game/data/commonvalues.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorplatform.h"
#include "game/host/gameglobals.h"
#include "game/ui/hidingflag.h"
#include "game/ui/modalstack.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/game/ui/gamewindowtesting.h"

class OpenerBoard : public TBoardWidget {
 public:
  explicit OpenerBoard(std::vector<std::string>* notices) : TBoardWidget("Menu", true), notices(notices) {
    SetName("Menu");
  }
  bool HandleMessage(TMessage*) override { return false; }
  void OnModalClosed(TWindow* closed, int32_t result) override {
    notices->push_back(std::string(closed ? closed->GetName().CStr() : "-") + " " + std::to_string(result));
  }
  std::vector<std::string>* notices;
};

class QuietArrow : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>&) override {}
  void SetHardwareCursor(bool) override {}
  bool IsArrowShown() const override { return false; }
  void ShowArrow(bool) override {}
};

class MenuTest : public WindowTest {
 protected:
  MenuTest() : L(qxlua::lua_open()) {
    SetWindowManager(&manager);
    SetGameScriptState(L);
    SetCursorPlatform(&arrow);
    for (const char* name : {"b/n", "b/p", "b/h", "pics/shadow"}) shelf.Add(name, 40, 20);
    SetAppActive(true);
  }
  ~MenuTest() override {
    FreeModalStack();
    DestroyCursorManager();
    SetCommonFloatReader(nullptr);
    SetCursorPlatform(nullptr);
    SetBoardHidingFlag(false);
  }
  void TearDown() override {
    // Boards unbind their script functions as they go: before the state closes.
    while (manager.GetTopModal() && manager.GetTopModal() != screen) manager.PopModal();
    screen->DeleteChildren();
    manager.DeletePendingWindows();
    SetGameScriptState(nullptr);
    qxlua::lua_close(L);
    SetWindowManager(nullptr);
  }

  // A button 40 x 20 at (x, 0).
  static std::string Button(const char* name, int x) {
    return std::string(name) + ";" + std::to_string(x) + ",0,40,20;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h";
  }
  OpenerBoard* AddOpener(bool shadow) {
    auto* opener = new OpenerBoard(&notices);
    screen->AddChild(opener, true);
    MapStyle style;
    if (shadow) style.values["shadow"] = std::string("pics/shadow;0,0,800,600;0.5;0.6");
    opener->PostInit(style);
    return opener;
  }
  // The dialog window in a modal window of its own, as its script makes it.
  template <class T>
  T* OpenDialog(MapStyle style, const char* modalName = "dialog") {
    TModalWindow* modal = PushModal(modalName, 800, 600);
    auto* dialog = new T;
    modal->AddChild(dialog, true);
    style.values["w"] = 800.0;
    style.values["h"] = 600.0;
    dialog->Init(style);
    dialog->PostInit(style);
    return dialog;
  }
  void Click(int32_t x, int32_t y) {
    Send(kEventMouseMove, x, y);
    Send(kEventLeftDown, x, y);
    Send(kEventLeftUp, x, y);
  }
  void Key(int32_t code) { Send(kEventKeyDown, 0, 0, code & 0xFF); }
  void Char(int32_t code) { Send(kEventWideChar, 0, 0, code); }
  void Type(const std::string& text) {
    for (unsigned char c : text) Char(c);
  }
  // Popped windows go at the start of the next event.
  void Settle() {
    Send(kEventIdle);
    manager.DeletePendingWindows();
  }

  qxlua::lua_State* L;
  QuietArrow arrow;
  PictureShelf shelf;
  std::vector<std::string> notices;
};
