/*
 * Runs the game's home screen as a board widget. PostInit reads the style's texts, pane, music,
 * buttons and pictures file, and registers a restore task that calls RefreshTextures; the
 * destructor takes that task back. Each Update may ask for a first name, opens at most one notice
 * about the players' file and advances the animations. Presses go from OnMessage to OnButton,
 * which opens a dialog or follows a play route, and OnModalClosed acts on what the dialog
 * returned. The flags drawn_ and busy_ gate mouse presses and UnsettledReason.
 */
#include "game/menus/mainmenu.h"

#include <cstdio>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/descriptors.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/data/playerprofiles.h"
#include "game/data/playersnotice.h"
#include "game/ui/buttonnames.h"
#include "game/menus/customtextedit.h"
#include "game/menus/menudecorations.h"
#include "game/menus/playroute.h"
#include "game/data/xmldocs.h"
#include "game/play/screenroutes.h"
#include "game/particles/emittermanager.h"
#include "game/play/maingame.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmallanim.h"
#include "game/ui/modalstack.h"
#include "game/util/luaquote.h"
#include "game/util/scriptglobals.h"
#include "game/story/screenhandover.h"

constinit const TClassDescriptor kMainMenuClass{"TMainMenu", &kBoardWidgetClass, &MakeInstance<TWindow, TMainMenu>};

namespace {

const char kMainMenuName[] = "MainMenu";
// Shared by every main menu.
int32_t updateCounter = 0;
// main.xml's Common "Cheet", read by the latest menu.
int32_t cheatSetting = 0;

// Lua binding whose object is the menu bound in the constructor; it returns no values to Lua.
int ScriptSetWelcomeName(qxlua::lua_State*, void* object) {
  static_cast<TMainMenu*>(object)->SetWelcomeName();
  return 0;
}

int ScriptReloadAll(qxlua::lua_State*, void*) {
  ReloadGameData();
  return 0;
}

// A rectangle with no positive width or height, such as left and right both 100, gives no block.
std::unique_ptr<TTextBlock> MakeBlock(const TSharedString& text, const TextDescriptor_t& style,
                                      const TPixelRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
  return CreateTextBlock(text, rect.Width(), rect.Height(), style.alignFlags, style.font, style.fontSize,
                         style.color);
}

}  // namespace

void ReloadGameData() {
  LoadMainXml(false);
  LoadInfosXml();
}

// The destructor unbinds both globals by the same names.
TMainMenu::TMainMenu() : TBoardWidget(kMainMenuName, true) {
  SetName(kMainMenuName);
  BindScriptGlobal("SetWelcomeName", this, &ScriptSetWelcomeName);
  BindScriptGlobal("ReloadAll", this, &ScriptReloadAll);
  if (TPlatform* platform = TPlatform::Get()) {
    if (auto cursor = TTexture::GetSimple("cursor/cursor")) platform->SetCursorImage(cursor.get(), 1, 1, 0);
  }
  // A location still loaded from the last play belongs to the player and the
  // game that left it (its state was saved on leaving): from here another
  // player, a new game or a puzzle of the map may follow, so it is let go.
  SetMainGameRes(nullptr);
  // Only a value of 1 enables the level key in OnKeyDown, and 0 is the default.
  GetChildIntAttr(GetMainXml(), "Common", "Cheet", cheatSetting, 0);
}

TMainMenu::~TMainMenu() {
  if (refreshTask_) {
    // A task handed back by the list is ours; one the list no longer holds it deleted.
    TPlatform* platform = TPlatform::Get();
    if (platform && platform->RemoveRestoreTask(refreshTask_)) delete refreshTask_;
    refreshTask_ = nullptr;
  }
  UnbindScriptGlobal("SetWelcomeName", this);
  UnbindScriptGlobal("ReloadAll", this);
}

TWindow* TMainMenu::Create() { return new TMainMenu; }
TClassId TMainMenu::ClassId() { return &kMainMenuClass; }

void TMainMenu::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, kMainMenuName);
}

bool MainMenuTextureRefreshTask_t::Run() {
  if (menu_) menu_->RefreshTextures();
  return true;
}

// The text descriptors and welcome_ are filled before SetWelcomeName builds the blocks from them,
// and pictsFile_ is stored before LoadPictures reads it; the restore task exists only when a
// platform does.
void TMainMenu::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  if (TPlatform* platform = TPlatform::Get()) {
    refreshTask_ = new MainMenuTextureRefreshTask_t(this);
    platform->AddRestoreTask(refreshTask_);
  }
  ReloadGameData();
  ParseTextDescriptor(style.GetString("usernamedef", TSharedString()), 5, nameRect_, nameStyle_);
  pane_ = PanePict_t::Create(style.GetString("pane3", TSharedString()).CStr(), "scripts/mainmenu.lua");
  PlayMusicAndAmbient(style.GetString("music", TSharedString()), style.GetString("ambient", TSharedString()), true);
  welcome_ = GetGameText("welcome");
  ParseTextDescriptor(style.GetString("welcometext", TSharedString()), 5, welcomeRect_, welcomeStyle_);
  SetWelcomeName();
  // A key that is missing from the style, or empty, adds no button.
  for (const char* key : {"playbutt", "profilebutt", "optionbutt", "creditbutt", "quitbutt", "welcomebutt"}) {
    const TSharedString descriptor = style.GetString(key, TSharedString());
    if (!descriptor.IsEmpty()) AddButton(descriptor.CStr());
  }
  GameProgress_t& progress = GetGameProgress();
  // The busy_ flag set here blocks mouse presses until a dialog closes or a message that is not a
  // press arrives.
  if (progress.gameFinished != 0 && progress.lastMinigame.IsEmpty()) {
    progress.Reset();
    GetModalStack()->DoModalScript(this, "scripts/credits.lua", 3);
    busy_ = true;
  }
  pictsFile_ = style.GetString("pictsFile", TSharedString());
  LoadPictures();
}

// An unreadable file is logged and leaves no pictures, emitters or decorations. Pict and
// EmitterManager are each optional, but decorations are made whenever the root is read.
void TMainMenu::LoadPictures() {
  if (pictsFile_.IsEmpty()) return;
  TiXmlDocument document;
  const TiXmlElement* root = LoadXmlFile(document, pictsFile_.CStr()) ? document.RootElement() : nullptr;
  if (!root) {
    LogPrintf("ERROR: main menu: pictures file %s cannot be read: no animated pictures", pictsFile_.CStr());
    return;
  }
  if (const TiXmlElement* pict = root->FirstChildElement("Pict")) {
    pictsDesc_ = std::make_unique<PictMixDesc_t>();
    pictsDesc_->Load(*pict);
    int32_t x = 0, y = 0;
    // A pos of "40,25" gives 40,25. A pos of "40" scans one number, is logged, and both values go
    // back to 0; with no pos at all the position stays 0,0.
    if (const char* pos = pict->Attribute("pos"); pos && ScanInts(pict, "pos", {&x, &y}) != 2) {
      LogPrintf("ERROR: main menu: %s: Pict pos '%s' is not x,y", pictsFile_.CStr(), pos);
      x = y = 0;
    }
    float scale = 1.0f;
    ReadFloatAttr(pict, "scale", scale);
    picts_ = std::make_unique<PictMix_t>(pictsDesc_.get(), x, y, scale, 0, nullptr);
  }
  if (const TiXmlElement* emitters = root->FirstChildElement("EmitterManager")) {
    emitters_ = std::make_unique<EmitterManager_t>();
    emitters_->Load(*emitters);
  }
  decorations_ = std::make_unique<MenuDecorations_t>();
  decorations_->Load(*root, pictsFile_.CStr());
}

// Only pictures that are PictSmallAnim_t are re-cut. The new emitter manager is loaded in full
// before it replaces the old one, so a file that no longer reads, or that lacks EmitterManager,
// leaves the running emitters as they were.
void TMainMenu::RefreshTextures() {
  if (picts_) {
    for (PictSmall_t* pict : picts_->pictures) {
      if (auto* anim = dynamic_cast<PictSmallAnim_t*>(pict)) anim->RecutFrames();
    }
  }
  if (!emitters_ || pictsFile_.IsEmpty()) return;
  TiXmlDocument document;
  const TiXmlElement* root = LoadXmlFile(document, pictsFile_.CStr()) ? document.RootElement() : nullptr;
  const TiXmlElement* element = root ? root->FirstChildElement("EmitterManager") : nullptr;
  if (!element) return;
  auto fresh = std::make_unique<EmitterManager_t>();
  fresh->Load(*element);
  emitters_ = std::move(fresh);
}

// No profiles or no players give an empty name. Both blocks are rebuilt on each call, and a
// mark-up problem in the welcome text is only logged.
void TMainMenu::SetWelcomeName() {
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  shownName_ = profiles && profiles->GetNumUsers() > 0 ? profiles->GetCurrentUserName() : TSharedString();
  nameBlock_ = MakeBlock(shownName_, nameStyle_, nameRect_);
  welcomeBlock_ = MakeBlock(welcome_, welcomeStyle_, welcomeRect_);
  if (welcomeBlock_ && !welcomeBlock_->GetMarkupProblem().IsEmpty()) {
    LogPrintf("MainMenu: the string table's text 'welcome': %s; that mark-up is left out",
              welcomeBlock_->GetMarkupProblem().CStr());
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

// The shared counter runs the focus script on every tenth Update, counted over all menus: the call
// that takes it from 9 to 10 runs SetFocus and resets it to 0.
bool TMainMenu::Update() {
  if (++updateCounter >= 10) {
    updateCounter = 0;
    if (TWindowManager* manager = GetWindowManager()) manager->RunLuaForWindow(this, "SetFocus( 'mainmenuwww' )");
  }
  PlayerProfiles_t* profiles = GetPlayerProfiles();
  // Asked once: the dialog stays until a name is given.
  bool lostProfile = false;
  // With no players, an existing first-run marker counts as a lost list unless the profiles report
  // StartsBesideOtherInstalls. askingFirstName_ is reset only when FirstEnterName closes with 3.
  if (profiles && profiles->GetNumUsers() == 0 && !askingFirstName_) {
    askingFirstName_ = true;
    GetModalStack()->DoModalScript(this, "scripts/firstentername.lua", 4);
    // The mark of an earlier start is shared with other installs on the folder.
    lostProfile = FileExists(FirstRunMarker()) && !profiles->StartsBesideOtherInstalls();
  }
  // A damaged players' file is told of even when some players survived it
  // (the notice's script words it for either case), and a failed save once.
  if (profiles && profiles->TakeDamageNotice()) {
    lostProfile = true;
    if (profiles->IsPlayerListRestored())
      LogPrintf("players: the damaged players' file is told of; lost: '%s'; restored from the copy: '%s'; "
                "from an earlier save: '%s'",
                profiles->GetLostUserNames().CStr(), profiles->GetRestoredUserNames().CStr(),
                profiles->GetOlderUserNames().CStr());
    else
      LogPrintf("players: the damaged players' file is told of; lost: '%s'", profiles->GetLostUserNames().CStr());
  }
  TWindowManager* manager = GetWindowManager();
  // Without the game's settings the players' file was not read at all: the
  // player list is not lost, and that notice says that nothing is saved.
  const bool damagedSettings = profiles && profiles->TakeSettingsNotice();
  // Priority, highest first: damaged settings, lost players, failed save, failed copy. The save
  // and copy notices are taken only when nothing earlier opened, so with a lost list and a failed
  // save the list's dialog shows now and the save notice is taken on a later update.
  if (damagedSettings) lostProfile = false;
  // One notice an update: the second comes over the first at the next one.
  if (damagedSettings && manager) OpenNotice("scripts/damagedsettingswindow.lua", GetGameText("damagedSettings"));
  else if (lostProfile && manager) OpenNotice("scripts/CorruptProfilewindow.lua", PlayersNoticeText(*profiles));
  else if (profiles && manager && profiles->TakeSaveFailureNotice())
    OpenNotice("scripts/nosavewindow.lua", GetGameText("noSave"));
  else if (profiles && manager && profiles->TakeCopyFailureNotice()) {
    LogPrintf("players: the copy of the players' file that cannot be written is told of");
    OpenNotice("scripts/nocopywindow.lua", GetGameText("noCopy"));
  }
  if (picts_) picts_->Update(GetFrameStep());
  if (emitters_) emitters_->Update(GetFrameStep());
  if (decorations_) decorations_->Update(GetFrameStep());
  GetOverlay()->Update(GetFrameStep());
  return TBoardWidget::Update();
}

// Both arguments go through LuaQuote before being joined into DoModal(script, words); without a
// window manager only the log line remains.
void TMainMenu::OpenNotice(const char* script, const TSharedString& words) {
  LogPrintf("MainMenu: %s tells: %s", script, words.CStr());
  const std::string code = "DoModal(" + LuaQuote(script) + ", " + LuaQuote(words.CStr()) + ")";
  if (TWindowManager* manager = GetWindowManager()) manager->RunLuaForWindow(this, TSharedString(code.c_str()));
}

// A 2D pass is begun only when a renderer exists and is not already in one, and only a pass begun
// here is ended. Layers are drawn back to front, and the first Draw sets drawn_, which lets
// presses through from then on.
void TMainMenu::Draw() {
  TRenderer* renderer = PeekRenderer();
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  if (pane_) pane_->Draw(1.0f);
  if (emitters_) emitters_->Draw(1);
  if (picts_) picts_->Draw();
  if (decorations_) decorations_->Draw();
  DrawTextInRect(nameBlock_.get(), nameRect_, 1.0f, 0, 1.0f, false, nullptr);
  DrawTextInRect(welcomeBlock_.get(), welcomeRect_, 1.0f, 0, 1.0f, false, nullptr);
  TBoardWidget::Draw();
  drawn_ = true;
  if (began) renderer->End2d();
}

// The base pass, with its children, comes first, so the overlay lies over them.
void TMainMenu::DrawAfterChildren() {
  TBoardWidget::DrawAfterChildren();
  TRenderer* renderer = PeekRenderer();
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  GetOverlay()->Draw();
  if (began) renderer->End2d();
}

// A null or non-press message clears busy_ and goes unhandled. For other presses busy_ becomes
// OnButton's result, so "option" sets it while "aboutmovie" or an unknown name clears it.
bool TMainMenu::OnMessage(TMessage* message) {
  if (!message || message->GetType() != kButtonPress) {
    busy_ = false;
    return false;
  }
  const TSharedString& name = message->GetName();
  // "profile" and "quit" leave busy as it was.
  const bool keepsBusy = name == "profile" || name == "quit";
  const bool opened = OnButton(name);
  if (!keepsBusy) busy_ = opened;
  return opened;
}

// "welcomeadd" and "profile" open the same player list, but only "profile" turns underscores off,
// which the cheat key turns on.
bool TMainMenu::OnButton(const TSharedString& name) {
  ModalStack_t* stack = GetModalStack();
  if (name == "welcomeadd") {
    stack->DoModalScript(this, "scripts/chooseplayer.lua", 3);
  } else if (name == "play") {
    Play();
  } else if (name == "profile") {
    TCustomTextEdit::SetAllowUnderscore(false);
    stack->DoModalScript(this, "scripts/chooseplayer.lua", 3);
  } else if (name == "option") {
    stack->DoModalScript(this, "scripts/options.lua", 3);
  } else if (name == "credit") {
    stack->DoModalScript(this, "scripts/credits.lua", 3);
  } else if (name == "quit") {
    stack->PushWithShadow(this, "TestQuitFromGame()", 3);
  } else if (name == "aboutmovie") {
    RunShadowTransition(this, "scripts/aboutmovie.lua");
    return false;
  } else {
    return false;
  }
  return true;
}

void TMainMenu::Play() { Follow(ChoosePlayRoute(GetGameProgress())); }

void TMainMenu::Follow(const PlayRoute_t& route) {
  MiniGameRoutes_t& routes = GetMiniGameRoutes();
  switch (route.kind) {
    case PlayRoute_t::kMiniGame:
      RunShadowTransition(this, route.script);
      break;
    case PlayRoute_t::kFirstLocation:
    case PlayRoute_t::kUnfinishedLocation:
      SetNextLocName(route.location);
      routes.SwitchScreen(this, kMainMenuName, route.script, TSharedString());
      break;
    case PlayRoute_t::kDiary:
      routes.SetDiaryOpenParams(TSharedString(), route.location, TSharedString());
      RunShadowTransition(this, route.script);
      break;
    case PlayRoute_t::kNextLocation:
      // A failed start resets the progress and tries once more; only a second failure is logged.
      if (!routes.StartLocationGame(this, kMainMenuName, TSharedString())) {
        GetGameProgress().Reset();
        if (!routes.StartLocationGame(this, kMainMenuName, TSharedString()))
          LogPrintf("ERROR: main.xml has no location to start");
      }
      break;
  }
}

// busy_ clears whenever any dialog closes. The player list closing with 3 sets the current player
// again. FirstEnterName closing with any other result keeps askingFirstName_ set, so Update does
// not reopen it.
void TMainMenu::OnModalClosed(TWindow* closed, int32_t result) {
  busy_ = false;
  const TSharedString name = closed ? closed->GetName() : TSharedString();
  if (name == "YesNo" && result == 1) {
    if (TWindowManager* manager = GetWindowManager()) manager->RunLuaForWindow(this, "QuitFromGame()");
  } else if (name == "ChoosePlayerWindow") {
    PlayerProfiles_t* profiles = GetPlayerProfiles();
    if (profiles && result == 3) profiles->SetCurrentUser(profiles->GetCurrentUser(), true);
    // The list changed the current player at once (a click, a key, a new
    // player, a deletion), so a cancelled list leaves another player too.
    SetWelcomeName();
  } else if (name == "FirstEnterName" && result == 3) {
    askingFirstName_ = false;
    MarkFirstRun();
    SetWelcomeName();
  }
}

// The base widget is asked only when both menu gates are open.
const char* TMainMenu::UnsettledReason() const {
  // The same gates as a press on a button.
  if (!drawn_) return "the menu is not drawn yet";
  if (busy_) return "the menu waits for what a button opened";
  return TBoardWidget::UnsettledReason();
}

// Presses pass only once the menu has drawn and nothing it opened is pending; none is reported as
// handled.
bool TMainMenu::OnMouseDown(const TPixelPoint& point) {
  if (drawn_ && !busy_) TBoardWidget::OnMouseDown(point);
  return false;
}

// A release passes even while busy, once the menu has drawn, and is always reported as handled.
bool TMainMenu::OnMouseUp(const TPixelPoint& point) {
  if (drawn_) TBoardWidget::OnMouseUp(point);
  return true;
}

bool TMainMenu::OnMouseMove(const TPixelPoint& point) {
  TBoardWidget::OnMouseMove(point);
  return false;
}

// Game data is reloaded, the music stopped and underscores allowed before the chooser opens;
// levelSelect is set even when there is no window manager.
bool TMainMenu::OnKeyDown(uint8_t key, uint32_t) {
  if (cheatSetting != 1 || key != kKeyEnterLevel) return false;
  ReloadGameData();
  StopMusicAndAmbient();
  TCustomTextEdit::SetAllowUnderscore(true);
  if (TWindowManager* manager = GetWindowManager())
    manager->RunLuaForWindow(this, "DoModal('scripts/enterlevel.lua')");
  // The chosen location is played on its own and leads back here.
  GetGameProgress().levelSelect = true;
  return false;
}

// Returns false only when the marker already exists. A failed create is logged and still returns
// true, so the result tells only whether the marker was missing.
bool TMainMenu::MarkFirstRun() {
  if (FileExists(FirstRunMarker())) return false;
  TFile* file = FileOpen(FirstRunMarker(), kFileWriteBinary);
  if (file) {
    FileClose(file);
  } else {
    LogPrintf("ERROR: cannot create %s", FirstRunMarker());
  }
  return true;
}
