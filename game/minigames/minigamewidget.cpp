/*
 * Holds the behaviour every mini-game window shares. On construction it chooses the level and
 * records the game as the story's last mini-game, unless the game was opened from the map.
 * PostInit loads the shared settings and builds the common buttons, pane, hint object, texts and
 * tutor. Mouse input goes first to the base board, then to the tutor, then to the hint object.
 * Update pauses when the application loses focus, and StartGame hands over to the subclass through
 * RestartGame. A game ends through ShowWinMessage, which also feeds the tutor its events, and
 * through CloseGame, which picks the next screen.
 */
#include "game/minigames/minigamewidget.h"

#include <cstdint>

#include "core/base/mersennetwister.h"
#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "core/graphics/texture.h"
#include "core/runtime/clock.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/message.h"
#include "core/runtime/platform.h"
#include "core/runtime/task.h"
#include "core/sound/sound.h"
#include "core/text/textblock.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/data/commonvalues.h"
#include "game/ui/cursormanager.h"
#include "game/ui/cursorplatform.h"
#include "game/data/descriptors.h"
#include "game/host/gameglobals.h"
#include "game/host/gamehost.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/minigames/minigamelevel.h"
#include "game/particles/particlessystem.h"
#include "game/ui/modalstack.h"
#include "game/play/panepict.h"
#include "game/util/scriptglobals.h"
#include "game/data/xmldocs.h"
#include "game/story/screenhandover.h"
#include "lua/lua.h"

namespace {

// Restore task that PostInit registers with the platform; it reloads the particle textures through
// RefreshTextures. It holds a raw pointer to the window, so the destructor removes the task from
// the platform.
class MiniGameTextureRefreshTask_t : public TTask {
 public:
  explicit MiniGameTextureRefreshTask_t(TMiniGameWidget* window) : window_(window) {}
  bool Run() override {
    window_->RefreshTextures();
    return true;
  }

 private:
  TMiniGameWidget* window_;
};

// One generator shared by all mini-game windows. ResetSharedRandom replaces it with a newly
// constructed one, so its sequence starts over.
TMersenneTwister& SharedRandom() {
  static TMersenneTwister generator;
  return generator;
}

// The closed windows whose result codes OnModalClosed reads as a yes or no answer.
bool IsDialogAnswerWindow(const TWindow* closed) {
  if (!closed) return false;
  const TSharedString& name = closed->GetName();
  return name == "YesNo" || name == "LocMenuMiniGame";
}

int ScriptSetGameWin(qxlua::lua_State*, void* object) {
  static_cast<TMiniGameWidget*>(object)->SetGameWin();
  return 0;
}

int ScriptRestartGame(qxlua::lua_State* L, void* object) {
  // The script's first argument, read as a boolean, becomes RestartGame's reload flag.
  static_cast<TMiniGameWidget*>(object)->RestartGame(qxlua::lua_toboolean(L, 1) != 0);
  return 0;
}

// ParseTextDescriptor fills rect, which the caller keeps for drawing, and the text block is sized
// to that rect's width and height.
std::unique_ptr<TTextBlock> MakeTextBlock(const TSharedString& descriptor, int32_t alignFlags, const TSharedString& text,
                                          TPixelRect& rect) {
  TextDescriptor_t parsed;
  ParseTextDescriptor(descriptor, alignFlags, rect, parsed);
  return std::make_unique<TTextBlock>(text, rect.Width(), rect.Height(), parsed.alignFlags, parsed.font,
                                      parsed.fontSize, parsed.color);
}

}  // namespace

TMiniGameWidget::TMiniGameWidget(const TSharedString& name) : TBoardWidget(name, true) {
  SetName(name);
  GameProgress_t& progress = GetGameProgress();
  // TakeMiniGameLevel also consumes any script selection, so it runs once for each window built.
  const int32_t level = TakeMiniGameLevel(name, progress.levelId);
  // A game chosen on the map is not the story's: a mini-game the story left
  // unfinished stays the one that "play" reopens.
  fromMap_ = GetNeedGoFromGame2Map();
  if (!fromMap_) progress.lastMinigame = name;
  LogPrintf("%s: level %d opened%s", name.CStr(), int(level), fromMap_ ? " from the map" : "");
}

TMiniGameWidget::~TMiniGameWidget() {
  // The map's errand ends with its game, however it was left.
  if (fromMap_) SetNeedGoFromGame2Map(false);
  UnbindScriptGlobal("SetGameWin", this);
  UnbindScriptGlobal("RestartGame", this);
  if (refreshTask_) {
    if (TPlatform* platform = TPlatform::Get()) {
      // The task is deleted only when the platform still held it and gave it up; otherwise the
      // pointer is only dropped.
      if (platform->RemoveRestoreTask(refreshTask_)) delete refreshTask_;
    }
    refreshTask_ = nullptr;
  }
  skipReveal_.Forget();
  delete particles_;
  particles_ = nullptr;
}

double TMiniGameWidget::NextSharedRandom() { return SharedRandom().NextDouble(); }

void TMiniGameWidget::ResetSharedRandom() { SharedRandom() = TMersenneTwister(); }

// Scripts that call SetGameWin or RestartGame then reach this window's virtual overrides; the
// destructor unbinds both names.
void TMiniGameWidget::PublishGameScriptFunctions() {
  BindScriptGlobal("SetGameWin", this, &ScriptSetGameWin);
  BindScriptGlobal("RestartGame", this, &ScriptRestartGame);
}

void TMiniGameWidget::PostInit(const TWindowStyle& style) {
  sounds_["hint"] = TSound::Get("audio/sfx/hint.ogg", true, 1000);
  sounds_["hint_show"] = TSound::Get("audio/sfx/hint_show.ogg", true, 1000);

  if (TPlatform* platform = TPlatform::Get()) {
    refreshTask_ = new MiniGameTextureRefreshTask_t(this);
    platform->AddRestoreTask(refreshTask_);
  }

  TBoardWidget::PostInit(style);

  GameProgress_t& progress = GetGameProgress();
  const TSharedString& name = GetBoardName();
  // Only an isTimedGame of exactly 1 selects the timed pane form.
  settings_ = LoadMiniGameSettings(name, progress.isTimedGame == 1);

  // A missing required button leaves its pointer null; every use checks.
  if (!settings_.menuButton.IsEmpty()) menuButton_ = AddButton(settings_.menuButton.CStr());
  if (settings_.hasPane) pane_ = PanePict_t::Create(settings_.paneDescriptor.CStr(), kMiniGameSettingsFile);
  panelImagePos_ = {settings_.panelImageX, settings_.panelImageY};
  panelText_ = MakeTextBlock(settings_.panelTextDescriptor, 0, panelTextString_, panelTextRect_);
  swopTime_ = settings_.swopTime;
  if (!settings_.skipButton.IsEmpty()) {
    skipButton_ = AddButton(settings_.skipButton.CStr());
    if (skipButton_) skipButton_->SetVisible(false);
  }
  if (!settings_.startButton.IsEmpty()) startButton_ = AddButton(settings_.startButton.CStr());
  if (!settings_.hintButton.IsEmpty()) {
    hintButton_ = AddButton(settings_.hintButton.CStr());
    if (hintButton_) hintButton_->SetDisabled(true);
  }
  // When the hint object is built, it takes the plain hint button's place, and that button is
  // hidden.
  if (hintEnabled_ && settings_.hasHintDef) {
    hintObject_.reset(AnimHintObj_t::Create(settings_.hintDescriptor.CStr(), settings_.hintChargeButton.CStr(), this,
                                            true, kMiniGameSettingsFile));
    if (hintObject_) {
      if (hintButton_) hintButton_->SetVisible(false);
      hintObject_->SetParticles(particles_);
    }
  }
  diarySheetAfterDone_ = settings_.diarySheetAfterDone;
  continueMusic_ = settings_.continueMusic;
  buttonShift_ = {settings_.shiftButtonX, settings_.shiftButtonY};

  cheat_ = int32_t(GetCommonFloat("Cheet", 0));

  if (!settings_.shadowDescriptor.IsEmpty())
    GetOverlay()->Load(settings_.shadowDescriptor.CStr(), kMiniGameSettingsFile);

  if (!gameXmlPath_.IsEmpty()) {
    TiXmlDocument document;
    LoadXmlFile(document, gameXmlPath_);
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* exit = root ? root->FirstChildElement("ShadowExit") : nullptr;
    exitShadowTexture_ = ReadTextAttr(exit, "texture");
    const LocInfo_t& info = progress.GetLocInfo(name);
    // A location that already carries a tutorial mark counts as started: the start button hides
    // and the skip button reveals, without RestartGame. Otherwise the game starts at once unless
    // waitForStart_ is set.
    if (info.tutorialMark >= 0) {
      started_ = 1;
      skipReveal_.Start(skipButton_, skipButton_, swopTime_);
      if (startButton_) startButton_->SetVisible(false);
    } else if (!waitForStart_) {
      StartGame(true);
    }
    // The window is passed twice, as the tutor's window and as the listener whose OnTutorFinished
    // may start the game.
    tutor_ = CreateMiniGameTutor(this, this, root ? root->FirstChildElement("GameTutor") : nullptr, name);
    winEventSent_ = progress.needTestFinished;
    // When the progress says the test already finished, the tutor hears the all-items-found event
    // again. winEventSent_ then stops ShowWinMessage from sending that event a second time.
    if (winEventSent_) tutor_->OnGameEvent({gameevent::kAllItemsFound, "", 1, false, false});
  }

  // The shared generator advances only when a music count exists, so games without music leave its
  // sequence untouched.
  const double random = settings_.hasMusicCount ? NextSharedRandom() : 0.0;
  musicTrack_ = ChooseMusicTrack(settings_, random);
  if (!musicTrack_.empty()) PlayMusicAndAmbient(musicTrack_, std::string(), true);

  // The shift from the window's own settings section moves these three buttons only; the hint
  // button stays where its descriptor placed it.
  for (AnimButton_t* button : {skipButton_, startButton_, menuButton_}) {
    if (button) button->Offset(buttonShift_.x, buttonShift_.y);
  }

  pauseText_ = MakeTextBlock(settings_.pauseTextDescriptor, 5, GetGameHost().GetString("GamePaused"), pauseTextRect_);

  if (CursorManager_t* cursors = GetCursorManager()) savedCursorMode_ = cursors->IsCustomCursor();
}

// Marks the game started, hides the start button, reveals the skip button and lets the subclass
// reset its board through RestartGame(false). finishTutorStep is false when the call comes from
// OnTutorFinished, after the tutor's step has already ended.
void TMiniGameWidget::StartGame(bool finishTutorStep) {
  started_ = 1;
  if (startButton_) startButton_->SetVisible(false);
  skipReveal_.Start(skipButton_, skipButton_, swopTime_);
  if (tutor_ && finishTutorStep) tutor_->FinishCurrentStep();
  RestartGame(false);
}

void TMiniGameWidget::OnTutorFinished() {
  // Ignored once the game has started, or when the window does not start on the tutor's end.
  if (started_ || !startOnTutorEnd_) return;
  StartGame(false);
}

bool TMiniGameWidget::Update() {
  const float step = GetFrameStep();
  // While paused, only the overlay animates and the window keeps redrawing; the game state does
  // not advance.
  if (paused_) {
    GetOverlay()->Update(step);
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return true;
  }
  // Losing focus pauses the game: sounds stop and the pause overlay shows. The next mouse up
  // resumes the game in OnMouseUp.
  if (!IsAppActive()) {
    paused_ = true;
    PauseSounds(true);
    StartHiding("pause", false);
    LogPrintf("%s: paused", GetBoardName().CStr());
    return true;
  }
  GetOverlay()->Update(step);
  if (tutor_) tutor_->Update(step);
  skipReveal_.Update(step);
  if (particles_) particles_->Update(step);
  if (hintObject_) hintObject_->Update(step);
  TBoardWidget::Update();
  // ShowDataProblemMessage returns false while the overlay is shown, so the notice is retried
  // every frame until it opens. After that, each frame calls CloseGame.
  if (unplayable_) {
    // The frame after the notice runs once its OK has closed it.
    if (unplayableTold_) {
      CloseGame();
    } else {
      unplayableTold_ = ShowDataProblemMessage();
    }
  }
  return true;
}

bool TMiniGameWidget::OnMouseDown(const TPixelPoint& point) {
  if (paused_ || GetOverlay()->IsShown()) return false;
  if (TBoardWidget::OnMouseDown(point)) return true;
  if (tutor_) {
    if (tutor_->OnMouseDown(point)) return true;
    // A click outside the pane closes the tutor window. If no step depends on that window and the
    // game waits for the tutor's end, the click starts the game.
    const bool inPane = pane_ && pane_->GetRect().Contains(point);
    if (!inPane) {
      const bool dependent = tutor_->CloseWindow();
      if (!dependent && !started_ && startOnTutorEnd_) {
        StartGame(true);
        return true;
      }
    }
  }
  return ClickHint(point);
}

bool TMiniGameWidget::OnMouseButton(const TPixelPoint&, int32_t) {
  // With the cheat setting at 1, the first mouse button press in the window wins the game; later
  // presses do nothing.
  if (cheat_ == 1 && !cheatUsed_) {
    cheatUsed_ = true;
    SetGameWin();
  }
  return false;
}

bool TMiniGameWidget::OnMouseUp(const TPixelPoint& point) {
  // The mouse up that resumes a paused game is used up by the resume and does not reach the board.
  if (paused_) {
    StartLighting();
    paused_ = false;
    PauseSounds(false);
    LogPrintf("%s: resumed", GetBoardName().CStr());
    return false;
  }
  if (GetOverlay()->IsShown()) return false;
  if (TBoardWidget::OnMouseUp(point)) return true;
  if (tutor_ && tutor_->OnMouseUp(point)) return true;
  return hintObject_ && hintObject_->OnMouseUp(point.x, point.y);
}

bool TMiniGameWidget::OnKeyDown(uint8_t key, uint32_t modifiers) {
  if (!paused_ && !GetOverlay()->IsShown() && tutor_ && tutor_->OnKeyDown(key)) return true;
  return TBoardWidget::OnKeyDown(key, modifiers);
}

bool TMiniGameWidget::OnMouseMove(const TPixelPoint& point) {
  if (paused_ || GetOverlay()->IsShown()) return false;
  if (TBoardWidget::OnMouseMove(point)) return true;
  if (tutor_ && tutor_->OnMouseMove(point)) return true;
  if (hintObject_) hintObject_->OnMouseMove(point.x, point.y);
  return false;
}

// Returns true for any click that hits the hint object, even one that is not yet full. A full one
// shows the hint and starts charging again, or passes the click on when no hint can be shown.
bool TMiniGameWidget::ClickHint(const TPixelPoint& point) {
  if (!hintObject_ || !hintObject_->HitTest(point.x, point.y)) return false;
  if (hintObject_->IsFull()) {
    if (ShowHint()) {
      LogPrintf("%s: hint shown", GetName().CStr());
      PlayNamedSound("hint_show");
      hintObject_->Reset();
    } else {
      hintObject_->OnMouseDown(point.x, point.y);
    }
  }
  return true;
}

void TMiniGameWidget::PlayNamedSound(const TSharedString& name) {
  auto found = sounds_.find(name.CStr());
  if (found != sounds_.end() && found->second) found->second->Play(false);
}

bool TMiniGameWidget::OnMessage(TMessage* message) {
  if (!message || message->GetType() != kButtonPress) return false;
  const TSharedString& name = message->GetName();
  if (name == "menu") {
    GetModalStack()->DoModalScript(this, "scripts/LocMenuMiniGame.lua", 3);
    menuOpen_ = true;
    return true;
  }
  if (name == "options") {
    GetModalStack()->DoModalScript(this, "scripts/options.lua", 3);
    return true;
  }
  if (name == "butskip") {
    // Unlike menu and options, these three buttons report the message as not handled.
    GetModalStack()->PushWithShadow(this, "DisplayDialog{'scripts/yesno.lua', body ='skipMinigame', title = ''}", 3);
  } else if (name == "butstart") {
    StartGame(true);
  } else if (name == "buthint") {
    ShowHint();
  }
  return false;
}

void TMiniGameWidget::LeaveForMainMenu() {
  RunShadowTransition(this, "scripts/mainmenu.lua");
  if (!started_) {
    GetGameProgress().ResetLocMarks(GetBoardName());
  } else if (tutor_) {
    tutor_->SaveProgress();
  }
}

void TMiniGameWidget::OnModalClosed(TWindow* closed, int32_t result) {
  // While infoRetryRestarts_ is set, result 3 from the info window restarts the level, and any
  // other result from it is ignored.
  if (infoRetryRestarts_ && closed && closed->GetName() == "Infos") {
    if (result == 3) RestartGame(false);
    return;
  }
  if (IsDialogAnswerWindow(closed)) {
    // Results 1 and 6 count as yes: after the menu they leave for the main menu, otherwise they
    // mark the game skipped once. Results 2 and 5 count as no and bring back the cursor mode.
    if (result == 1 || result == 6) {
      if (menuOpen_) {
        LeaveForMainMenu();
      } else if (skipState_ == 0) {
        skipState_ = 1;
        LogPrintf("%s: skipped", GetBoardName().CStr());
      }
    } else if (result == 2 || result == 5) {
      if (CursorManager_t* cursors = GetCursorManager()) {
        savedCursorMode_ = cursors->IsCustomCursor();
        if (customCursor_) cursors->SetCustomCursor(true);
      }
      RestoreCursor();
    }
    // Cleared on every dialog close, so the next yes is read as a skip again.
    menuOpen_ = false;
  } else if (closed && closed->GetName() == "OptionsWindow") {
    RestoreCursor();
  }
}

bool TMiniGameWidget::ShowWinMessage(const TSharedString& label) {
  if (GetOverlay()->IsShown()) return false;
  if (!winEventSent_) {
    winEventSent_ = true;
    if (tutor_) tutor_->OnGameEvent({gameevent::kAllItemsFound, "", 1, false, false});
  }
  // A tutor step that waits on the all-items event holds back the win message; the caller then
  // gets false.
  if (tutor_ && tutor_->IsStepWaitingFor("OnAllItemsFound")) return false;
  if (tutor_) tutor_->OnGameEvent({gameevent::kLevelEnd, "", 1, false, false});
  SetCursor(GetDefaultCursorName());
  GetMiniGameRoutes().SetGameFinMsgId(label);
  LogPrintf("%s: win message \"%s\"", GetBoardName().CStr(), label.CStr());
  if (TWindowManager* manager = GetWindowManager()) {
    manager->RunLuaForWindow(this, "DoModal('scripts/infominigamewin.lua')");
  }
  GetGameProgress().ResetLocMarks(GetBoardName());
  if (particles_) particles_->Reset();
  return true;
}

bool TMiniGameWidget::ShowDataProblemMessage() {
  if (GetOverlay()->IsShown()) return false;
  SetCursor(GetDefaultCursorName());
  LogPrintf("%s: the level's data cannot be played; the player is told", GetBoardName().CStr());
  if (TWindowManager* manager = GetWindowManager())
    manager->RunLuaForWindow(this, "DoModal('scripts/minigamedamaged.lua')");
  GetGameProgress().ResetLocMarks(GetBoardName());
  return true;
}

void TMiniGameWidget::CloseGame() {
  // Ensures the screen switch runs once, even though Update calls CloseGame on every frame after
  // the data-problem notice.
  if (closing_) return;
  closing_ = true;
  SetCursor(GetDefaultCursorName());
  GameProgress_t& progress = GetGameProgress();
  MiniGameRoutes_t& routes = GetMiniGameRoutes();
  if (fromMap_) {
    // Back to the map it was chosen on; the story's progress is not this game's.
    routes.ShadowTo(this, GetBoardName(), "scripts/map.lua");
    // Returns before the story path, so lastMinigame is left unchanged for a game opened from the
    // map.
    return;
  }
  // Copied before the switch because lastMinigame is cleared at the end.
  const TSharedString lastMinigame = progress.lastMinigame;
  if (progress.gameFinished) {
    // The progress stays finished: the main menu shows the credits once and
    // then starts a new game (resetting here lost the credits).
    routes.SwitchScreen(this, lastMinigame, "scripts/mainmenu.lua", "");
  } else {
    if (continueMusic_) SetCurrentMusic(0);
    if (diarySheetAfterDone_.IsEmpty()) {
      // Falls back to the main menu when no location game can be started.
      if (!routes.StartLocationGame(this, GetBoardName(), exitShadowTexture_)) {
        routes.SwitchScreen(this, lastMinigame, "scripts/mainmenu.lua", "");
      }
    } else {
      routes.SetDiaryOpenParams("", diarySheetAfterDone_, "");
      routes.SwitchScreen(this, lastMinigame, "scripts/diarywin.lua", "");
    }
  }
  GetGameProgress().lastMinigame = TSharedString();
}

void TMiniGameWidget::AddNamedSound(const std::string& name, const TSharedString& path) {
  sounds_[name] = TSound::Get(path, true, 1000);
}

void TMiniGameWidget::SetCursor(const TSharedString& name) {
  cursorName_ = name;
  if (CursorManager_t* cursors = GetCursorManager()) cursors->SetCursorByName(name, 0, TSharedString());
}

bool TMiniGameWidget::UpdateGameCursor(const TPixelPoint& point, const TSharedString& fieldCursor,
                                       const TSharedString& otherCursor, const TPixelPoint& fieldHotSpot) {
  // Without a pane the whole window is field.
  const bool overField = !pane_ || float(point.x) < pane_->GetX();
  CursorManager_t* cursors = GetCursorManager();
  // While the tutor window takes the pointer, the default cursor name is recorded and the saved
  // cursor mode comes back.
  if (tutor_ && tutor_->IsWindowShown()) {
    if (tutor_->OnMouseMove(point)) {
      cursorName_ = GetDefaultCursorName();
      if (customCursor_ && cursors) cursors->SetCustomCursor(savedCursorMode_);
      return true;
    }
  }
  // Calls the base class version explicitly, so a subclass override of OnMouseMove is not entered
  // again. The method returns false over the field when nothing else took the move; true means the
  // pointer is elsewhere or the move was handled.
  if (!TMiniGameWidget::OnMouseMove(point) && overField) {
    if (customCursor_ && !GetOverlay()->IsShown() && cursors) cursors->SetCustomCursor(true);
    // The cursor and its picture change only when the name differs, so moves within the field do
    // not set them again.
    if (!(cursorName_ == fieldCursor)) {
      SetCursor(fieldCursor);
      // The field's picture points with its own hot spot, not the default (1, 1).
      if (auto picture = TTexture::GetSimple(fieldCursor))
        GetCursorPlatform().SetCursorImageAt(picture, fieldHotSpot.x, fieldHotSpot.y);
    }
    return false;
  }
  if (!(cursorName_ == otherCursor)) SetCursor(otherCursor);
  if (customCursor_ && cursors) cursors->SetCustomCursor(savedCursorMode_);
  return true;
}

void TMiniGameWidget::ReplacePane(std::unique_ptr<PanePict_t> pane) { pane_ = std::move(pane); }

void TMiniGameWidget::RefreshTextures() {
  if (particles_) particles_->ApplyTexturesDir();
}

void TMiniGameWidget::Draw() {
  TBoardWidget::Draw();
}

void TMiniGameWidget::DrawCommon(bool drawTutor) {
  DrawCommonUnderOverlay(drawTutor);
  DrawCommonOverlay();
}

void TMiniGameWidget::DrawCommonUnderOverlay(bool drawTutor) {
  if (pane_) pane_->Draw(1.0f);
  if (panelImage_) panelImage_->DrawAt(float(panelImagePos_.x), float(panelImagePos_.y), 1.0f, 1.0f, 0.0f, 8);
  if (hintObject_) hintObject_->Draw();
  if (panelText_) {
    if (!(panelText_->GetText() == panelTextString_)) panelText_->SetText(panelTextString_);
    DrawTextInRect(panelText_.get(), panelTextRect_, 1.0f, 0, 1.0f, false, nullptr);
  }
  TBoardWidget::Draw();
  skipReveal_.Draw();
  if (drawTutor && tutor_) {
    tutor_->Draw();
    if (hintButton_ && hintButton_->IsVisible()) hintButton_->Render();
  }
}

void TMiniGameWidget::DrawCommonOverlay() {
  GetOverlay()->Draw();
  if (paused_) DrawTextInRect(pauseText_.get(), pauseTextRect_, 1.0f, 0, 1.0f, false, nullptr);
}

// Returns the "Main" element of the file named by the style's XML_location, or null after marking
// the window unplayable.
const TXmlNode* TMiniGameWidget::LoadGameData(const TWindowStyle& style, TXmlNode& document) {
  const TSharedString path = style.GetString("XML_location", TSharedString());
  gameDataName_ = path.CStr();
  bool whole = false;
  const TXmlNode* main = nullptr;
  // The reader keeps what it could read of a cut file; such a part is no level.
  if (!path.IsEmpty() && document.Load(path.CStr(), &whole) && !whole) {
    LogPrintf("ERROR: %s: \"%s\" is damaged or cut off", GetName().CStr(), path.CStr());
  } else if (path.IsEmpty() || !whole || !(main = document.GetChild("Main"))) {
    LogPrintf("ERROR: %s: no \"Main\" element in \"%s\"", GetName().CStr(), path.CStr());
  }
  if (!main) MarkUnplayable();
  return main;
}

void TMiniGameWidget::ClearGameOverMark() {
  if (TPlatform* platform = TPlatform::Get()) {
    if (TGameState* state = platform->GetGameState()) state->SetStateInt("gameover", 0);
  }
}

void TMiniGameWidget::RestartClock(TClock& clock) {
  clock.Stop();
  clock.Start();
}

void TMiniGameWidget::FitToDisplay() {
  TPlatform* platform = TPlatform::Get();
  if (!platform) return;
  int width = 0, height = 0;
  bool fullScreen = false;
  platform->GetDisplaySize(width, height, fullScreen);
  // A zero or negative size from the platform leaves the window's size unchanged.
  if (width > 0 && height > 0) SetSize(width, height);
}
