/*
 * Pops the leaving screen and opens the next one by running Lua through the window manager, with
 * no transition in between. StartLocationGame picks the first location of the current chapter
 * whose state is not 1, stores it as the next location, and switches to the main game script.
 * InstallDirectHandOver registers one static instance as the mini-game routes.
 */
#include "game/menus/directhandover.h"

#include <string>

#include "core/files/log.h"
#include "core/windows/windowmanager.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/util/luaquote.h"

namespace {

// The flag is static, so the warning is logged once per run however many screens switch.
void WarnOnce() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  LogPrintf("ERROR: no shadow transition installed; screens change at once");
}

}  // namespace

void DirectHandOver_t::SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                                    const TSharedString&) {
  WarnOnce();
  TWindowManager* manager = GetWindowManager();
  if (!manager) return;
  // Both calls go in one Lua chunk: the named window is popped first, then the script is opened.
  const std::string code =
      "PopModal(" + LuaQuote(popName.CStr()) + ") DoModal(" + LuaQuote(script.CStr()) + ")";
  manager->RunLuaForWindow(window, TSharedString(code.c_str()));
}

bool DirectHandOver_t::StartLocationGame(TWindow* window, const TSharedString& popName,
                                         const TSharedString& background) {
  GameProgress_t& progress = GetGameProgress();
  const ChapterDesc_t* chapter = FindChapter(progress.levelId, progress.chapterId);
  // No chapter found: nothing switches, and the caller gets false.
  if (!chapter) return false;
  for (const LocDesc_t& loc : chapter->locations) {
    // Locations are tried in chapter order; the first one whose state is not 1 is the one opened.
    if (progress.GetLocInfo(loc.filename).state == 1) continue;
    SetNextLocName(loc.filename);
    SwitchScreen(window, popName, "scripts/maingame.lua", background);
    return true;
  }
  return false;
}

void DirectHandOver_t::SetDiaryOpenParams(const TSharedString&, const TSharedString& sheet, const TSharedString&) {
  LogPrintf("ERROR: no diary installed to open at %s", sheet.CStr());
}

void InstallDirectHandOver() {
  // As a function-local static, one instance lives for the whole program.
  static DirectHandOver_t routes;
  SetMiniGameRoutes(&routes);
}
