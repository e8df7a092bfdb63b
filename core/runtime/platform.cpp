#include "core/runtime/platform.h"

#include <cstdlib>
#include <string>

#include "core/base/rect.h"
#include "core/files/file.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/log.h"
#include "core/runtime/appobject.h"
#include "core/runtime/cheatcode.h"
#include "core/runtime/commandline.h"
#include "core/shell/platformdisplayhost.h"
#include "core/runtime/services.h"
#include "core/shell/settingsfile.h"
#include "core/shell/systemcursor.h"

namespace {

TPlatform* g_platform = nullptr;
bool g_legacyLineWrap = false;
bool g_firstPeek = false;
uint32_t (*g_heldTime)() = nullptr;

// Settles "cheatmode" from the code and the key; the derived code itself
// is never stored.
void EvaluateCheatMode() {
  const TSharedString code = TPlatform::GetSetting("cheatcode");
  const TSharedString key = TPlatform::GetSetting("encryptionkey");
  if (code.IsEmpty() || key.IsEmpty()) return;
  const bool on = CheatCodeMatches(code.CStr(), TPlatform::GetSetting("computerid").CStr(), key.CStr());
  GetSettingsMap()[TSharedString("cheatmode")] = on ? "1" : "0";
}

// A string-table file among the keys of a data folder, such as "user:strings_de.xml".
bool IsStringTableName(const std::string& key, size_t rootLength) {
  const std::string name = key.substr(rootLength);
  return name.compare(0, 6, "string") == 0 && name.find(".xml") != std::string::npos;
}

}  // namespace

TPlatform* TPlatform::Get() { return g_platform; }

TSharedString TPlatform::GetSetting(const TSharedString& key, const TSharedString& defaultValue) {
  const TSettingsMap& map = GetSettingsMap();
  auto it = map.find(key);
  return it == map.end() ? defaultValue : it->second;
}

void TPlatform::SetSetting(const TSharedString& key, const TSharedString& value) {
  GetSettingsMap()[key] = value;
  if (key == TSharedString("encryptionkey") || key == TSharedString("cheatcode")) EvaluateCheatMode();
  if (key == TSharedString("legacylinewrap")) g_legacyLineWrap = true;
  if (g_platform && g_platform->app_) g_platform->app_->ApplySetting(key, value);
}

void TPlatform::ResetForTests() {
  GetSettingsMap().clear();
  g_legacyLineWrap = false;
  g_firstPeek = false;
}

bool TPlatform::IsLegacyLineWrap() { return g_legacyLineWrap; }
bool TPlatform::IsFirstPeek() { return g_firstPeek; }
void TPlatform::SetHeldTimeSource(uint32_t (*heldTime)()) { g_heldTime = heldTime; }

TPlatform::TPlatform(std::unique_ptr<TAppObject> app, const TSharedString& commandLine)
    : app_(std::move(app)), commandLine_(commandLine) {
  TPlatformServices& s = GetPlatformServices();
  g_platform = this;
  displayHost_ = std::make_unique<TPlatformDisplayHost>(*this);
  SetDisplayHost(displayHost_.get());
  // The objects this one hands out, made before the start-up needs them.
  if (s.createWindowManager) windowManager_ = s.createWindowManager();
  if (s.createAssetManager) assetManager_ = s.createAssetManager();
  if (s.createStringTable) stringTable_ = s.createStringTable();

  SetSetting("memorymax", "100000000");
  SetSetting("texturememorymax", "100000000");
  const TCommandLineSwitches sw = ParseCommandLine(commandLine.CStr());
  if (sw.hasDownloadUrl) SetSetting("downloadurl", sw.downloadUrl.c_str());
  if (sw.stringTest) SetSetting("stringtest", "1");
  SetSetting("utf8modeinit", GetSetting("utf8mode"));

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
  LoadSettingsFile();

  if (app_) SetFileRoots(app_->GetUserDataFolder(), app_->GetCommonDataFolder(), app_->GetDesktopFolder());
  if (GetSettingFlag("firstpeek")) g_firstPeek = true;
  TFileIndexOptions index;
  index.firstPeek = g_firstPeek;
  index.activeX = app_ && app_->IsEmbedded() && !sw.pqHosted;
  index.builtinName = kSystemCursorName;
  index.builtinData = GetSystemCursorImage(index.builtinSize);
  BuildFileIndex(index);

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
  if (!FileReadAll("::assets/settings.xml", text, kFileReadBinary, 1u << 20)) return;
  TSettingsList settings;
  if (!ReadSettingsXml(text, settings))
    LogPrintf("settings.xml is damaged: only the %d settings before the damage are used",
              static_cast<int>(settings.size()));
  for (const auto& [key, value] : settings) SetSetting(key.c_str(), value.c_str());
}

void TPlatform::LoadStringTables() {
  TPlatformServices& s = GetPlatformServices();
  if (!stringTable_ || !s.loadStrings) return;
  if (s.loadStrings(stringTable_, "strings.xml") && s.translateLabels) s.translateLabels(windowManager_, stringTable_);
  for (const char* root : {"user:", "common:"}) {
    std::string key;
    const size_t rootLength = std::char_traits<char>::length(root);
    while (FindNextMappedFile(root, key, false))
      if (IsStringTableName(key, rootLength)) s.loadStrings(stringTable_, key);
  }
}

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
  g_platform = nullptr;
  if (gameState_ && s.destroyGameState) s.destroyGameState(gameState_);
  gameState_ = nullptr;
  if (stringTable_ && s.destroyStringTable) s.destroyStringTable(stringTable_);
  stringTable_ = nullptr;
  if (assetManager_ && s.destroyAssetManager) s.destroyAssetManager(assetManager_);
  assetManager_ = nullptr;
  app_.reset();
  GetSettingsMap().clear();
}

TTaskList* TPlatform::GetTaskList() const { return app_ ? app_->GetTaskList() : nullptr; }

void TPlatform::AddTask(TTask* task) {
  if (TTaskList* list = GetTaskList()) {
    list->Add(task);
  } else {
    delete task;  // the list would have owned it
  }
}

bool TPlatform::RemoveTask(TTask* task) {
  TTaskList* list = GetTaskList();
  return list && list->Remove(task);
}

bool TPlatform::InitSound() {
  TPlatformServices& s = GetPlatformServices();
  if (!soundManager_ && s.createSoundManager) soundManager_ = s.createSoundManager();
  if (!soundManager_ || !s.initializeSound) return false;
  return s.initializeSound(soundManager_);
}

void TPlatform::CreateRenderer() {
  TPlatformServices& s = GetPlatformServices();
  if (rendererMade_ || !s.createRenderer) return;
  s.createRenderer();
  rendererMade_ = true;
}

uint32_t TPlatform::Random() { return random_.Next(); }

bool TPlatform::CreateGuid(uint8_t guid[16]) {
  TPlatformServices& s = GetPlatformServices();
  return s.createGuid && s.createGuid(guid);
}

void TPlatform::SetWindowTitle(const TSharedString& title) { if (app_) app_->SetWindowTitle(title); }
bool TPlatform::CreateMainWindow() { return app_ && app_->CreateMainWindow(); }
bool TPlatform::IsForeground() const { return app_ && app_->IsForeground(); }
bool TPlatform::SetFullScreen(bool fullScreen) { return app_ && app_->SetFullScreen(fullScreen); }
bool TPlatform::IsFullScreen() const { return app_ && app_->IsFullScreen(); }

void TPlatform::GetDisplaySize(int& width, int& height, bool& fullScreen) const {
  width = height = 0;
  fullScreen = false;
  if (app_) app_->GetDisplaySize(width, height, fullScreen);
}

bool TPlatform::GetEvent(TPlatformEvent& event) { return app_ && app_->GetEvent(event); }
// Game time stands still while a portal host holds the game paused.
uint32_t TPlatform::GetTime() const { return app_ ? app_->GetTime() - (g_heldTime ? g_heldTime() : 0) : 0; }
bool TPlatform::OpenUrl(const TSharedString& address) { return app_ && app_->OpenUrl(address); }
void TPlatform::SetMousePos(const TPixelPoint& point) { if (app_) app_->SetMousePos(point); }
void TPlatform::SetHardwareCursor(bool hardware) {
  hardwareCursor_ = hardware;
  if (app_) app_->SetHardwareCursor(hardware);
}
bool TPlatform::IsFramePresented() const { return !app_ || app_->IsFramePresented(); }
void TPlatform::OutOfVideoMemory() { if (app_) app_->OutOfVideoMemory(); }

void TPlatform::SetCursorImage(TTexture* texture, int hotX, int hotY, int slot) {
  if (app_) app_->SetCursorImage(texture, hotX, hotY, slot);
}

bool TPlatform::SetClipboardText(const TSharedString& text) { return app_ && app_->SetClipboardText(text); }
TSharedString TPlatform::GetClipboardText() const { return app_ ? app_->GetClipboardText() : TSharedString(); }

void TPlatform::SetDisplayMode(int width, int height, bool fullScreen) {
  TPlatformServices& s = GetPlatformServices();
  if (s.ensureScreen && windowManager_) s.ensureScreen(windowManager_, width, height);
  if (app_) app_->SetDisplayMode(width, height, fullScreen);
  if (s.resetRenderer) s.resetRenderer(width, height, fullScreen);
  if (app_) app_->RestoreCursors();
}

void TPlatform::Sleep(uint32_t ms) { if (app_) app_->Sleep(ms); }
void TPlatform::Quit(int code) { if (app_) app_->Quit(code); }
