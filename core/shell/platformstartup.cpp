// The making and unmaking of the platform object: the framework's data
// start-up and shutdown, which reach the files, the display and the services
// the rest of the framework installs.
#include "core/runtime/platform.h"

#include <cstdlib>
#include <string>

#include "core/files/datanames.h"
#include "core/files/file.h"
#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/log.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/runtime/appobject.h"
#include "core/runtime/commandline.h"
#include "core/runtime/services.h"
#include "core/runtime/settings.h"
#include "core/shell/platformdisplayhost.h"
#include "core/shell/settingsfile.h"
#include "core/shell/systemcursor.h"

namespace {

// A string-table file among the keys of a data folder, such as "user:strings_de.xml".
bool IsStringTableName(const std::string& key, size_t rootLength) {
  // The name after the root prefix must begin with "string" and contain ".xml" anywhere, so with
  // rootLength 7 the key "common:strings.xml" gives "strings.xml" and passes, while
  // "common:text.xml" does not.
  const std::string name = key.substr(rootLength);
  return name.compare(0, 6, "string") == 0 && name.find(".xml") != std::string::npos;
}

}  // namespace

// The object registers itself as current and installs its display host first. It then makes the
// window manager, asset manager and string table through whichever factories the services hold; a
// missing factory leaves that member null, and later steps check for it.
TPlatform::TPlatform(std::unique_ptr<TAppObject> app, const TSharedString& commandLine)
    : app_(std::move(app)), commandLine_(commandLine) {
  TPlatformServices& s = GetPlatformServices();
  SetCurrent(this);
  displayHost_ = std::make_unique<TPlatformDisplayHost>(*this);
  SetDisplayHost(displayHost_.get());
  // The objects this one hands out, made before the start-up needs them.
  if (s.createWindowManager) windowManager_ = s.createWindowManager();
  if (s.createAssetManager) assetManager_ = s.createAssetManager();
  if (s.createStringTable) stringTable_ = s.createStringTable();

  // These defaults are set before LoadSettingsFile runs, so a settings-file entry with the same
  // key is set after them.
  SetSetting("memorymax", "100000000");
  SetSetting("texturememorymax", "100000000");
  const TCommandLineSwitches sw = ParseCommandLine(commandLine.CStr());
  if (sw.hasDownloadUrl) SetSetting("downloadurl", sw.downloadUrl.c_str());
  if (sw.stringTest) SetSetting("stringtest", "1");
  // Copies utf8mode as it stands before the settings file is read, so utf8modeinit keeps the
  // start-up value even when the file changes utf8mode.
  SetSetting("utf8modeinit", GetSetting("utf8mode"));

  // Each of the four seed words comes from three rand() calls, combined in unsigned 32-bit
  // arithmetic that wraps; the four words then seed random_ together.
  uint32_t seed[4];
  for (uint32_t& word : seed) {
    const uint32_t r1 = static_cast<uint32_t>(std::rand());
    const uint32_t r2 = static_cast<uint32_t>(std::rand());
    const uint32_t r3 = static_cast<uint32_t>(std::rand());
    word = r1 * 8u * r2 + (r3 >> 3);
  }
  random_.SeedArray(seed, 4);

  if (s.createRootWindowScript) s.createRootWindowScript(windowManager_);
  if (s.computerId) SetSetting("computerid", s.computerId().c_str());
  // The file is read after computerid is set and before the firstpeek check below, so the file can
  // turn firstpeek on.
  LoadSettingsFile();

  if (app_) SetFileRoots(app_->GetUserDataFolder(), app_->GetCommonDataFolder(), app_->GetDesktopFolder());
  if (GetSettingFlag("firstpeek")) SetFirstPeek();
  TFileIndexOptions index;
  index.firstPeek = IsFirstPeek();
  // Only an embedded application object that was not started with the switch behind pqHosted sets
  // activeX.
  index.activeX = app_ && app_->IsEmbedded() && !sw.pqHosted;
  index.builtinName = kSystemCursorName;
  index.builtinData = GetSystemCursorImage(index.builtinSize);
  BuildFileIndex(index);

  // String tables load after BuildFileIndex, since their search walks the mapped files of the
  // user: and common: roots.
  LoadStringTables();

  const TSharedString product = app_ ? app_->GetProductName() : TSharedString("Fernwork Application");
  const TSharedString version = app_ ? app_->GetVersionText() : TSharedString();
  SetSetting("buildtag", app_ ? app_->GetBuildTag() : TSharedString());
  LogPrintf("%s, version %s.", product.CStr(), version.CStr());
  SetSetting("gamename", product);
  SetSetting("version", version);

  if (s.registerOggDataSource) s.registerOggDataSource();
  if (s.createGameState) gameState_ = s.createGameState();
}

// A missing file or element changes nothing; values go through SetSetting
// so its hooks apply. A damaged file gives what was read before the damage.
void TPlatform::LoadSettingsFile() {
  std::string text;
  const TOwnFiles own;
  if (!FileReadAll("::assets/settings.xml", text, kFileReadBinary, 1u << 20)) return;
  TSettingsList settings;
  if (!ReadSettingsXml(text, settings))
    LogPrintf("settings.xml is damaged: only the %d settings before the damage are used",
              static_cast<int>(settings.size()));
  for (const auto& [key, value] : settings) SetSetting(key.c_str(), value.c_str());
}

void TPlatform::LoadStringTables() {
  TPlatformServices& s = GetPlatformServices();
  // The base strings.xml loads first, and labels are translated only when that load succeeds. Then
  // every string-table file of user:, then of common:, is loaded after it.
  if (!stringTable_ || !s.loadStrings) return;
  if (s.loadStrings(stringTable_, "strings.xml") && s.translateLabels) s.translateLabels(windowManager_, stringTable_);
  for (const char* root : {"user:", "common:"}) {
    std::string key;
    const size_t rootLength = std::char_traits<char>::length(root);
    while (FindNextMappedFile(root, key, false))
      if (IsStringTableName(key, rootLength)) s.loadStrings(stringTable_, key);
  }
}

// Teardown runs roughly in reverse. Threads stop before the window manager goes, and frame tasks
// are cleared after it. The display host and current platform are unset before the game state,
// string table and asset manager go, and the settings map is emptied last.
TPlatform::~TPlatform() {
  TPlatformServices& s = GetPlatformServices();
  if (app_) app_->StopThreads();
  if (windowManager_ && s.destroyWindowManager) s.destroyWindowManager(windowManager_);
  windowManager_ = nullptr;
  if (app_) app_->ClearFrameTasks();
  if (soundManager_ && s.destroySoundManager) s.destroySoundManager(soundManager_);
  soundManager_ = nullptr;
  if (s.destroyVectorDraw) s.destroyVectorDraw();
  if (rendererMade_ && s.destroyRenderer) s.destroyRenderer();
  SetDisplayHost(nullptr);
  SetCurrent(nullptr);
  if (gameState_ && s.destroyGameState) s.destroyGameState(gameState_);
  gameState_ = nullptr;
  if (stringTable_ && s.destroyStringTable) s.destroyStringTable(stringTable_);
  stringTable_ = nullptr;
  if (assetManager_ && s.destroyAssetManager) s.destroyAssetManager(assetManager_);
  assetManager_ = nullptr;
  app_.reset();
  GetSettingsMap().clear();
}

