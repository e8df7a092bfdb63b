#pragma once
// The base of every mini-game window: the shared side pane, panel picture and
// text, the menu, skip, start and hint buttons, the hint charge, the tutor,
// the music, the pause while the program is in the background, the skip
// dialog, the win message and the single way out. A game adds its data, its
// drawing, its input and its win test, reports the win through
// ShowWinMessage and leaves through CloseGame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/base/sharedstring.h"
#include "game/ui/boardwidget.h"
#include "game/sound/commonsound.h"
#include "game/minigames/buttonswop.h"
#include "game/minigames/minigamehooks.h"
#include "game/minigames/minigamesettings.h"

class TClock;
class TXmlNode;

class AnimHintObj_t;
class PanePict_t;
class ParticlesSystem_t;
class TSound;
class TTask;
class TTextBlock;
class TTexture;

class TMiniGameWidget : public TBoardWidget, public CommonSound_t, public MiniGameTutorListener_t {
 public:
  explicit TMiniGameWidget(const TSharedString& name);
  ~TMiniGameWidget() override;

  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  // The games call it first. True keeps the animation task: a pause never
  // ends it, or the game would stand still for good after resuming.
  bool Update() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseButton(const TPixelPoint& point, int32_t button) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  // The tutor window's buttons take Enter and Escape first, as they take clicks.
  bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage* message) override { return OnMessage(message); }
  void OnModalClosed(TWindow* closed, int32_t result) override;
  void OnTutorFinished() override;

  virtual void DrawCommon(bool drawTutor);
  virtual void SetGameWin() {}
  virtual void RefreshTextures();
  // Idempotent: only the first call hands over to the next screen.
  virtual void CloseGame();
  virtual void RestoreCursor() {}
  virtual bool ShowHint() { return false; }
  virtual void RestartGame(bool full) {}

  bool ShowWinMessage(const TSharedString& label);
  // The level's data cannot be read or holds nothing to play (MarkUnplayable):
  // the game plays nothing, and Update tells the player in place of a win
  // once the screen is lit; the notice's OK leaves through CloseGame as
  // after a win. Games return from their Update after the base's while it
  // is true, so damage never plays on into a win.
  bool IsUnplayable() const { return unplayable_; }
  void StartGame(bool finishTutorStep);
  void SetSkipState(int32_t state) { skipState_ = state; }
  int32_t GetSkipState() const { return skipState_; }
  // True when the point is not over the game's field.
  bool UpdateGameCursor(const TPixelPoint& point, const TSharedString& fieldCursor,
                        const TSharedString& otherCursor, const TPixelPoint& fieldHotSpot);
  bool ClickHint(const TPixelPoint& point);
  void PlayNamedSound(const TSharedString& name);
  static const char* GetDefaultCursorName() { return "cursor/cursor"; }

  bool IsPaused() const { return paused_; }
  bool IsStarted() const { return started_ != 0; }
  bool IsClosing() const { return closing_; }
  // Chosen on the map: the game goes back there when it ends.
  bool IsFromMap() const { return fromMap_; }
  bool IsMenuOpen() const { return menuOpen_; }
  const MiniGameSettings_t& GetSettings() const { return settings_; }
  MiniGameTutor_t* GetTutor() const { return tutor_.get(); }
  PanePict_t* GetPane() const { return pane_.get(); }
  AnimButton_t* GetSkipButton() const { return skipButton_; }
  AnimButton_t* GetStartButton() const { return startButton_; }
  AnimButton_t* GetMenuButton() const { return menuButton_; }
  AnimButton_t* GetHintButton() const { return hintButton_; }
  AnimHintObj_t* GetHintObject() const { return hintObject_.get(); }
  const ButtonSwop_t& GetSkipReveal() const { return skipReveal_; }
  const TSharedString& GetExitShadowTexture() const { return exitShadowTexture_; }
  const TSharedString& GetCurrentCursorName() const { return cursorName_; }
  const std::string& GetMusicTrack() const { return musicTrack_; }
  TTextBlock* GetPauseText() const { return pauseText_.get(); }

  // The generator every mini-game window shares for the music choice.
  static double NextSharedRandom();
  // Tests start it again from its fixed seed.
  static void ResetSharedRandom();

 protected:
  // The game's info pop-up offers a retry: answer 3 restarts the level, and
  // closing the pop-up never reaches the skip and menu answers.
  bool infoRetryRestarts_ = false;

  // Binds "SetGameWin" and "RestartGame" to this window (the numbered games);
  // the destructor unbinds them.
  void PublishGameScriptFunctions();
  // The named games' data: the file the style's "XML_location" names, read into
  // document; its "Main" element, or null with a logged error when the file
  // cannot be read whole or has none, and the game is then unplayable.
  const TXmlNode* LoadGameData(const TWindowStyle& style, TXmlNode& document);
  // A game's loader found its data unreadable or with nothing to play.
  void MarkUnplayable() { unplayable_ = true; }
  // The file LoadGameData read last: numbers read from it are logged with
  // its name while a datanumber::FileScope of it lives.
  const char* GameDataName() const { return gameDataName_.c_str(); }
  // The named games clear the shared "gameover" mark when they close.
  static void ClearGameOverMark();
  // The numbered games cover the whole display, whatever its mode.
  void FitToDisplay();
  // A game clock set back to 0 and running.
  static void RestartClock(TClock& clock);
  void SetCursor(const TSharedString& name);
  // A game's own sound, played by name through PlayNamedSound.
  void AddNamedSound(const std::string& name, const TSharedString& path);
  void StopSkipReveal() { skipReveal_.Forget(); }
  // DrawCommon in two parts, for a game that draws between them: everything
  // up to the tutor, then the shadow overlay and the pause caption.
  void DrawCommonUnderOverlay(bool drawTutor);
  void DrawCommonOverlay();
  // A game whose level names its own pane and panel text place.
  void ReplacePane(std::unique_ptr<PanePict_t> pane);
  void SetPanelTextRect(const TPixelRect& rect) { panelTextRect_ = rect; }

  TSharedString gameXmlPath_;
  bool hintEnabled_ = false;
  // Games that start without waiting set it false in their Init.
  bool waitForStart_ = true;
  bool startOnTutorEnd_ = false;
  bool customCursor_ = false;
  bool winShown_ = false;
  std::shared_ptr<TTexture> panelImage_;
  TSharedString panelTextString_;
  ParticlesSystem_t* particles_ = nullptr;  // set by a game; owned: deleted with the window

 private:
  void LeaveForMainMenu();
  // True once the notice is shown; false while the screen is still dark.
  bool ShowDataProblemMessage();

  MiniGameSettings_t settings_;
  TTask* refreshTask_ = nullptr;  // owned by the platform's restore list
  int32_t skipState_ = 0;
  std::unique_ptr<MiniGameTutor_t> tutor_;
  std::unique_ptr<AnimHintObj_t> hintObject_;
  bool winEventSent_ = false;
  std::map<std::string, std::shared_ptr<TSound>> sounds_;
  AnimButton_t* skipButton_ = nullptr;
  AnimButton_t* startButton_ = nullptr;
  AnimButton_t* menuButton_ = nullptr;
  AnimButton_t* hintButton_ = nullptr;
  TPixelPoint panelImagePos_;
  int32_t started_ = 0;
  std::unique_ptr<TTextBlock> panelText_;
  TPixelRect panelTextRect_;
  std::unique_ptr<PanePict_t> pane_;
  ButtonSwop_t skipReveal_;
  bool paused_ = false;
  std::unique_ptr<TTextBlock> pauseText_;
  TPixelRect pauseTextRect_;
  TSharedString exitShadowTexture_;
  bool menuOpen_ = false;
  float swopTime_ = 0;
  TSharedString diarySheetAfterDone_;
  bool continueMusic_ = false;
  TPixelPoint buttonShift_;
  bool cheatUsed_ = false;
  int32_t cheat_ = 0;
  bool savedCursorMode_ = false;
  bool closing_ = false;
  bool fromMap_ = false;
  bool unplayable_ = false;
  bool unplayableTold_ = false;
  TSharedString cursorName_;
  std::string musicTrack_;
  mutable std::string gameDataName_;
};
