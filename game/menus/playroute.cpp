#include "game/menus/playroute.h"

#include <cstring>

#include "core/files/file.h"
#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/minigamenames.h"

namespace {

const char kMainGameScript[] = "scripts/maingame.lua";

// The screen script of the mini-game left unfinished. A saved record is
// outside input: only a mini-game window's name (whose script, in any letter
// case, opens it) or a level's own mini-game script from main.xml is taken,
// so a tampered name can never run another script. Empty otherwise.
TSharedString MiniGameScript(const TSharedString& name) {
  bool known = IsMiniGameWindowName(name);
  for (const LevelDesc_t& level : GetLevels()) known = known || (!level.mgame.IsEmpty() && level.mgame == name);
  if (!known) return TSharedString();
  const TSharedString script =
      std::strstr(name.CStr(), "scripts/") ? name : TSharedString("scripts/") + name + TSharedString(".lua");
  return FileExists(script.CStr()) ? script : TSharedString();
}

// True when main.xml has a location of that name in one of its chapters.
bool IsDataLocation(const TSharedString& name) {
  for (const LevelDesc_t& level : GetLevels())
    for (const ChapterDesc_t& chapter : level.chapters)
      for (const LocDesc_t& location : chapter.locations)
        if (location.filename == name) return true;
  return false;
}

// A saved location the data does not have (an older demo, an edited record)
// would open a scene without a level; it is forgotten instead.
void ForgetUnknownLocation(TSharedString& saved, const char* key) {
  if (saved.IsEmpty() || IsDataLocation(saved)) return;
  LogPrintf("ERROR: play: the saved %s '%s' is not a location of main.xml; it is cleared", key, saved.CStr());
  saved = TSharedString();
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
    // Reopening it would leave "play" on a dark screen at every press, or run
    // a script the data never named: the game goes on where the progress says.
    LogPrintf("ERROR: play: the saved mini-game '%s' is not one of the game's mini-games; it is cleared",
              progress.lastMinigame.CStr());
    progress.lastMinigame = TSharedString();
  }
  ForgetUnknownLocation(progress.lastDiaryLocation, "diary location");
  ForgetUnknownLocation(progress.lastNotCompletedLocation, "unfinished location");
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
