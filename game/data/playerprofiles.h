#pragma once
// The players of this computer: names, the current player, the shared volume
// levels, the display and cursor choices, and each player's saved progress,
// all kept in the preferences store ("user:prefs.dat").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"

class TPrefs;
struct TPrefsConfig;

class PlayerProfiles_t {
 public:
  // A volume level (thousandths) that was never stored.
  static constexpr int32_t kDefaultVolumeLevel = 500;

  // Loads the store (or takes one made and loaded earlier) and, when the
  // stored current player exists, its settings and progress. The config
  // form is for tests and tools.
  PlayerProfiles_t();
  explicit PlayerProfiles_t(std::unique_ptr<TPrefs> prefs);
  explicit PlayerProfiles_t(const TPrefsConfig& config);
  ~PlayerProfiles_t();
  PlayerProfiles_t(const PlayerProfiles_t&) = delete;
  PlayerProfiles_t& operator=(const PlayerProfiles_t&) = delete;

  void ApplyStartupSettings();
  void ApplyUserSettings();
  bool IsFullScreen();
  void SaveFullScreen();
  bool ToggleFullScreen();
  void ToggleCustomCursor();
  void ToggleSoundMute();
  void SetCurrentGameMode(uint32_t mode);
  // Scripts pass numbers; a negative one is no mode.
  void SetScriptGameMode(int32_t mode) { SetCurrentGameMode(static_cast<uint32_t>(mode)); }
  int32_t GetCurrentGameMode() const { return gameMode_; }

  int32_t GetNumUsers() const;
  int32_t GetCurrentUser() const;
  TSharedString GetUserName(int32_t index) const;
  TSharedString GetCurrentUserName() const;
  void ChangeCurrentUserName(const TSharedString& name);
  // Compared as the player sees names: without the spaces at their ends and
  // ignoring the case of ASCII letters.
  bool HasUserName(const TSharedString& name) const;
  static bool IsNameValid(const TSharedString& name);
  // A name as it is kept and shown: without spaces at its ends (a name with
  // a trailing space would look like another player's).
  static TSharedString ShownName(const TSharedString& name);
  static bool SameShownName(const TSharedString& a, const TSharedString& b);
  void CreateNewUser(const TSharedString& name);
  void SetCurrentUser(int32_t index, bool saveFirst);
  void DeleteUser(int32_t index);
  void QuitToMainMenu();

  // The current player's progress to and from the store.
  void SaveProgress();
  void LoadProgress();

  TPrefs& Prefs() { return *prefs_; }

  // Each true once: the players' file was found damaged at the start (it
  // was kept aside); a save has failed, so progress is not being kept.
  bool TakeDamageNotice();
  // After a damaged start, the players by name for the notice ("Ann, Bob";
  // empty when none): left out, neither file holding them whole; taken from
  // the copy saved beside the file as the file held them; taken from the
  // copy at an earlier save.
  TSharedString GetLostUserNames() const;
  TSharedString GetRestoredUserNames() const;
  TSharedString GetOlderUserNames() const;
  // True when the damaged or missing players' file was made good from the
  // copy saved with it.
  bool IsPlayerListRestored() const;
  // False when the damage may have cost a player the names above leave out.
  bool ArePlayersAccountedFor() const;
  // True when no player is left because the players were deleted: in this
  // run, or before it (the file was read whole and holds none).
  bool WereAllPlayersDeleted() const;
  // True on this install's first start on a players' folder that other
  // installs use: the file is whole and has never held this install's
  // players, so none were lost or deleted.
  bool StartsBesideOtherInstalls() const;
  bool TakeSaveFailureNotice();
  // True once when a save could not write the copy kept beside the file.
  bool TakeCopyFailureNotice();
  // True once when the game's settings lack the players' key: the players'
  // file could not be read (it is left as it is) and nothing is saved.
  bool TakeSettingsNotice();

 private:
  void Start();
  // A current player that names an existing slot (or -1, the global slot).
  bool CanSave() const;
  // After a damaged load: players whose name did not survive cannot be
  // greeted or chosen, and those whose progress cannot be read would start
  // over unseen; they are left out (the kept-aside file holds them).
  void LeaveOutUnreadablePlayers();

  std::unique_ptr<TPrefs> prefs_;
  int32_t gameMode_ = 0;
  bool damageNotice_ = false;
  bool deletedLast_ = false;  // a deletion in this run left no player
  bool saveFailureTold_ = false;
  bool copyFailureTold_ = false;
  std::vector<std::string> unreadableNames_;  // left out for their progress
  bool settingsNotice_ = false;
};

// The process-wide instance: created (after saving and replacing an earlier
// one), destroyed (after a final save), and looked up.
void CreatePlayerProfiles();
// With the players' store the start-up made before the game's window.
void CreatePlayerProfiles(std::unique_ptr<TPrefs> prefs);
void DestroyPlayerProfiles();
PlayerProfiles_t* GetPlayerProfiles();
// For tests: installs an instance made with a store config of their own.
void CreatePlayerProfiles(const TPrefsConfig& config);
