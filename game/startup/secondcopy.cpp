#include "game/startup/secondcopy.h"

#include "core/files/log.h"
#include "core/runtime/platform.h"
#include "core/shell/messagebox.h"

void EndAsSecondCopy(TPlatform& platform, const std::string& playersFolder) {
  const std::string text = "The game is already running with the players' folder " + playersFolder +
                           ". This copy ends, so that the two cannot save over each other's players.";
  LogPrintf("ERROR: %s", text.c_str());
  ShowMessageBox("Quillmere", TSharedString(text.c_str()), true);
  platform.Quit(0);
}
