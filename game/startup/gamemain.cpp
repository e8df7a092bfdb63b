#include "game/startup/gamemain.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "core/files/datanames.h"
#include "core/files/prefs.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/runtime/platformevent.h"
#include "core/windows/slider.h"
#include "core/windows/windowmanager.h"
#include "core/script/windowscript.h"
#include "core/text/fontcache.h"
#include "game/startup/appidentity.h"
#include "game/data/commonvalues.h"
#include "game/data/gamechapter.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/util/scriptglobals.h"
#include "game/data/xmldocs.h"
#include "game/sound/commonsound.h"
#include "game/ui/cursormanager.h"
#include "game/ui/buttontextcaption.h"
#include "game/ui/cursorpictanimation.h"
#include "game/ui/dialogtakedown.h"
#include "game/data/gamedata.h"
#include "game/host/gameglobals.h"
#include "game/host/gamehost.h"
#include "game/startup/gamescriptfunctions.h"
#include "game/startup/mainloop.h"
#include "game/startup/mainloopscript.h"
#include "game/startup/quitverify.h"
#include "game/startup/screensettled.h"
#include "game/startup/secondcopy.h"
#include "game/startup/windowtypes.h"
#include "game/ui/mbutton.h"
#include "game/menus/credits.h"
#include "game/menus/customtextedit.h"
#include "game/menus/editname.h"
#include "game/menus/yesno.h"
#include "game/menus/chooseplayer.h"
#include "game/story/infowin.h"
#include "game/menus/mainmenu.h"
#include "game/menus/locmenu.h"
#include "game/menus/mapmenu.h"
#include "game/menus/options.h"
#include "game/minigames/hunter.h"
#include "game/minigames/minigameinfos.h"
#include "game/minigames/mg01window.h"
#include "game/minigames/mg02window.h"
#include "game/minigames/mg09window.h"
#include "game/minigames/simonengine.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/minigames/sudoku.h"
#include "game/minigames/clothesmatch.h"
#include "game/minigames/mg06window.h"
#include "game/minigames/mg10window.h"
#include "game/minigames/mg11window.h"
#include "game/ui/modalstack.h"
#include "game/data/playerprofiles.h"
#include "game/menus/comicsspl.h"
#include "game/menus/diarywin.h"
#include "game/story/screenhandover.h"
#include "game/play/storyseams.h"
#include "game/story/shadow.h"

namespace {

constexpr long kMinTextureMemory = 250000000;

void SetRenderOptions() {
  if (TRenderer* renderer = GetRenderer()) {
    renderer->SetOption("new_subtractive", "1");
    renderer->SetOption("new_render_blend", "1");
  }
  const long configured = std::atol(TPlatform::GetSetting("texturememorymax", "").CStr());
  if (configured < kMinTextureMemory) TPlatform::SetSetting("texturememorymax", "250000000");
}

// The shared game classes read main.xml, the progress and the window
// script through these hooks.
void ConnectGameFoundation() {
  SetCommonFloatReader([](const char* key, float def) {
    float value = def;
    GetChildFloatAttr(GetMainXml(), "Common", key, value, def);
    return value;
  });
  SetGameChapterSource([] { return GetGameProgress().chapterId; });
  if (TWindowScript* script = GetRootWindowScript()) SetGameScriptState(script->GetState());
}

}  // namespace

void GameMain(TPlatform* platform, const TSharedString& commandLine) {
  // From here on every file the data names must lie in the data folder.
  SetDataNamesStayInDataFolder(true);
  if (!ScreenCheckPassed()) {
    ShowIncorrectScreenResolution();
    return;
  }
  SetRenderOptions();
  // Huge data makes reading take long: the log shows where the start stands.
  LogPrintf("The game's data loads");
  LoadMainXml(false);
  LoadInfosXml();
  DeclarePlayStatistics();
  platform->SetWindowTitle(GetGameText("windowtitle"));
  // The profiles apply the saved cursor choice through the host.
  SetCursorChoice({[] { return GetCursorManager()->IsCustomCursor(); },
                   [](bool on) { GetCursorManager()->SetCustomCursor(on); }});
  if (std::unique_ptr<TPrefs> claimed = TakeClaimedPlayers())
    CreatePlayerProfiles(std::move(claimed));
  else
    CreatePlayerProfiles();
  // Without a claim before the window (ClaimPlayers), the second copy is found here.
  if (const TPrefs& players = GetPlayerProfiles()->Prefs(); players.HeldByAnotherCopy()) {
    TellSecondCopy(players.FolderOnDisk());
    DestroyPlayerProfiles();
    platform->Quit(0);
    return;
  }
  GetPlayerProfiles()->ApplyStartupSettings();
  InstallCursorPictAnimation();
  InstallButtonTextCaption();
  if (auto cursor = TTexture::GetSimple("cursor/cursor")) platform->SetCursorImage(cursor.get(), 1, 1, 0);
  TWindowManager* windows = platform->GetWindowManager();
  if (windows)
    for (const TGameWindowType& type : GameWindowTypes()) windows->RegisterWindowType(type.name, type.classId);
  ConnectGameFoundation();
  // The main loop's first steps run inside RunScript, up to its first wait,
  // and may already call the game's functions.
  RegisterGameScriptFunctions(GetGameHost().GetScriptState());
  InstallDialogTakeDown();
  if (TWindowScript* script = GetRootWindowScript()) StartMainLoopScript(*script, *platform);
  // The mini-games' info pop-ups are the menus' info window.
  SetMiniGameInfoShower([](TBoardWidget* owner, const TSharedString& name) {
    Infos_t::ShowInfo(owner, name, TSharedString());
    return true;
  });
  InstallStoryScreenSeams();
  InstallScreenSettledCheck();
  SetFontOptions("fonts/arialBold.mvec", true, 1.5f);

  TMainLoopHooks hooks;
  hooks.nextEvent = [platform](TPlatformEvent& event) { return platform->GetEvent(event); };
  hooks.dispatch = [windows](TPlatformEvent& event) {
    if (windows) windows->HandleEvent(event);
  };
  hooks.refreshSystemCursor = [] { GetCursorManager()->ApplySystemCursor(); };
  hooks.updateCursor = [] { UpdateCursorForShadow(); };
  hooks.saveMainGame = [] { SaveMainGameRes(); };
  hooks.storeFullScreen = [] {
    if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveFullScreen();
  };
  hooks.runQuitVerify = [platform](const TEventServer& serve) { return RunQuitVerify(*platform, serve); };
  // A failed screen check ends the game too: the players' progress is still saved.
  LogPrintf("The game's main loop starts");
  RunMainLoop(hooks);
  RemoveScreenSettledCheck();
  RemoveDialogTakeDown();
  FreeModalStack();
  FreeGameParticlesSystem();
  DestroyCursorManager();
  // The music handed over last is released while the sound system still runs.
  CommonSound_t::ClearCurrentMusic();
  DestroyPlayerProfiles();
  SetGameScriptState(nullptr);
}
