// Leaving a location: after a win or through a portal, on to the diary, the
// next location of the chapter, the level's mini-game or the main menu.

#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/scenehandover.h"

namespace {

// A location counts as passed when its state is 1, the value CompleteLevel writes. A chapter with
// no locations counts as all passed.
bool AllPassed(const ChapterDesc_t& chapter) {
  GameProgress_t& progress = GetGameProgress();
  for (const LocDesc_t& loc : chapter.locations)
    if (progress.GetLocInfo(loc.filename).state != 1) return false;
  return true;
}

// Returns the first unpassed location in chapter order, or null when every location is passed.
const LocDesc_t* FirstNotPassed(const ChapterDesc_t& chapter) {
  GameProgress_t& progress = GetGameProgress();
  for (const LocDesc_t& loc : chapter.locations)
    if (progress.GetLocInfo(loc.filename).state != 1) return &loc;
  return nullptr;
}

}  // namespace

// Saves the location first, then picks where to go. A detached scene goes to the main menu. An
// unfinished level goes to the first unpassed location of its current chapter, or to the chapter's
// location game. A finished level goes on to its mini-game and then the next level. A diary sheet
// sends every route through the diary script.
void TMainGame::LeaveLocation() {
  MainGameRes_t* scene = scene_;
  if (!scene) return;
  const TSharedString sheet(scene->win.diarySheetAfterDone.c_str());
  const TSharedString location(scene->locationName.c_str());
  scene->SaveLocationState();
  LogPrintf("scene: leaving location '%s'", location.CStr());
  SceneHandOver_t& handOver = GetSceneHandOver();
  GameProgress_t& progress = GetGameProgress();
  // Once the scene has been detached by OwnSceneFromNowOn, leaving goes straight to the main menu.
  if (ownsScene_) {
    progress.levelSelect = false;
    handOver.ChangeWithShadow(this, "scripts/mainmenu.lua", false, TSharedString());
    handOver.RunTransitionLines(this);
    return;
  }
  const bool levelComplete = progress.IsLevelComplete(progress.levelId);
  TSharedString nextScript;
  if (!sheet.IsEmpty()) {
    handOver.SetDiaryOpenParams(sheet, location, GetName());
    nextScript = "scripts/diarywin.lua";
  } else {
    nextScript = "scripts/maingame.lua";
    OwnSceneFromNowOn();
  }
  if (!levelComplete) {
    // The chapter moves on only when the current one is complete. No chapter found, or a chapter
    // with every location passed, starts the location game.
    if (progress.IsChapterComplete(progress.levelId, progress.chapterId)) ++progress.chapterId;
    const ChapterDesc_t* chapter = FindChapter(progress.levelId, progress.chapterId);
    if (!chapter || AllPassed(*chapter)) {
      handOver.StartLocationGame(this);
      return;
    }
    const LocDesc_t* next = FirstNotPassed(*chapter);
    // A location with an intro video stores it as the level intro, and with a diary sheet also as
    // the video not yet played.
    if (!next->intro.IsEmpty()) {
      SetLevelIntro(progress.levelId, next->intro);
      SetNextLocName(next->filename);
      if (!sheet.IsEmpty()) {
        progress.lastNotPlayedVideo = next->intro;
        handOver.SetDiaryOpenParams(sheet, location, GetName());
        handOver.ChangeWithShadow(this, nextScript, false, TSharedString());
      } else {
        handOver.SwitchScreen(this, nextScript, "MainGame");
      }
      return;
    }
    if (sheet.IsEmpty()) {
      SetNextLocName(next->filename);
      // The screen switch is used only when StartLocationGame fails.
      if (!handOver.StartLocationGame(this)) handOver.SwitchScreen(this, nextScript, "MainGame");
      return;
    }
    SetNextLocName(next->filename);
    OwnSceneFromNowOn();
    if (!location.IsEmpty()) {
      handOver.RunTransitionLines(this);
      // The diary script is run as a Lua string, for example DoModal('scripts/diarywin.lua').
      handOver.ChangeWithShadow(this, TSharedString((std::string("DoModal('") + nextScript.CStr() + "')").c_str()),
                                true, TSharedString());
    } else {
      handOver.SwitchScreen(this, nextScript, "MainGame");
    }
    return;
  }
  // The level is complete.
  SetNeedGoFromGame2Map(false);
  const LevelDesc_t* finished = FindLevel(progress.levelId);
  if (!finished) return;
  const TSharedString finishedMgame = finished->mgame;
  RecordReachedMiniGame(finishedMgame);
  ++progress.levelId;
  const LevelDesc_t* level = FindLevel(progress.levelId);
  // The game counts as finished when there is no next level, or it has no chapters, a firstChapter
  // of -1, or a first chapter with no locations.
  bool gameFinished = !level || level->chapters.empty() || level->firstChapter == -1 ||
                      level->chapters.front().locations.empty();
  if (level && !level->chapters.empty()) progress.chapterId = level->firstChapter;
  if (gameFinished) {
    progress.gameFinished = 1;
    nextScript = "scripts/mainmenu.lua";
  }
  if (!gameFinished) {
    // A map mini-game switches screens to the next script instead of starting a transition.
    if (finishedMgame == TSharedString("scripts/map.lua")) {
      handOver.SwitchScreen(this, nextScript, "MainGame");
    } else if (!finished->mgIntro.IsEmpty()) {
      handOver.StartShadowTransition(this, finishedMgame, finished->mgIntro);
    } else {
      progress.lastMinigame = finishedMgame;
      if (!sheet.IsEmpty()) {
        handOver.SetDiaryOpenParams(sheet, location, GetName());
      } else {
        nextScript = finishedMgame;
        if (!nextScript.IsEmpty()) scene->ResetParticles();
      }
      handOver.ChangeWithShadow(this, nextScript, false, TSharedString());
    }
  } else if (level && !level->intro.IsEmpty()) {
    handOver.SwitchScreen(this, nextScript, "MainGame");
    return;
  } else {
    // With no mini-game name, the main menu script is used.
    handOver.ChangeWithShadow(this, finishedMgame.IsEmpty() ? nextScript : finishedMgame, false, TSharedString());
  }
  handOver.RunTransitionLines(this);
}

// Finds the current location in the chapter and switches to the main game with the next location's
// intro. A last location, or one not found, leaves everything as it is.
void TMainGame::GoToNextLocation() {
  MainGameRes_t* scene = scene_;
  if (!scene) return;
  GameProgress_t& progress = GetGameProgress();
  const ChapterDesc_t* chapter = FindChapter(progress.levelId, progress.chapterId);
  if (!chapter) return;
  for (size_t i = 0; i + 1 < chapter->locations.size(); ++i) {
    if (std::string(chapter->locations[i].filename.CStr()) != scene->locationName) continue;
    SetLevelIntro(progress.levelId, chapter->locations[i + 1].intro);
    scene->StopAll();
    GetSceneHandOver().SwitchScreen(this, "scripts/maingame.lua", "MainGame");
    OwnSceneFromNowOn();
    return;
  }
}

// Stops and saves the scene before switching. The level intro is taken from the chapter's entry
// with the same name, when that entry has one.
void TMainGame::GoToLocation(const TSharedString& name) {
  MainGameRes_t* scene = scene_;
  if (!scene) return;
  SetNextLocName(name);
  scene->StopAll();
  scene->SaveLocationState();
  GameProgress_t& progress = GetGameProgress();
  if (const ChapterDesc_t* chapter = FindChapter(progress.levelId, progress.chapterId)) {
    for (const LocDesc_t& loc : chapter->locations)
      if (loc.filename == name && !loc.intro.IsEmpty()) SetLevelIntro(progress.levelId, loc.intro);
  }
  GetSceneHandOver().SwitchScreen(this, "scripts/maingame.lua", "MainGame");
  OwnSceneFromNowOn();
}

void TMainGame::OwnSceneFromNowOn() {
  // The scene is attached to this window, so forgetting it does not delete it.
  if (GetMainGameRes() == scene_) SetMainGameRes(nullptr);
  ownsScene_ = true;
}
