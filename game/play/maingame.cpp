/*
 * Runs the hidden-object screen window and the process-wide hand-off of its scene. A scene set
 * through SetMainGameRes is borrowed by the next window. A window built with no such scene makes
 * its own and, outside level select, publishes it as the preloaded one; whichever side owns a
 * scene deletes it. The window counts live instances, binds four Lua globals to itself, and nils
 * them when the last window goes; the last window with no scene left also frees the shared
 * particle system. Frames, input, messages and dialog results reach the scene first, with the
 * board widget as fallback, and pausing gates them.
 */
#include "game/play/maingame.h"

#include <cctype>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/xmldocs.h"
#include "game/story/diaryopenparams.h"
#include "game/play/infogameletter.h"
#include "game/play/maingameres.h"
#include "game/host/gameglobals.h"
#include "game/ui/animbutton.h"
#include "game/ui/cursormanager.h"
#include "game/ui/modalstack.h"
#include "game/util/luaquote.h"
#include "game/util/scriptglobals.h"
#include "game/story/screenhandover.h"
#include "lua/lua.h"

// Registers the class under its board-widget base, with a factory, so windows of this type can be
// made by class.
constinit const TClassDescriptor kMainGameClass{"TMainGame", &kBoardWidgetClass, &MakeInstance<TWindow, TMainGame>};

namespace {

// The scene waiting for the next window; null when none waits. Ownership passes between this
// pointer and windows in SetMainGameRes and the destructor.
MainGameRes_t* preloadedScene = nullptr;
// Live TMainGame count, raised in the constructor and lowered in the destructor.
int32_t windowCount = 0;

// A function-local static, built on first call, so the id exists whenever it is used, whatever the
// static initialisation order.
TSharedString& FinMsgId() {
  static TSharedString id;
  return id;
}

// The constructor binds these names; the destructor walks the same list to unbind them and, for
// the last window, to clear them.
const char* const kBoundNames[] = {"ProcessGameClose", "ProcessGameReplay", "SetGameVFFin", "LeaveUnplayableLocation"};

// Each trampoline casts the bound object back to TMainGame and returns 0, so Lua gets no results;
// this one passes argument 1 as a boolean.
int ScriptProcessGameClose(qxlua::lua_State* L, void* object) {
  static_cast<TMainGame*>(object)->ProcessGameClose(qxlua::lua_toboolean(L, 1) != 0);
  return 0;
}
int ScriptProcessGameReplay(qxlua::lua_State*, void* object) {
  static_cast<TMainGame*>(object)->ProcessGameReplay();
  return 0;
}
int ScriptSetGameVFFin(qxlua::lua_State*, void* object) {
  static_cast<TMainGame*>(object)->SetGameVFFin();
  return 0;
}
int ScriptLeaveUnplayableLocation(qxlua::lua_State*, void* object) {
  static_cast<TMainGame*>(object)->LeaveUnplayableLocation();
  return 0;
}

// Does nothing when there is no script state.
void SetScriptGlobalNil(const char* name) {
  if (qxlua::lua_State* L = GetGameScriptState()) {
    qxlua::lua_pushnil(L);
    qxlua::lua_setglobal(L, name);
  }
}

// A scene that a live window shows.
bool IsSceneAttached(const MainGameRes_t* scene) { return scene && scene->GetWindow() != nullptr; }

}  // namespace

// Process-wide values.

void SetMainGameRes(MainGameRes_t* scene) {
  // Setting the current scene again is a no-op; without this check, the scene would be deleted
  // below and then stored again.
  if (scene == preloadedScene) return;
  // A window still showing the old scene keeps it and deletes it when it goes.
  if (IsSceneAttached(preloadedScene)) {
    preloadedScene->GetWindow()->TakeSceneOwnership();
  } else {
    delete preloadedScene;
  }
  preloadedScene = scene;
  if (!scene) return;
  // Makes sure the shared particle system exists before the new scene's Init runs.
  GetGameParticlesSystem();
  scene->Init();
}

MainGameRes_t* GetMainGameRes() { return preloadedScene; }

void SaveMainGameRes() {
  if (preloadedScene) preloadedScene->SaveLocationState();
}

int32_t GetMainGameWindowCount() { return windowCount; }

void SetGameFinMsgId(const TSharedString& id) { FinMsgId() = id; }
const TSharedString& GetGameFinMsgId() { return FinMsgId(); }

// The window.

TMainGame::TMainGame() : TBoardWidget("MainGame", true) {
  SetName("MainGame");
  ++windowCount;
  // Borrows the waiting scene when there is one. For example, a scene A preloaded by the main menu
  // gives ownsScene_ false, and A is shared; with nothing waiting, the window builds its own.
  ownsScene_ = preloadedScene == nullptr;
  GetGameParticlesSystem();
  if (ownsScene_) {
    scene_ = new MainGameRes_t;
    scene_->Init();
    // Outside level select, the new scene becomes the preloaded one and outlives this window for
    // the next; in level select, the window keeps it and deletes it.
    if (!GetGameProgress().levelSelect) {
      preloadedScene = scene_;
      ownsScene_ = false;
    }
  } else {
    scene_ = preloadedScene;
    scene_->PlayLevelMusic();
  }
  SetCursorUpdateEnabled(1);
  paused_ = false;
  BindScriptGlobal("ProcessGameClose", this, &ScriptProcessGameClose);
  BindScriptGlobal("ProcessGameReplay", this, &ScriptProcessGameReplay);
  BindScriptGlobal("SetGameVFFin", this, &ScriptSetGameVFFin);
  BindScriptGlobal("LeaveUnplayableLocation", this, &ScriptLeaveUnplayableLocation);
  // Developer keys in OnKeyDown work only when this reads 1; an absent attribute gives 0.
  GetChildIntAttr(GetMainXml(), "Common", "Cheet", developerFlag_, 0);
}

TMainGame::~TMainGame() {
  // Clamped so that an unbalanced count never goes below zero.
  windowCount = windowCount > 0 ? windowCount - 1 : 0;
  // Cursor updates stay on while any window remains and turn off (0) with the last one.
  SetCursorUpdateEnabled(windowCount);
  // Only this window's closures go; a newer window keeps its globals.
  for (const char* name : kBoundNames) UnbindScriptGlobal(name, this);
  if (windowCount == 0) {
    // Only the last window clears the globals, so Lua then finds nil under these names rather than
    // a closure on a deleted window.
    for (const char* name : kBoundNames) SetScriptGlobalNil(name);
  }
  if (scene_) {
    // Null resets the owner of each scene sub-widget before the scene is stopped.
    scene_->AttachWindow(nullptr);
    scene_->StopAll();
    scene_->StopSceneSounds();
    // The buttons were adopted from the scene in PostInit; clearing them here keeps the window's
    // list from pointing into a scene that may be deleted next.
    ClearButtons();
    // A borrowed scene survives for the next window unless the game is quitting; when quitting, a
    // different preloaded scene is deleted as well.
    if (ownsScene_ || IsGameQuitting()) {
      if (scene_ == preloadedScene) preloadedScene = nullptr;
      delete scene_;
      scene_ = nullptr;
      if (IsGameQuitting()) {
        delete preloadedScene;
        preloadedScene = nullptr;
      }
    }
  }
  // A borrowed scene that is kept leaves scene_ set, so the particles it uses stay alive.
  if (windowCount == 0 && !scene_) FreeGameParticlesSystem();
}

TWindow* TMainGame::Create() { return new TMainGame; }
TClassId TMainGame::ClassId() { return &kMainGameClass; }

void TMainGame::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  if (TModalWindow* parent = GetModalParent()) parent->SetFocusChild(this);
  if (scene_) scene_->RegisterScriptFunctions();
}

void TMainGame::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  if (!scene_) return;
  const TSharedString shadow = style.GetString("shadow", TSharedString());
  // The optional "shadow" style string names the letter shade to load.
  if (!shadow.IsEmpty()) scene_->win.letterShade.Load(shadow.CStr(), "the main game's script");
  AdoptButtons(scene_->buttons.all, false);
  scene_->AttachWindow(this);
}

bool TMainGame::ShowsWayOut(const TPixelRect& reach) const {
  return (scene_ && scene_->IsUnplayable()) || TBoardWidget::ShowsWayOut(reach);
}

void TMainGame::Draw() {
  if (!scene_) return;
  TRenderer* renderer = PeekRenderer();
  // Opens a 2D pass only when none is open and Begin2d succeeds, and ends only a pass it opened,
  // so a caller already in 2D keeps its own.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  const TModalWindow* parent = GetModalParent();
  // Scene time comes from the modal parent's clock; with no parent, it is 0.
  const float now = parent ? static_cast<float>(const_cast<TModalWindow*>(parent)->GetClock()->GetTime()) : 0.0f;
  scene_->Draw(now, paused_);
  if (began) renderer->End2d();
}

bool TMainGame::Update() {
  if (scene_ && scene_->IsUnplayable()) {
    // Nothing to play and no way out of an empty scene: the player is told,
    // and the notice's button leads to the main menu.
    if (!unplayableTold_) {
      // Makes the notice open once; later frames update only the overlay and the board, never the
      // scene.
      unplayableTold_ = true;
      LogPrintf("scene: location '%s' cannot be played; the player is told", scene_->GetLocationName().c_str());
      if (TWindowManager* manager = GetWindowManager())
        manager->RunLuaForWindow(this, "DoModal('scripts/unplayablewindow.lua')");
    }
    GetOverlay()->Update(GetFrameStep());
    TBoardWidget::Update();
    return true;
  }
  if (paused_) {
    GetOverlay()->Update(GetFrameStep());
    // While paused, the scene gets no update, but the window manager is invalidated each frame so
    // the screen is redrawn.
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return true;
  }
  if (scene_) scene_->DropUsedTool();
  // Losing focus pauses here, yet this frame still updates the scene below; the pause takes hold
  // from the next frame.
  if (!IsAppActive()) Pause();
  if (TGameState* state = TGameState::Get()) {
    // In restart mode, the "breaknow" state is reset to 0 each frame.
    if (state->QueryRestartMode()) ClearBreakRequest();
  }
  if (scene_) scene_->Update(GetFrameStep(), GetFrameStepMs());
  // Only a hiding started under "map" restarts the screen; the pause never does.
  GetOverlay()->Update(GetFrameStep());
  TBoardWidget::Update();
  return true;
}

void TMainGame::Pause() {
  paused_ = true;
  if (scene_) {
    scene_->PauseSounds(true);
    scene_->SetListCellsFlag(true);
  }
  GetOverlay()->StartHiding();
  LogPrintf("scene: paused");
}

void TMainGame::Resume() {
  StartLighting();
  paused_ = false;
  if (scene_) {
    scene_->PauseSounds(false);
    scene_->SetListCellsFlag(false);
  }
  LogPrintf("scene: resumed");
}

void TMainGame::ClearBreakRequest() {
  if (TGameState* state = TGameState::Get()) state->SetStateInt("breaknow", 0);
}

const char* TMainGame::UnsettledReason() const {
  if (!scene_) return "the location is not loaded";
  if (const char* reason = scene_->UnsettledReason()) return reason;
  return TBoardWidget::UnsettledReason();
}

bool TMainGame::OnMouseDown(const TPixelPoint& point) {
  // Besides the pause, a tutorial that holds the scene also keeps clicks from the board.
  if (paused_ || !scene_) return false;
  if (scene_->OnMouseDown(point)) return true;
  if (scene_->tutorial.HoldsScene()) return false;
  return TBoardWidget::OnMouseDown(point);
}

bool TMainGame::OnMouseButton(const TPixelPoint&, int32_t button) {
  // Button 1 deselects tools, and returning false lets the press go on to other handlers.
  if (button == 1 && scene_) scene_->DeselectToolsOnModal();
  return false;
}

bool TMainGame::OnMouseUp(const TPixelPoint& point) {
  // The button-up that resumes reaches neither the scene nor the board.
  if (paused_) {
    Resume();
    return false;
  }
  if (scene_ && scene_->OnMouseUp(point)) return true;
  return TBoardWidget::OnMouseUp(point);
}

bool TMainGame::OnMouseMove(const TPixelPoint& point) {
  if (paused_) return false;
  bool taken = scene_ && scene_->OnMouseMove(point);
  // The board handler is called first and always, so it sees every move even when the scene has
  // already taken it.
  taken = TBoardWidget::OnMouseMove(point) || taken;
  return taken;
}

bool TMainGame::OnKeyDown(uint8_t key, uint32_t) {
  // The keeper's letter and the guide's panel take Enter and Escape as their buttons.
  if (scene_ && !paused_ && scene_->OnKeyDown(key)) return true;
  if (developerFlag_ != 1 || !scene_) return false;
  // toupper makes lowercase keys work too. The pause key only sets paused_ and hides the overlay,
  // leaving sounds and list cells as they are, unlike Pause(). No key is ever reported as handled.
  switch (std::toupper(key)) {
    case kKeyPause:
      paused_ = true;
      GetOverlay()->StartHiding();
      break;
    case kKeyFinish:
      scene_->FinishAllItems();
      break;
    case kKeyHint:
      scene_->ChargeHint();
      break;
    default:
      break;
  }
  return false;
}

bool TMainGame::OnMessage(TMessage* message) {
  if (!message) return false;
  const int32_t type = message->GetType();
  // Types 1001 and 1002 are taken here and never reach the scene.
  if (type == 1001 || type == 1002) return true;
  if (type == 3 && message->GetName() == "butdiary") {
    // The book opens without a page and pops nothing itself: the transition closes this screen.
    SetDiaryOpenParams(TSharedString(), TSharedString(), TSharedString());
    RunShadowTransition(this, "scripts/diarywin.lua");
    return false;
  }
  return scene_ && scene_->OnMessage(message);
}

void TMainGame::OnModalClosed(TWindow* closed, int32_t result) {
  if (!closed) return;
  const TSharedString& name = closed->GetName();
  if (name == "YesNo" || name == "LocMenu") {
    // Results 1 and 6 go to the main menu, 2 and 5 clear the list-cells flag, and 7 opens options;
    // other results are ignored.
    switch (result) {
      case 1:
      case 6:
        GoToMainMenu();
        break;
      case 2:
      case 5:
        if (scene_) scene_->SetListCellsFlag(false);
        break;
      case 7:
        if (ModalStack_t* stack = GetModalStack()) stack->DoModalScript(this, "scripts/options.lua", 3);
        break;
      default:
        break;
    }
  } else if (name == "KeyItemWin") {
    if (scene_) scene_->SetListCellsFlag(false);
  }
}

void TMainGame::GoToMainMenu() {
  if (scene_) {
    scene_->StopAll();
    scene_->SaveLocationState();
  }
  // Only a window that owns its scene clears level select.
  if (ownsScene_) GetGameProgress().levelSelect = false;
  RunShadowTransition(this, "scripts/mainmenu.lua");
}

void TMainGame::LeaveUnplayableLocation() {
  if (scene_ && scene_->IsUnplayable() && !leaving_) {
    // leaving_ makes repeated calls start only one transition.
    leaving_ = true;
    GoToMainMenu();
  }
}

void TMainGame::ProcessGameClose(bool) {
  // The argument is ignored; the call only saves the location state.
  if (scene_) scene_->SaveLocationState();
}

void TMainGame::ProcessGameReplay() {
  SetScriptGlobalNil("StartSoundFade");
  SetScriptGlobalNil("CSStep");
  // Removes this location's stored progress info after nilling the two globals.
  if (scene_) GetGameProgress().RemoveLocInfo(scene_->GetLocationName().c_str());
}

void TMainGame::SetGameVFFin() {
  if (scene_) scene_->win.finalSequenceDone = true;
}
