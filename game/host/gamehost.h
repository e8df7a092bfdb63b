#pragma once
// What the game's data, progress and profile code asks of the framework:
// string-table texts, display mode, full screen, volumes, the mute state, the
// cursor choice and the modal stack. The default reaches the live platform
// objects and does nothing while they are absent; tests install a recording one.

#include <cstdint>
#include <functional>

#include "core/base/sharedstring.h"

namespace qxlua {
struct lua_State;
}

class GameHost_t {
 public:
  virtual ~GameHost_t() = default;

  // The string-table text of a label (no arguments); "#####" when missing.
  virtual TSharedString GetString(const TSharedString& label);
  // The text of a label with its first argument filled in.
  virtual TSharedString GetString(const TSharedString& label, const TSharedString& argument);
  virtual void SetDisplayMode(int32_t width, int32_t height, bool fullScreen);
  virtual bool IsFullScreen();
  virtual bool SetFullScreen(bool fullScreen);
  virtual void SetGroupVolume(int32_t group, float volume);
  virtual void SetMasterVolume(float volume);
  // The game state "mute" and the game's answer to whether it is muted.
  virtual void SetMuteState(int32_t value);
  virtual bool QueryMuteGame();
  virtual bool IsCustomCursor();
  virtual void SetCustomCursor(bool on);
  // Closes every modal window that has a parent, top first.
  virtual void CloseModalsAboveScreen();
  // The root window script's state, where the game's script functions live;
  // null while there is none.
  virtual qxlua::lua_State* GetScriptState();
};

// Where the default host finds the cursor choice (custom picture or system
// arrow): the cursor's owner fills it in at start-up. Until then the default
// host reports the system cursor and ignores a change.
struct CursorChoice_t {
  std::function<bool()> isCustom;
  std::function<void(bool on)> setCustom;
};
void SetCursorChoice(CursorChoice_t choice);

// The host in use: the installed one, else the default.
GameHost_t& GetGameHost();
// Null puts the default back.
void SetGameHost(GameHost_t* host);
