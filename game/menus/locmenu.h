#pragma once
// The pause menus over a location ("LocMenu") and over a mini-game
// ("LocMenuMiniGame"): back to the game (result 5), the options, or after a
// yes/no question to the main menu (result 6). The window below acts on the
// result. "GameMenu" is a plain window of the same family.

#include "game/ui/boardwidget.h"

extern const TClassDescriptor kLocMenuClass;
extern const TClassDescriptor kLocMenuMiniGameClass;
extern const TClassDescriptor kGMenuClass;

class TLocMenu : public TBoardWidget {
 public:
  enum : int32_t { kBackToGame = 5, kToMainMenu = 6 };

  TLocMenu();
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TLocMenu"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  void OnModalClosed(TWindow* closed, int32_t result) override;

 protected:
  // The yes/no question asked before leaving for the main menu.
  void AskToLeave(const char* bodyLabel);
};

class TLocMenuMiniGame : public TLocMenu {
 public:
  TLocMenuMiniGame();
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TLocMenuMiniGame"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
};

class TGMenu : public TWindow {
 public:
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TGMenu"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }
};
