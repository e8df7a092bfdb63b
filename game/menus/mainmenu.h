#pragma once
// The game's home screen: a background pane, an animated picture set with
// particle emitters (the "pictsFile"), the welcome line with the current
// player's name, the menu music, and the buttons play, profile, options,
// credits, quit and the welcome button. It asks for the first player's name
// while there is none and decides where "play" leads.

#include <memory>

#include "core/base/rect.h"
#include "core/runtime/task.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "game/sound/commonsound.h"
#include "game/ui/boardwidget.h"

class EmitterManager_t;
class MenuDecorations_t;
class PanePict_t;
class PictMix_t;
struct PictMixDesc_t;
struct PlayRoute_t;
class TMainMenu;

// Re-cuts the menu's animated pictures and reloads its emitters once the
// display has been restored; it stays in the restore list until the menu
// removes it.
class MainMenuTextureRefreshTask_t : public TTask {
 public:
  explicit MainMenuTextureRefreshTask_t(TMainMenu* menu) : menu_(menu) {}
  bool Run() override;

 private:
  TMainMenu* menu_;
};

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
  // The darkening lies over the menu's own child windows too (the script's
  // buttons beside the menu's), as a dialog's shade does.
  void DrawAfterChildren() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  // With main.xml's cheat setting on, kKeyEnterLevel opens the developer's
  // location chooser ("scripts/enterlevel.lua"); every key goes on unhandled.
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  enum : uint8_t { kKeyEnterLevel = 'L' };
  void OnModalClosed(TWindow* closed, int32_t result) override;
  const char* UnsettledReason() const override;

  void SetWelcomeName();
  // Creates the first-run marker; true unless it existed already. It lives
  // beside the preferences: the data folder is not the game's to write.
  static bool MarkFirstRun();
  static const char* FirstRunMarker() { return "user:wasRun.txt"; }

  bool IsBusy() const { return busy_; }
  const TSharedString& GetShownName() const { return shownName_; }
  const PictMix_t* GetPictures() const { return picts_.get(); }
  EmitterManager_t* GetEmitters() const { return emitters_.get(); }
  const MenuDecorations_t* GetDecorations() const { return decorations_.get(); }
  void RefreshTextures();

 private:
  void LoadPictures();
  bool OnButton(const TSharedString& name);
  void Play();
  void Follow(const PlayRoute_t& route);
  // A notice's dialog over the menu; its words come as a plain message
  // when the dialog cannot be shown.
  void OpenNotice(const char* script, const TSharedString& words);

  TextDescriptor_t nameStyle_;
  TPixelRect nameRect_;
  std::unique_ptr<TTextBlock> nameBlock_;
  TSharedString shownName_;
  std::unique_ptr<PanePict_t> pane_;
  TextDescriptor_t welcomeStyle_;
  TPixelRect welcomeRect_;
  std::unique_ptr<TTextBlock> welcomeBlock_;
  TSharedString welcome_;
  TSharedString pictsFile_;
  // The picture set keeps pointing at its description: both live as long.
  std::unique_ptr<PictMixDesc_t> pictsDesc_;
  std::unique_ptr<PictMix_t> picts_;
  std::unique_ptr<EmitterManager_t> emitters_;
  std::unique_ptr<MenuDecorations_t> decorations_;
  // Owned by the platform's restore list while it is there.
  MainMenuTextureRefreshTask_t* refreshTask_ = nullptr;
  bool drawn_ = false;
  bool busy_ = false;
  bool askingFirstName_ = false;
};

// Reloads main.xml and infos.xml ("ReloadAll").
void ReloadGameData();
