#include "game/menus/playroute.h"

#include <cstring>

#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"

namespace {

const char kMainGameScript[] = "scripts/maingame.lua";

TSharedString MiniGameScript(const TSharedString& name) {
  if (std::strstr(name.CStr(), "scripts/")) return name;
  return TSharedString("scripts/") + name + TSharedString(".lua");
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
  if (!progress.lastMinigame.IsEmpty()) {
    route.kind = PlayRoute_t::kMiniGame;
    route.script = MiniGameScript(progress.lastMinigame);
  } else if (progress.firstRun == 1) {
    route.kind = PlayRoute_t::kFirstLocation;
    route.location = FirstLocation();
    route.script = kMainGameScript;
    progress.firstRun = 0;
    progress.levelSelect = false;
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
