/*
 * Claims the players' store for this copy. ClaimPlayers builds a TPrefs; when another copy holds
 * it, the player is told and the result is false. Otherwise the store waits in g_claimed until
 * TakeClaimedPlayers moves it out, and a second take returns empty.
 */
#include "game/startup/secondcopy.h"

#include "core/files/log.h"
#include "core/files/prefs.h"
#include "core/shell/messagebox.h"

namespace {

std::unique_ptr<TPrefs> g_claimed;

}  // namespace

bool ClaimPlayers(TPlatform*) {
  auto players = std::make_unique<TPrefs>(true);
  if (players->HeldByAnotherCopy()) {
    TellSecondCopy(players->FolderOnDisk());
    return false;
  }
  g_claimed = std::move(players);
  return true;
}

std::unique_ptr<TPrefs> TakeClaimedPlayers() { return std::move(g_claimed); }

void TellSecondCopy(const std::string& playersFolder) {
  const std::string text = "The game is already running with the players' folder " + playersFolder +
                           ". This copy ends, so that the two cannot save over each other's players.";
  LogPrintf("ERROR: %s", text.c_str());
  ShowMessageBox("Quillmere", TSharedString(text.c_str()), true);
}
