#pragma once
// How the platform object reaches the services that later parts of the
// framework build: each part installs the hooks for its object. An empty
// hook means the service is not there: nothing is made, nothing called.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/sharedstring.h"

class TAppObject;
class TWindowManager;
class TAssetManager;
class TStringTable;
class TSoundManager;
class TGameState;

struct TPlatformServices {
  // A test harness may replace the command line before anything reads it.
  std::function<void(std::string& commandLine)> testHarness;

  // The application object; null when another running copy took over (the
  // process then ends with 0).
  std::function<std::unique_ptr<TAppObject>(const std::string& commandLine, bool allowMultiple)> createAppObject;

  std::function<TWindowManager*()> createWindowManager;
  std::function<void(TWindowManager*)> destroyWindowManager;
  // Makes the root window script and gives it to the window manager.
  std::function<void(TWindowManager*)> createRootWindowScript;
  // Makes the root screen when the window manager has none and sizes it.
  std::function<void(TWindowManager*, int width, int height)> ensureScreen;

  std::function<TAssetManager*()> createAssetManager;
  std::function<void(TAssetManager*)> destroyAssetManager;

  std::function<TStringTable*()> createStringTable;
  std::function<void(TStringTable*)> destroyStringTable;
  // Adds one string-table file; true when it loaded.
  std::function<bool(TStringTable*, const std::string& path)> loadStrings;
  // The window manager translates text labels through the table.
  std::function<void(TWindowManager*, TStringTable*)> translateLabels;

  std::function<TSoundManager*()> createSoundManager;
  std::function<bool(TSoundManager*)> initializeSound;
  std::function<void(TSoundManager*)> destroySoundManager;
  std::function<void()> registerOggDataSource;

  std::function<void()> createRenderer;
  std::function<void()> destroyRenderer;
  std::function<void(int width, int height, bool fullScreen)> resetRenderer;
  std::function<void()> destroyVectorDraw;

  std::function<TGameState*()> createGameState;
  std::function<void(TGameState*)> destroyGameState;
  std::function<void(TGameState*, const TSharedString& key, const TSharedString& value)> setGameState;
  // Loads the plug-in modules (".qxmod") of the program's own folder into the
  // game state; how many were added.
  std::function<int(TGameState*)> loadModules;

  std::function<std::string()> computerId;
  std::function<bool(uint8_t guid[16])> createGuid;
  // Portal modes: 1 and 2, or 0 for a plain handler.
  std::function<void(int mode)> startPortal;
};

TPlatformServices& GetPlatformServices();
// The services of the finished program; each part adds its own here.
void InstallFrameworkServices(TPlatformServices& services);
