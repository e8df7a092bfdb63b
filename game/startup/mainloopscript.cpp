#include "game/startup/mainloopscript.h"

#include <string>

#include "core/files/log.h"
#include "core/runtime/endrequest.h"
#include "core/runtime/platform.h"
#include "core/script/scriptinterrupt.h"
#include "core/script/windowscript.h"
#include "core/shell/messagebox.h"

void StartMainLoopScript(TWindowScript& script, TPlatform& platform) {
  const unsigned long refusedBefore = ScriptMemoryRefusals();
  script.RunScript("scripts/mainloop.lua");
  // A loop that caught the refusal and waits goes on; one stopped because
  // the program is ending needs no message.
  if (script.IsYielded() || ScriptMemoryRefusals() == refusedBefore || IsEndRequested()) return;
  const std::string text = "The game cannot start: its scripts need more memory than the " +
                           ScriptMemoryText(GetScriptMemoryCeiling()) +
                           " each script state may hold. Raise scriptmemorymax in settings.xml, or remove it.";
  LogPrintf("ERROR: %s", text.c_str());
  ShowMessageBox("Quillmere", TSharedString(text.c_str()), true);
  platform.Quit(0);
}
