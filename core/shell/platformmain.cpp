#include "core/shell/platformmain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "backend/posix/clock.h"
#include "backend/posix/process.h"
#include "core/files/log.h"
#include "core/runtime/appobject.h"
#include "core/runtime/commandline.h"
#include "core/runtime/platform.h"
#include "core/runtime/services.h"

namespace {

void StartPortalThroughServices(int mode) {
  TPlatformServices& s = GetPlatformServices();
  if (s.startPortal) {
    s.startPortal(mode);
  } else {
    LogPrintf("portal hosting is not available");
  }
}

// Modules run code in the process: they come only from the program's own
// folder, never from the data folders, which others can write to.
void LoadPlugIns(TPlatform& platform) {
  TPlatformServices& s = GetPlatformServices();
  if (!s.loadModules) return;
  const int loaded = s.loadModules(platform.GetGameState());
  if (loaded > 0) LogPrintf("%d plug-in module(s) loaded", loaded);
}

}  // namespace

int PlatformMain(const std::string& originalCommandLine, const TGameMain& gameMain, bool allowMultiple,
                 const TGameMayRun& mayRun) {
  posixprocess::FailWritesPastFileSizeLimit();
  // The switches are logged before the log has its folder.
  KeepLogLinesUntilFolder();
  TPlatformServices& s = GetPlatformServices();
  const std::string startFolder = posixprocess::CurrentFolder();
  std::string commandLine = originalCommandLine;
  if (s.testHarness) s.testHarness(commandLine);

  const TCommandLineSwitches sw = ParseCommandLine(commandLine);
  if (sw.embedded || sw.multiple) allowMultiple = true;

  std::srand(static_cast<unsigned>((posixclock::NowMs() * 8627u) % 104729u));
  if (!s.createAppObject) {
    std::fprintf(stderr, "No application object is installed\n");
    return -1;
  }
  std::unique_ptr<TAppObject> app = s.createAppObject(commandLine, allowMultiple);
  if (!app) return 0;  // another running copy was brought to the front

  if (sw.embedded) {
    app->SetEmbedded(sw.externalWindow, false);
    TPlatform::SetSetting("activex", "1");
    if (sw.externalWindow == 0 || !app->IsWindowHandle(sw.externalWindow)) {
      std::fprintf(stderr, "Embedding in a host window is not available on this platform\n");
      return -1;
    }
  }
  if (sw.msn) StartPortalThroughServices(1);
  if (sw.zylom) StartPortalThroughServices(2);
  if (sw.aol) StartPortalThroughServices(0);
  if (sw.axTest) app->SetEmbedded(0, true);

  app->SetUpFolders(sw.pqHosted);
  if (sw.hasWorkingFolder) {
    LogPrintf("Switching current directory to: %s", sw.workingFolder.c_str());
    if (!posixprocess::SetCurrentFolder(sw.workingFolder))
      LogPrintf("Cannot switch to %s", sw.workingFolder.c_str());
  }

  TAppObject* appView = app.get();
  const std::string userFolder = app->GetUserDataFolder();
  auto platform = std::make_unique<TPlatform>(std::move(app), TSharedString(commandLine.c_str()));
  TPlatform::SetSetting("installkey", appView->GetProgramFolder().c_str());
  TPlatform::SetSetting("startupdir", startFolder.c_str());
  if (sw.cheat) TPlatform::SetSetting("cheatcode", sw.cheatCode.c_str());
  for (const auto& [key, value] : sw.options) TPlatform::SetSetting(key.c_str(), value.c_str());
  // A copy the game refuses leaves the log to the copy that runs: its own
  // lines went to stderr.
  if (mayRun && !mayRun(platform.get())) return 0;

  // The ActiveX test makes the window its own host: no host keeps a log for
  // it, so it logs as a plain run does.
  if (!sw.embedded || sw.pqHosted) SetLogFolder(userFolder.c_str());
  if (sw.axTest) LogPrintf("--axtest: the window is its own host; embedding in a host window is not available");

  if (!platform->CreateMainWindow()) {
    LogPrintf("The main window could not be created");
    return -1;
  }
  if (sw.axTest) TPlatform::SetSetting("activex", "1");
  platform->InitSound();
  platform->CreateRenderer();

  if (sw.pqHosted) StartPortalThroughServices(1);

  LoadPlugIns(*platform);
  if (s.setGameState) {
    s.setGameState(platform->GetGameState(), "cmdline", commandLine.c_str());
    s.setGameState(platform->GetGameState(), "commondatadir", appView->GetCommonDataFolder().c_str());
    s.setGameState(platform->GetGameState(), "userdatadir", appView->GetUserDataFolder().c_str());
  }

  if (gameMain) gameMain(platform.get(), TSharedString(commandLine.c_str()));

  platform.reset();
  return 0;
}
