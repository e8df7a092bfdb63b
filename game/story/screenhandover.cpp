/*
 * Records what a shadow transition needs and starts it, using the TShadow statics and a file-local
 * splash record. SwitchScreen keeps the background in SavedBackground. StartShadowTransition then
 * either routes through scripts/splashstart.lua, with the comics written to the splash info, or
 * goes straight to the requested script. Both routes end in RunTransitionLines, which starts the
 * sound fade and opens the shadow script. CSWithSh must fill the statics before that script runs,
 * because the new shadow window reads them in its constructor and Init. StartLocationGame picks
 * the next location from game progress and moves to the next level when the chapter is done.
 */
#include "game/story/screenhandover.h"

#include "core/windows/windowmanager.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/story/shadow.h"
#include "game/ui/boardwidget.h"

namespace {

SplashInfo_t& Splash() {
  static SplashInfo_t info;
  return info;
}

// The first location of the chapter whose record is not passed; empty when
// every one is. `entryIntro` gets that entry's own comics when it is not the
// chapter's first location.
TSharedString FirstOpenLocation(const ChapterDesc_t& chapter, TSharedString* entryIntro) {
  GameProgress_t& progress = GetGameProgress();
  for (size_t i = 0; i < chapter.locations.size(); ++i) {
    const LocDesc_t& location = chapter.locations[i];
    // A state of 1 counts as passed; any other state is open.
    if (progress.GetLocInfo(location.filename).state == 1) continue;
    // The first location's intro is never copied, so for i = 0 entryIntro keeps whatever value it
    // had.
    if (entryIntro && i > 0) *entryIntro = location.intro;
    return location.filename;
  }
  return {};
}

}  // namespace

const SplashInfo_t& GetSplashInfo() { return Splash(); }

TSharedString& SavedBackground() {
  // Starts empty, and CSWithSh turns an empty background into TShadow::DefaultBackground.
  static TSharedString background("");
  return background;
}

void RunTransitionLines(TWindow* window) {
  TWindowManager* manager = GetWindowManager();
  if (!manager) return;
  // The guard lets this line run whether or not StartSoundFade is defined.
  manager->RunLuaForWindow(window, "if(not(StartSoundFade == nil)) then StartSoundFade(); end");
  // Comes after the statics are filled, since the TShadow this creates reads them.
  manager->RunLuaForWindow(window, "DoModal('scripts/shadow.lua')");
}

void SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                  const TSharedString& background) {
  // Stored even when empty, which clears a background left by an earlier hand-over.
  SavedBackground() = background;
  StartShadowTransition(window, popName, script, GetLIComicsName());
}

void StartShadowTransition(TWindow* window, const TSharedString& popName, const TSharedString& script,
                           const TSharedString& comicsName) {
  if (!comicsName.IsEmpty()) {
    SetSplashInfo(comicsName, GetLIComicsPictName(), script);
    // The comics route passes an empty background, so its transition uses the default one.
    CSWithSh(popName.CStr(), "scripts/splashstart.lua", false, TSharedString());
  } else {
    CSWithSh(popName.CStr(), script.CStr(), false, SavedBackground());
  }
  RunTransitionLines(window);
}

void CSWithSh(const char* popName, const char* script, bool runScriptAsText, const TSharedString& background) {
  // Held as strings of any length: the names reach script text only quoted.
  TShadow::PopName = popName ? popName : "";
  TShadow::NextScript = script ? script : "";
  TShadow::FadingIn = true;
  // The serial rises on every fill, so a change in its value marks a new transition.
  ++TShadow::TransitionSerial;
  TShadow::RunScriptAsText = runScriptAsText;
  TShadow::Background = background.IsEmpty() ? TShadow::DefaultBackground : background;
}

void SetSplashInfo(const TSharedString& comicsName, const TSharedString& pictName, const TSharedString& nextScript) {
  Splash() = {comicsName, pictName, nextScript};
}

bool StartLocationGame(TWindow* window, const TSharedString& popName, const TSharedString& background) {
  GameProgress_t& progress = GetGameProgress();
  const ChapterDesc_t* chapter = FindChapter(progress.levelId, progress.chapterId);
  if (!chapter) return false;
  TSharedString entryIntro;
  const TSharedString next = FirstOpenLocation(*chapter, &entryIntro);
  // An open location in the current chapter comes first. It becomes the next location, and its
  // intro replaces the level intro only when it is not the chapter's first location.
  if (!next.IsEmpty()) {
    SetNextLocName(next);
    if (!entryIntro.IsEmpty()) SetLevelIntro(progress.levelId, entryIntro);
    SwitchScreen(window, popName, "scripts/maingame.lua", background);
    return true;
  }
  const LevelDesc_t* finished = FindLevel(progress.levelId);
  if (!finished) return false;
  // Copied before levelId changes, so the finished level's mini-game is not lost.
  const TSharedString miniGame = finished->mgame;
  // The level number stays advanced whatever follows.
  ++progress.levelId;
  const LevelDesc_t* level = FindLevel(progress.levelId);
  TSharedString location;
  // Example: when level 2 is finished and level 3 has firstChapter 0 with locations, chapterId
  // becomes 0 and location becomes that chapter's first unpassed one. Otherwise location stays
  // empty, and false is returned with levelId already advanced.
  if (level && level->firstChapter >= 0 && !level->chapters.empty() && !level->chapters.front().locations.empty()) {
    progress.chapterId = level->firstChapter;
    const ChapterDesc_t* first = FindChapter(progress.levelId, progress.chapterId);
    if (!first) return false;
    // A null intro pointer: the new chapter's intro is not set here.
    location = FirstOpenLocation(*first, nullptr);
  }
  if (location.IsEmpty()) return false;
  SetNextLocName(location);
  // With a mini-game, the transition opens it directly with the default background and no comics,
  // and the chosen location waits as the next location.
  if (!miniGame.IsEmpty()) {
    RecordReachedMiniGame(miniGame);
    CSWithSh(popName.CStr(), miniGame.CStr(), false, TSharedString());
    RunTransitionLines(window);
  } else {
    SwitchScreen(window, popName, "scripts/maingame.lua", background);
  }
  return true;
}

void RunShadowTransition(TWindow* window, const TSharedString& script) {
  if (!window) return;
  auto* board = dynamic_cast<TBoardWidget*>(window);
  // Boards are popped by board name, and other windows by window name.
  const TSharedString popName = board ? board->GetBoardName() : window->GetName();
  CSWithSh(popName.CStr(), script.CStr(), false, TSharedString());
  RunTransitionLines(window);
}
