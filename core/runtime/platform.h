#pragma once
// The process-wide services object: the settings, a facade over the
// application object, and the framework's data start-up (constructor) and
// shutdown (destructor). Making and unmaking it is the start-up's work, so
// the constructor and destructor are in core/shell/platformstartup.cpp.

#include <cstdint>
#include <memory>

#include "core/base/mersennetwister.h"
#include "core/base/sharedstring.h"
#include "core/runtime/settings.h"
#include "core/runtime/task.h"

class TAppObject;
class TWindowManager;
class TAssetManager;
class TStringTable;
class TSoundManager;
class TGameState;
class TTexture;
class TPlatformDisplayHost;
struct TPixelPoint;
struct TPlatformEvent;

class TPlatform {
 public:
  TPlatform(std::unique_ptr<TAppObject> app, const TSharedString& commandLine);
  ~TPlatform();
  TPlatform(const TPlatform&) = delete;
  TPlatform& operator=(const TPlatform&) = delete;

  static TPlatform* Get();

  // Settings work before and after the platform object exists.
  static TSharedString GetSetting(const TSharedString& key, const TSharedString& defaultValue = TSharedString());
  static void SetSetting(const TSharedString& key, const TSharedString& value);
  // Test isolation: empties the settings and resets the process flags.
  static void ResetForTests();

  static bool IsLegacyLineWrap();
  static bool IsFirstPeek();
  // The time a host has held the game paused, a pause still running
  // included; GetTime leaves it out. None until one is set.
  static void SetHeldTimeSource(uint32_t (*heldTime)());

  TAppObject* GetAppObject() const { return app_.get(); }
  TWindowManager* GetWindowManager() const { return windowManager_; }
  TAssetManager* GetAssetManager() const { return assetManager_; }
  TSoundManager* GetSoundManager() const { return soundManager_; }
  TStringTable* GetStringTable() const { return stringTable_; }
  TGameState* GetGameState() const { return gameState_; }
  // The frame task list of the application object, run every idle pass.
  TTaskList* GetTaskList() const;
  void AddTask(TTask* task);
  bool RemoveTask(TTask* task);
  // Tasks run after the display device was restored.
  TTaskList& GetRestoreTaskList() { return restoreTasks_; }
  void AddRestoreTask(TTask* task) { restoreTasks_.Add(task); }
  bool RemoveRestoreTask(TTask* task) { return restoreTasks_.Remove(task); }

  // Makes the renderer singleton; the destructor deletes it.
  void CreateRenderer();
  // Creates the sound manager on first use; its Initialize result.
  bool InitSound();
  uint32_t Random();
  bool CreateGuid(uint8_t guid[16]);

  void SetWindowTitle(const TSharedString& title);
  bool CreateMainWindow();
  bool IsForeground() const;
  bool SetFullScreen(bool fullScreen);
  bool IsFullScreen() const;
  void GetDisplaySize(int& width, int& height, bool& fullScreen) const;
  bool GetEvent(TPlatformEvent& event);
  uint32_t GetTime() const;
  bool OpenUrl(const TSharedString& address);
  void SetMousePos(const TPixelPoint& point);
  void SetHardwareCursor(bool hardware);
  // The last switch of the hardware cursor; on until the first.
  bool IsHardwareCursor() const { return hardwareCursor_; }
  bool IsFramePresented() const;
  void OutOfVideoMemory();
  void SetCursorImage(TTexture* texture, int hotX, int hotY, int slot);
  bool SetClipboardText(const TSharedString& text);
  TSharedString GetClipboardText() const;
  // Makes the root screen when there is none, then the display mode, then
  // resets the renderer to the new size.
  void SetDisplayMode(int width, int height, bool fullScreen);
  int GetMouseMode() const { return 0; }
  const TSharedString& GetCommandLine() const { return commandLine_; }
  void Sleep(uint32_t ms);
  void Quit(int code);

 private:
  // The start-up's side of the process flags.
  static void SetCurrent(TPlatform* platform);
  static void SetFirstPeek();
  void LoadSettingsFile();
  void LoadStringTables();

  // Declared first so it is destroyed last, after the settings are emptied.
  TTaskList restoreTasks_;
  std::unique_ptr<TAppObject> app_;
  std::unique_ptr<TPlatformDisplayHost> displayHost_;
  TSharedString commandLine_;
  TWindowManager* windowManager_ = nullptr;
  TAssetManager* assetManager_ = nullptr;
  TStringTable* stringTable_ = nullptr;
  TSoundManager* soundManager_ = nullptr;
  TGameState* gameState_ = nullptr;
  bool rendererMade_ = false;
  bool hardwareCursor_ = true;
  TMersenneTwister random_;
};
