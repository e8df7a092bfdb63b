#pragma once
// The hidden-object screen's window (type "MainGame"). Thin: it owns or
// borrows one scene, forwards drawing, the frame update, the mouse, messages
// and dialog results to it, pauses the scene while the program is inactive
// (the first button-up resumes), binds three script functions to the newest
// window and offers developer keys when main.xml's Common "Cheet" is 1.
// Main thread only.

#include <cstdint>

#include "core/base/sharedstring.h"
#include "game/ui/boardwidget.h"

class MainGameRes_t;

extern const TClassDescriptor kMainGameClass;

class TMainGame : public TBoardWidget {
 public:
  // Developer keys (with "Cheet" 1): pause, finish every item, charge the hint.
  enum : uint8_t { kKeyPause = 'P', kKeyFinish = 'F', kKeyHint = 'H' };

  TMainGame();
  ~TMainGame() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TMainGame"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  bool Activate() override { return true; }
  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage* message) override { return OnMessage(message); }
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  const char* UnsettledReason() const override;
  bool OnMouseButton(const TPixelPoint& point, int32_t button) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  void OnModalClosed(TWindow* closed, int32_t result) override;
  // Its buttons; a location that cannot be played has none, but its notice
  // (opened at the first update) leads back to the main menu.
  bool ShowsWayOut(const TPixelRect& reach) const override;

  // Bound script functions.
  void ProcessGameClose(bool unused);
  void ProcessGameReplay();
  void SetGameVFFin();
  // The notice of a location that cannot be played was closed: to the main menu.
  void LeaveUnplayableLocation();

  // Where the scene leaves to (sceneplay's leaving code).
  void LeaveLocation();
  void GoToNextLocation();
  void GoToLocation(const TSharedString& name);
  static void ClearBreakRequest();

  // The window deletes its scene when it goes (a preloaded scene replaced while shown).
  void TakeSceneOwnership() { ownsScene_ = true; }

  MainGameRes_t* GetScene() const { return scene_; }
  bool IsPaused() const { return paused_; }
  bool OwnsScene() const { return ownsScene_; }
  int32_t GetDeveloperFlag() const { return developerFlag_; }

 private:
  void Pause();
  void Resume();
  void GoToMainMenu();
  // Forgets the preloaded scene: this window owns (and deletes) its scene from now on.
  void OwnSceneFromNowOn();

  MainGameRes_t* scene_ = nullptr;
  bool paused_ = false;
  // The notice of a location that cannot be played is open or was closed.
  bool unplayableTold_ = false;
  bool leaving_ = false;
  bool ownsScene_ = false;
  int32_t developerFlag_ = 0;
};

// The scene loaded ahead by the main menu or the diary, taken over by the next window.
void SetMainGameRes(MainGameRes_t* scene);
MainGameRes_t* GetMainGameRes();
void SaveMainGameRes();
int32_t GetMainGameWindowCount();
void SetGameFinMsgId(const TSharedString& id);
const TSharedString& GetGameFinMsgId();
