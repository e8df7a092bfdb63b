#include "game/menus/playroute.h"

#include <cstdint>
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

// True when the player's record of the location says it is won. Looked up
// without adding a record.
bool IsWon(const GameProgress_t& progress, const TSharedString& name) {
  for (const LocInfo_t& record : progress.locations)
    if (record.name == name) return record.state == 1;
  return false;
}

// A save made between a location's win and the record of where the game
// went next can still name the won location; loading it would leave the
// player in a scene with nothing to find. Play goes on past it instead.
void ForgetWonLocation(const GameProgress_t& progress, TSharedString& saved, const char* key) {
  if (saved.IsEmpty() || !IsWon(progress, saved)) return;
  LogPrintf("play: the saved %s '%s' is already won; play goes on to the next open location", key, saved.CStr());
  saved = TSharedString();
}

// The current chapter stays the passed one when its last location was won
// and saved but the game did not move on (a kill in between): the level's
// next chapter with an open location takes over. A level whose chapters are
// all passed is left to end as it does after its last location.
void MoveOnFromPassedChapter(GameProgress_t& progress) {
  const LevelDesc_t* level = FindLevel(progress.levelId);
  if (!level) {
    // No location of it can be found: the game starts over at the first one.
    LogPrintf("ERROR: play: the saved level %d is not a level of main.xml; the game starts over", progress.levelId);
    return;
  }
  // 64-bit so that a last id of INT32_MAX ends the walk.
  for (int64_t id = progress.chapterId; id <= level->lastChapter; ++id) {
    const int32_t chapterId = static_cast<int32_t>(id);
    if (!FindChapter(progress.levelId, chapterId) || progress.IsChapterComplete(progress.levelId, chapterId)) continue;
    if (chapterId != progress.chapterId) {
      LogPrintf("play: chapter %d of level %d is passed; on to chapter %d", progress.chapterId, progress.levelId,
                chapterId);
      progress.chapterId = chapterId;
    }
    return;
  }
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
  ForgetWonLocation(progress, progress.lastDiaryLocation, "diary location");
  ForgetWonLocation(progress, progress.lastNotCompletedLocation, "unfinished location");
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
    MoveOnFromPassedChapter(progress);
    route.kind = PlayRoute_t::kNextLocation;
    route.script = kMainGameScript;
  }
  return route;
}
