/*
 * Keeps the player's progress in one function-local GameProgress_t. Its constructor, like Reset,
 * reads the starting level, chapter and hint time from main.xml's Common element, so main.xml
 * should be loaded before the first GetGameProgress. A location's record is created on its first
 * lookup, so even the completion queries add records. The completion tests join these records with
 * the chapter structure from gamedata. The name lists keep each name once. The carried tool list
 * moves a tool that becomes active ahead of idle tools (state 0).
 */
#include "game/data/gameprogress.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "game/data/gamedata.h"
#include "game/data/xmldocs.h"

namespace {

bool Contains(const std::vector<TSharedString>& list, const TSharedString& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

GameProgress_t::GameProgress_t() { Reset(); }

void GameProgress_t::Reset() {
  const TiXmlDocument& main = GetMainXml();
  // The last arguments, -1, 1 and 1, are the values passed for attributes that Common lacks.
  GetChildIntAttr(main, "Common", "HintShowingTime", hintShowingTime, -1);
  GetChildIntAttr(main, "Common", "startLevelId", levelId, 1);
  GetChildIntAttr(main, "Common", "startChaptId", chapterId, 1);
  firstRun = 1;
  gameIntroDone = 0;
  gameFinished = 0;
  isFemale = 2;
  isTimedGame = 2;
  lastMinigame = TSharedString();
  levelSelect = false;
  needTestFinished = false;
  sheetCount = 0;
  lastDiaryLocation = TSharedString();
  lastNotCompletedLocation = TSharedString();
  itemMessOnEnterLoc = TSharedString();
  carriedTools.clear();
  artNames.clear();
  miniGameNames.clear();
  shownComics.clear();
  spareNames.clear();
  locations.clear();
  lastNotPlayedVideo = TSharedString();
}

// On a miss this appends a default record and returns it, so a lookup never fails; name is the
// only field it sets.
LocInfo_t& GameProgress_t::GetLocInfo(const TSharedString& name) {
  for (LocInfo_t& info : locations)
    if (info.name == name) return info;
  LocInfo_t& info = locations.emplace_back();
  info.name = name;
  return info;
}

void GameProgress_t::RemoveLocInfo(const TSharedString& name) {
  auto it = std::find_if(locations.begin(), locations.end(), [&](const LocInfo_t& i) { return i.name == name; });
  if (it != locations.end()) locations.erase(it);
}

// An unknown chapter is not complete; a chapter with no locations is complete.
bool GameProgress_t::IsChapterComplete(int32_t levelId_, int32_t chapterId_) {
  const ChapterDesc_t* chapter = FindChapter(levelId_, chapterId_);
  if (!chapter) return false;
  for (const LocDesc_t& loc : chapter->locations)
    if (GetLocInfo(loc.filename).state != 1) return false;
  return true;
}

bool GameProgress_t::IsLevelComplete(int32_t levelId_) {
  const LevelDesc_t* level = FindLevel(levelId_);
  if (!level) return false;
  // 64-bit so that a last id of INT32_MAX ends the walk.
  for (int64_t k = level->firstChapter; k <= level->lastChapter; ++k)
    if (!IsChapterComplete(levelId_, static_cast<int32_t>(k))) return false;
  return true;
}

void GameProgress_t::ResetLocMarks(const TSharedString& name) {
  LocInfo_t& info = GetLocInfo(name);
  // Both marks go back to -1 and the location's other fields are kept; a location without a record
  // gets one.
  info.tutorialMark = -1;
  info.reminderMark = -1;
}

void GameProgress_t::AddArtName(const TSharedString& name) {
  if (!Contains(artNames, name)) artNames.push_back(name);
}

void GameProgress_t::AddComicsName(const TSharedString& name) {
  if (!Contains(shownComics, name)) shownComics.push_back(name);
}

bool GameProgress_t::HasComicsName(const TSharedString& name) const { return Contains(shownComics, name); }
bool GameProgress_t::HasMgName(const TSharedString& name) const { return Contains(miniGameNames, name); }

void GameProgress_t::AddMgName(const TSharedString& name) {
  // Empty names are not recorded here, unlike in AddArtName and AddComicsName.
  if (!name.IsEmpty() && !Contains(miniGameNames, name)) miniGameNames.push_back(name);
}

bool GameProgress_t::FindToolPair(const TSharedString& name, int32_t& state) const {
  for (const ToolState_t& tool : carriedTools) {
    if (tool.name == name) {
      // state is written only on a match and is untouched otherwise.
      state = tool.state;
      return true;
    }
  }
  return false;
}

void GameProgress_t::UpdateToolList(const TSharedString& name, int32_t state) {
  auto it = std::find_if(carriedTools.begin(), carriedTools.end(), [&](const ToolState_t& t) { return t.name == name; });
  // [A:1, B:0, C:0] with UpdateToolList(C, 2) sets C to 2 and swaps it with B, giving [A:1, C:2,
  // B:0]. Setting a tool to 0 leaves it where it is.
  if (it != carriedTools.end()) {
    it->state = state;
    if (state == 0) return;
    for (auto walk = carriedTools.begin(); walk != it; ++walk) {
      if (walk->state == 0) {
        std::swap(*walk, *it);
        return;
      }
    }
    return;
  }
  ToolState_t tool{name, state};
  if (state == 0) {
    carriedTools.push_back(tool);
    return;
  }
  // A new active tool goes before the first idle one, or at the end when none is idle; a new idle
  // tool always goes to the end.
  auto firstIdle = std::find_if(carriedTools.begin(), carriedTools.end(), [](const ToolState_t& t) { return t.state == 0; });
  carriedTools.insert(firstIdle, tool);
}

void GameProgress_t::RemoveToolName(const TSharedString& name) {
  auto it = std::find_if(carriedTools.begin(), carriedTools.end(), [&](const ToolState_t& t) { return t.name == name; });
  if (it != carriedTools.end()) carriedTools.erase(it);
}

GameProgress_t& GetGameProgress() {
  static GameProgress_t progress;
  return progress;
}

TSharedString GetLIComicsName() {
  GameProgress_t& progress = GetGameProgress();
  const LevelDesc_t* level = FindLevel(progress.levelId);
  // Empty when the current level is unknown or its intro is already among the shown comics.
  if (!level || progress.HasComicsName(level->intro)) return {};
  return level->intro;
}

TSharedString GetLIComicsPictName() {
  const LevelDesc_t* level = FindLevel(GetGameProgress().levelId);
  return level ? level->introPict : TSharedString();
}

// Walks levels from id 1 upward, and each level's chapters from its first id upward. Every
// location met before name is marked passed (state 1). Reaching name makes its level and chapter
// current. The walk ends at the first missing level id, and a chapter walk ends at the first
// missing chapter id. If name is never met, every location walked is marked.
void AddLocInfoPassBefore(const TSharedString& name) {
  GameProgress_t& progress = GetGameProgress();
  for (int64_t n = 1; n <= INT32_MAX; ++n) {
    const int32_t levelId = static_cast<int32_t>(n);
    const LevelDesc_t* level = FindLevel(levelId);
    if (!level) return;
    // Chapters are walked from the level's first chapter by ascending ids.
    for (int64_t k = level->firstChapter; k <= INT32_MAX; ++k) {
      const int32_t chapterId = static_cast<int32_t>(k);
      const ChapterDesc_t* chapter = FindChapter(levelId, chapterId);
      if (!chapter) break;
      for (const LocDesc_t& loc : chapter->locations) {
        LocInfo_t& info = progress.GetLocInfo(loc.filename);
        // The named location also gets a record, but its state is left as it was.
        if (loc.filename == name) {
          progress.levelId = levelId;
          progress.chapterId = chapterId;
          return;
        }
        info.state = 1;
      }
    }
  }
}

void AddArt(const TSharedString& name) { GetGameProgress().AddArtName(name); }

namespace {

bool SamePath(const char* a, const char* b) {
  // An ASCII case-insensitive comparison that also needs both texts to end together: "Mg/X.lua"
  // matches "mg/x.LUA" but not "mg/x.lu".
  for (; *a && *b; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

}  // namespace

// Records the button name of the first MG in MapMgMenu whose path matches the script. MG entries
// without a path or a Butt are skipped.
void RecordReachedMiniGame(const TSharedString& script) {
  if (script.IsEmpty()) return;
  const TiXmlElement* root = GetMainXml().RootElement();
  const TiXmlElement* menu = root ? root->FirstChildElement("MapMgMenu") : nullptr;
  for (const TiXmlElement* mg = menu ? menu->FirstChildElement("MG") : nullptr; mg; mg = mg->NextSiblingElement("MG")) {
    const char* path = mg->Attribute("path");
    const char* butt = mg->Attribute("Butt");
    if (!path || !butt || !SamePath(path, script.CStr())) continue;
    // The button's name is the descriptor's first field.
    const std::string descriptor(butt);
    // A Butt of "name;1,2,3,4" records "name"; with no ';' the whole text is recorded.
    GetGameProgress().AddMgName(TSharedString(descriptor.substr(0, descriptor.find(';')).c_str()));
    return;
  }
}
