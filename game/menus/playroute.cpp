#include "game/menus/playroute.h"

#include <cstring>

#include "core/files/file.h"
#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"

namespace {

const char kMainGameScript[] = "scripts/maingame.lua";

// The screen script of the mini-game left unfinished: the saved name is its
// script or its window's name, which a script of that name (in any letter
// case: framework paths ignore it) opens. Empty when no such script exists.
TSharedString MiniGameScript(const TSharedString& name) {
  const TSharedString script =
      std::strstr(name.CStr(), "scripts/") ? name : TSharedString("scripts/") + name + TSharedString(".lua");
  return FileExists(script.CStr()) ? script : TSharedString();
}

// The first location of chapter 1 of level 1.
TSharedString FirstLocation() {
  const ChapterDesc_t* chapter = FindChapter(1, 1);
  if (!chapter || chapter->locations.empty()) {
    LogPrintf("ERROR: main.xml has no first location (level 1, chapter 1)");
    return TSharedString();
  }
  return chapter->locations.front().filename;
}

}  // namespace

PlayRoute_t ChoosePlayRoute(GameProgress_t& progress) {
  PlayRoute_t route;
  // "Play" is the story's way in: a location entered directly from the
  // developer's chooser, or a choice given up there, ends here.
  progress.levelSelect = false;
  if (!progress.lastMinigame.IsEmpty()) {
    route.script = MiniGameScript(progress.lastMinigame);
    if (!route.script.IsEmpty()) {
      route.kind = PlayRoute_t::kMiniGame;
      return route;
    }
    // Reopening it would leave "play" on a dark screen at every press: the
    // game goes on where the progress says instead.
    LogPrintf("ERROR: play: the unfinished mini-game '%s' has no screen script; it is left",
              progress.lastMinigame.CStr());
    progress.lastMinigame = TSharedString();
  }
  if (progress.firstRun == 1) {
    route.kind = PlayRoute_t::kFirstLocation;
    route.location = FirstLocation();
    route.script = kMainGameScript;
    progress.firstRun = 0;
  } else if (!progress.lastDiaryLocation.IsEmpty()) {
    route.kind = PlayRoute_t::kDiary;
    route.location = progress.lastDiaryLocation;
    route.script = "scripts/diarywin.lua";
  } else if (!progress.lastNotCompletedLocation.IsEmpty()) {
    route.kind = PlayRoute_t::kUnfinishedLocation;
    route.location = progress.lastNotCompletedLocation;
    route.script = kMainGameScript;
    progress.lastNotCompletedLocation = TSharedString();
  } else {
    route.kind = PlayRoute_t::kNextLocation;
    route.script = kMainGameScript;
  }
  return route;
}
