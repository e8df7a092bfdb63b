#pragma once
// The game's home screen: a background pane, the welcome line with the
// current player's name, the menu music, and the buttons play, profile,
// options, credits, quit and the welcome button. It asks for the first
// player's name while there is none and decides where "play" leads.

#include <memory>

#include "core/base/rect.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "game/sound/commonsound.h"
#include "game/ui/boardwidget.h"

class PanePict_t;
struct PlayRoute_t;

extern const TClassDescriptor kMainMenuClass;

class TMainMenu : public TBoardWidget, public CommonSound_t {
 public:
  TMainMenu();
  ~TMainMenu() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TMainMenu"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  bool OnKeyDown(uint8_t, uint32_t) override { return false; }
  void OnModalClosed(TWindow* closed, int32_t result) override;

  void SetWelcomeName();
  // Creates the first-run marker; true unless it existed already. It lives
  // beside the preferences: the data folder is not the game's to write.
  static bool MarkFirstRun();
  static const char* FirstRunMarker() { return "user:wasRun.txt"; }

  bool IsBusy() const { return busy_; }
  const TSharedString& GetShownName() const { return shownName_; }

 private:
  bool OnButton(const TSharedString& name);
  void Play();
  void Follow(const PlayRoute_t& route);

  TextDescriptor_t nameStyle_;
  TPixelRect nameRect_;
  std::unique_ptr<TTextBlock> nameBlock_;
  TSharedString shownName_;
  std::unique_ptr<PanePict_t> pane_;
  TextDescriptor_t welcomeStyle_;
  TPixelRect welcomeRect_;
  std::unique_ptr<TTextBlock> welcomeBlock_;
  TSharedString welcome_;
  bool drawn_ = false;
  bool busy_ = false;
  bool askingFirstName_ = false;
};

// Reloads main.xml and infos.xml ("ReloadAll").
void ReloadGameData();
