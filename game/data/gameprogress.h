#pragma once
// The current player's progress: level and chapter reached, story flags and
// names, carried tools, name lists and one record per location visited.

#include <cstdint>
#include <list>
#include <vector>

#include "core/base/sharedstring.h"

struct ToolState_t {
  TSharedString name;
  int32_t state = 0;  // 0 carried but not active
};

struct ListEntryState_t {
  int32_t entryIndex = 0;
  int32_t instanceCount = 0;
  std::vector<int32_t> foundInstances;
};

struct ToolUse_t {
  TSharedString toolId;
  int32_t screenId = 0;
};

struct ToolInfo_t {
  TSharedString toolId;
  int32_t flag = 0;
};

// The saved state of one location, keyed by its level file name.
struct LocInfo_t {
  TSharedString name;
  TSharedString artName;  // not stored
  float hintCharge = 0;   // not stored
  int32_t state = 0;      // 0 open, 1 completed, 2 completed with a portal countdown
  int32_t freeItemsDone = 0;
  int32_t firstEntry = 1;
  int32_t listDone = 1;
  std::vector<int32_t> removedPictures;
  std::vector<ListEntryState_t> listEntries;
  std::vector<ToolUse_t> usedTools;
  std::vector<ToolInfo_t> toolInfo;
  int32_t tutorialMark = -1;
  int32_t reminderMark = -1;
  int32_t waitingPortals = 0;
  int32_t accessibleCount = 1;
};

class GameProgress_t {
 public:
  GameProgress_t();

  // Every field to its start value (the "Common" start values of main.xml);
  // playerName stays.
  void Reset();
  void ResetAll() { Reset(); }

  // The record of that name, appended when missing. References stay valid
  // until that record is removed.
  LocInfo_t& GetLocInfo(const TSharedString& name);
  void RemoveLocInfo(const TSharedString& name);
  // Creates records for the locations it walks.
  bool IsChapterComplete(int32_t levelId, int32_t chapterId);
  bool IsLevelComplete(int32_t levelId);
  void ResetLocMarks(const TSharedString& name);

  void AddArtName(const TSharedString& name);
  void AddComicsName(const TSharedString& name);
  bool HasComicsName(const TSharedString& name) const;
  bool HasMgName(const TSharedString& name) const;
  void AddMgName(const TSharedString& name);

  bool FindToolPair(const TSharedString& name, int32_t& state) const;
  // Keeps tools with a non-zero state ahead of those with state 0.
  void UpdateToolList(const TSharedString& name, int32_t state);
  void RemoveToolName(const TSharedString& name);

  TSharedString playerName;
  int32_t hintShowingTime = -1;
  int32_t levelId = 1;
  int32_t chapterId = 1;
  int32_t firstRun = 1;
  int32_t gameIntroDone = 0;
  int32_t gameFinished = 0;
  int32_t isFemale = 2;     // 2 not chosen
  int32_t isTimedGame = 2;  // the game mode; 2 not chosen
  TSharedString lastMinigame;
  bool levelSelect = false;
  bool needTestFinished = false;
  int32_t sheetCount = 0;
  TSharedString lastDiaryLocation;
  TSharedString lastNotCompletedLocation;
  TSharedString itemMessOnEnterLoc;
  std::vector<ToolState_t> carriedTools;
  std::vector<TSharedString> artNames;
  std::vector<TSharedString> miniGameNames;
  std::vector<TSharedString> shownComics;
  std::vector<TSharedString> spareNames;
  std::list<LocInfo_t> locations;
  TSharedString lastNotPlayedVideo;
};

GameProgress_t& GetGameProgress();

// The native side of the progress script functions.
TSharedString GetLIComicsName();
TSharedString GetLIComicsPictName();
// Marks every location before `name` (in level and chapter order) completed
// and makes name's level and chapter current.
void AddLocInfoPassBefore(const TSharedString& name);
void AddArt(const TSharedString& name);
// The story has reached the mini-game that `script` opens: the map's button
// for that script (main.xml "MapMgMenu", compared without letter case) joins
// the puzzles reached. A script the map does not offer is recorded nowhere.
void RecordReachedMiniGame(const TSharedString& script);
