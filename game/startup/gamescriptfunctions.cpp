/*
 * Registers the game's native functions as script globals and implements a few of them. Most
 * registered functions are thin adapters that turn the binder's by-value TSharedString and integer
 * arguments into calls on game data, the screen hand-over or the player profiles. The setters of
 * game mode, isFemale and gameIntroDone also save the progress at once. SetLevelChapter parses a
 * "level,chapter" text into the current progress.
 */
#include "game/startup/gamescriptfunctions.h"

#include <cstdio>
#include <string>

#include "core/files/log.h"
#include "core/files/stringtable.h"
#include "core/runtime/platform.h"
#include "core/script/luabinder.h"
#include "core/script/windowscript.h"
#include "core/windows/windowmanager.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "game/menus/editname.h"
#include "game/story/infowin.h"
#include "game/story/screenhandover.h"
#include "game/minigames/minigamelevel.h"
#include "game/play/maingame.h"
#include "game/util/luaquote.h"
#include "game/util/stringutil.h"

namespace {

// Does nothing when no profiles exist, so the setters below still change the progress in memory.
void SaveProgress() {
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
}

// Adapters for the signatures the binder takes.
void ScriptCSWithSh(TSharedString popName, TSharedString script, bool runScriptAsText, TSharedString background) {
  CSWithSh(popName.CStr(), script.CStr(), runScriptAsText, background);
}
bool ScriptTestLocName(TSharedString name) { return TestLocName(name); }
void ScriptSetNextLocName(TSharedString name) { SetNextLocName(name); }
void ScriptAddLocInfoPassBefore(TSharedString name) { AddLocInfoPassBefore(name); }
int32_t ScriptIsNeedStartComics() { return IsNeedStartComics(); }
void ScriptSetNameInfosToRun(TSharedString names) { SetNameInfosToRun(names); }
// Each of these setters writes the value into the progress and saves it right away, so a script's
// choice survives a quit.
void ScriptSetGameMode(int32_t value) {
  GetGameProgress().isTimedGame = value;
  SaveProgress();
}
int32_t ScriptGetGameMode() { return GetGameProgress().isTimedGame; }
void ScriptSetisFemale(int32_t value) {
  GetGameProgress().isFemale = value;
  SaveProgress();
}
int32_t ScriptGetisFemale() { return GetGameProgress().isFemale; }
void ScriptSetgameIntroDone(int32_t value) {
  GetGameProgress().gameIntroDone = value;
  SaveProgress();
}
int32_t ScriptGetgameIntroDone() { return GetGameProgress().gameIntroDone; }
void ScriptSetLevelChapter(TSharedString text) { SetLevelChapter(text); }
TSharedString ScriptGetLIComicsName() { return GetLIComicsName(); }
TSharedString ScriptGetLIComicsPictName() { return GetLIComicsPictName(); }
bool ScriptGetNeedGoFromGame2Map() { return GetNeedGoFromGame2Map(); }
TSharedString ScriptGetGameFinMsgId() { return GetGameFinMsgId(); }
void ScriptStatUrl(TSharedString label) { StatUrl(label); }
bool ScriptIsNameInUse(TSharedString name, bool excludeCurrent) { return IsGameNameInUse(name, excludeCurrent); }
void ScriptSetSplashInfo(TSharedString a, TSharedString b, TSharedString c) { SetSplashInfo(a, b, c); }
void ScriptAddArt(TSharedString name) { AddArt(name); }
void ScriptSelectEnteredMGLevel(int32_t level) { SelectEnteredMGLevel(level); }

}  // namespace

// Nothing is registered without a state; each name is the global that scripts call, mapped to one
// adapter above.
void RegisterGameScriptFunctions(qxlua::lua_State* state) {
  if (!state) return;
  LuaRegisterFunction(state, "CSWithSh", &ScriptCSWithSh);
  LuaRegisterFunction(state, "TestLocName", &ScriptTestLocName);
  LuaRegisterFunction(state, "SetNextLocName", &ScriptSetNextLocName);
  LuaRegisterFunction(state, "AddLocInfoPassBefore", &ScriptAddLocInfoPassBefore);
  LuaRegisterFunction(state, "IsNeedStartComics", &ScriptIsNeedStartComics);
  LuaRegisterFunction(state, "SetNameInfosToRun", &ScriptSetNameInfosToRun);
  LuaRegisterFunction(state, "SetGameMode", &ScriptSetGameMode);
  LuaRegisterFunction(state, "GetGameMode", &ScriptGetGameMode);
  LuaRegisterFunction(state, "SetisFemale", &ScriptSetisFemale);
  LuaRegisterFunction(state, "GetisFemale", &ScriptGetisFemale);
  LuaRegisterFunction(state, "SetgameIntroDone", &ScriptSetgameIntroDone);
  LuaRegisterFunction(state, "GetgameIntroDone", &ScriptGetgameIntroDone);
  LuaRegisterFunction(state, "SetLevelChapter", &ScriptSetLevelChapter);
  LuaRegisterFunction(state, "GetLIComicsName", &ScriptGetLIComicsName);
  LuaRegisterFunction(state, "GetLIComicsPictName", &ScriptGetLIComicsPictName);
  LuaRegisterFunction(state, "GetNeedGoFromGame2Map", &ScriptGetNeedGoFromGame2Map);
  LuaRegisterFunction(state, "GetGameFinMsgId", &ScriptGetGameFinMsgId);
  LuaRegisterFunction(state, "StatUrl", &ScriptStatUrl);
  LuaRegisterFunction(state, "IsNameInUse", &ScriptIsNameInUse);
  LuaRegisterFunction(state, "SetSplashInfo", &ScriptSetSplashInfo);
  LuaRegisterFunction(state, "AddArt", &ScriptAddArt);
  LuaRegisterFunction(state, "SelectEnteredMGLevel", &ScriptSelectEnteredMGLevel);
}

bool SetLevelChapter(const TSharedString& text) {
  // The text is read from a buffer of 96 bytes: longer texts are refused whole.
  std::string trimmed = text.CStr();
  // Measured before trimming, so surrounding blanks count toward the 96.
  const bool tooLong = trimmed.size() >= 96;
  const size_t first = trimmed.find_first_not_of(" \t\r\n");
  const size_t last = trimmed.find_last_not_of(" \t\r\n");
  // An all-blank text trims to empty, which the scan below rejects.
  trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, last - first + 1);
  int level = 0, chapter = 0;
  char rest = 0;
  // The blanks in the format let spaces stand around the comma, and %c catches any trailing
  // character: " 4 , 12 " gives 4 and 12, while "4,12,1" scans 3 items and "4" scans 1, so both
  // are refused and the progress keeps its values.
  if (tooLong || std::sscanf(trimmed.c_str(), "%d , %d %c", &level, &chapter, &rest) != 2) {
    LogPrintf("ERROR: SetLevelChapter('%s'): not \"level,chapter\"", text.CStr());
    return false;
  }
  // Both fields are written only after a full parse, so a refused text never leaves one of them
  // set alone.
  GetGameProgress().levelId = level;
  GetGameProgress().chapterId = chapter;
  return true;
}

// Looks the label up in the platform's string table and opens the resulting text as a URL; without
// a platform or table nothing happens.
void StatUrl(const TSharedString& label) {
  TPlatform* platform = TPlatform::Get();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  if (!table) return;
  platform->OpenUrl(table->GetString(label, "", "", "", "", ""));
}

bool IsGameNameInUse(const TSharedString& name, bool excludeCurrent) { return IsNameInUse(name, excludeCurrent); }

// Only stores the level in SelectedMiniGameLevel; nothing opens here.
void SelectEnteredMGLevel(int32_t level) { SelectedMiniGameLevel = level; }

