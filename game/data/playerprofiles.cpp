/*
 * Keeps one PlayerProfiles_t per process, whose TPrefs store holds players by slot index, with
 * slot 0 also holding the shared volume levels and "curuser" naming the current slot. Construction
 * registers the script functions, repairs a damaged or dangling current player, then applies that
 * player's settings and loads its progress into the global GameProgress_t; destruction removes the
 * script functions. Creating, choosing or deleting a player saves the outgoing progress first
 * where it applies, rewrites "curuser", then reapplies the volumes and loads the incoming
 * progress. Notices about damage and failed saves each come out once through the Take methods.
 */
#include "game/data/playerprofiles.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "core/files/log.h"
#include "core/files/prefs.h"
#include "game/host/gamehost.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofilesbinding.h"
#include "game/data/progressstore.h"

namespace {

// -1 serves both as "no current player" and as the index of the global slot that holds the
// display, cursor and current-player keys.
constexpr int32_t kNoUser = -1;
constexpr int32_t kGameWidth = 1024;
constexpr int32_t kGameHeight = 768;
// Given to slot 0 when the first player is made; ApplyUserSettings divides by 1000, so 650 becomes
// a volume of 0.65.
constexpr int32_t kFirstPlayerLevel = 650;

std::unique_ptr<PlayerProfiles_t> g_profiles;

TSharedString Lower(const TSharedString& s) {
  // Works on a copy, so the caller's string keeps its case.
  TSharedString copy = s;
  copy.ToLowerInPlace();
  return copy;
}

// The stored current player as a whole decimal number; false for anything
// else (a number too large for an index, a word, an empty text), which
// atoi would quietly turn into -1 or 0.
bool StoredIndex(const TSharedString& text, int32_t& index) {
  const char* begin = text.CStr();
  const char* end = begin + text.Length();
  const std::from_chars_result r = std::from_chars(begin, end, index);
  // "12" gives 12; "12x" fails because parsing stops before the end, and "" fails because begin
  // equals end.
  return r.ec == std::errc() && r.ptr == end && begin != end;
}

// A few names fit the notice; more are counted.
TSharedString NoticeNames(const std::vector<std::string>& names) {
  constexpr size_t kNamed = 3;
  std::string text;
  // With five names "A", "B", "C", "D" and "E", this gives "A, B, C +2".
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kNamed) text += " +" + std::to_string(names.size() - kNamed);
  return TSharedString(text.c_str());
}

}  // namespace

PlayerProfiles_t::PlayerProfiles_t() : PlayerProfiles_t(std::make_unique<TPrefs>(true)) {}

PlayerProfiles_t::PlayerProfiles_t(std::unique_ptr<TPrefs> prefs) : prefs_(std::move(prefs)) { Start(); }

PlayerProfiles_t::PlayerProfiles_t(const TPrefsConfig& config)
    : PlayerProfiles_t(std::make_unique<TPrefs>(true, config)) {}

// Removes the script functions that Start registered with this object's pointer.
PlayerProfiles_t::~PlayerProfiles_t() { ClearProfileScriptFunctions(GetGameHost().GetScriptState()); }

void PlayerProfiles_t::Start() {
  RegisterProfileScriptFunctions(GetGameHost().GetScriptState(), this);
  gameMode_ = 0;
  // Another copy of this install holds the players: nothing was read, and the game ends.
  if (prefs_->HeldByAnotherCopy()) return;
  // A store without the players' key turns on the one-time settings notice; start-up carries on.
  settingsNotice_ = !prefs_->HasKey();
  if (prefs_->LoadWasIncomplete()) {
    damageNotice_ = true;
    LeaveOutUnreadablePlayers();
  }
  // Any stored value that names no player is damage: kept, it would greet
  // nobody and save the session into the slot the players share. The first
  // player takes over, or the name dialog comes when there is none. No
  // value at all is a new store.
  const int32_t players = GetNumUsers();
  const TSharedString stored = prefs_->GetString("curuser", "", kNoUser);
  int32_t u = kNoUser;
  // With two players, "1" names one but "3" does not; with no players only "-1" counts. An empty
  // value with no players is a new store and is not logged.
  const bool named = StoredIndex(stored, u) && (players > 0 ? u >= 0 && u < players : u == kNoUser);
  if (!named && !(stored.IsEmpty() && players == 0)) {
    // Long enough to recognise, short enough for one line.
    constexpr int32_t kShown = 24;
    // A value longer than 24 characters is cut to its first 24 and marked with "...".
    const std::string shown = stored.Length() > kShown ? std::string(stored.CStr(), kShown) + "..." : stored.CStr();
    u = players > 0 ? 0 : kNoUser;
    LogPrintf("ERROR: the stored current player %s does not exist; player %d is loaded instead",
              stored.IsEmpty() ? "(none)" : shown.c_str(), u);
  }
  // The checked index is written back so every later GetCurrentUser agrees with what was loaded
  // here.
  prefs_->SetInt("curuser", u, kNoUser, true);
  if (u >= 0) {
    ApplyUserSettings();
    LoadProgress();
  }
}

void PlayerProfiles_t::LeaveOutUnreadablePlayers() {
  // The volume levels live in slot 0 and are read before any deletion, since deleting slot 0 would
  // take them along.
  int32_t current = GetCurrentUser();
  const int32_t sound = prefs_->GetInt("soundlevel", kDefaultVolumeLevel, 0);
  const int32_t ambient = prefs_->GetInt("ambientlevel", kDefaultVolumeLevel, 0);
  const int32_t music = prefs_->GetInt("musiclevel", kDefaultVolumeLevel, 0);
  bool left = false;
  // Walking from the last slot down means each deletion shifts only slots already visited.
  for (int32_t i = GetNumUsers() - 1; i >= 0; --i) {
    const TSharedString name = GetUserName(i);
    if (name.IsEmpty()) {
      LogPrintf("ERROR: player %d has no name in the damaged players' file; left out", i);
    } else {
      // A file saved before the players' checks cannot show damage that
      // left a record readable: progress that does not decode shows it.
      std::vector<uint8_t> saved(static_cast<size_t>(std::max(prefs_->GetData("LocInfoPass", nullptr, 0, i), 0)));
      GameProgress_t progress;
      // The first call, with no buffer, is used as the record's size; the second fills the buffer
      // and 0 is taken as success. A player with no record, or one that decodes, is kept.
      if (saved.empty() || (prefs_->GetData("LocInfoPass", saved.data(), static_cast<int>(saved.size()), i) == 0 &&
                            DecodeLocInfoPass(saved.data(), saved.size(), progress)))
        continue;
      LogPrintf("ERROR: the progress of player %d ('%s') in the damaged players' file cannot be read; left out", i,
                name.CStr());
      // Each name goes to the front, so after the downward walk the list runs in ascending slot
      // order.
      unreadableNames_.insert(unreadableNames_.begin(), name.CStr());
    }
    prefs_->DeleteUser(i);
    left = true;
    // Later players move down; a current player left out is current no more.
    if (current == i) current = kNoUser - 1;
    else if (current > i) --current;
  }
  if (!left) return;
  // The adjusted index is written only when someone was left out.
  prefs_->SetInt("curuser", current, kNoUser);
  // The levels read earlier are put back into slot 0, which now belongs to the first remaining
  // player.
  if (GetNumUsers() > 0) {
    prefs_->SetInt("soundlevel", sound, 0);
    prefs_->SetInt("ambientlevel", ambient, 0);
    prefs_->SetInt("musiclevel", music, 0);
  }
}

bool PlayerProfiles_t::TakeDamageNotice() { return std::exchange(damageNotice_, false); }

bool PlayerProfiles_t::TakeSettingsNotice() { return std::exchange(settingsNotice_, false); }

TSharedString PlayerProfiles_t::GetLostUserNames() const {
  std::vector<std::string> lost = prefs_->LostNames();
  // Names the store lost are joined by those left out here because their progress could not be
  // read.
  lost.insert(lost.end(), unreadableNames_.begin(), unreadableNames_.end());
  return NoticeNames(lost);
}

TSharedString PlayerProfiles_t::GetRestoredUserNames() const { return NoticeNames(prefs_->RestoredNames()); }

TSharedString PlayerProfiles_t::GetOlderUserNames() const { return NoticeNames(prefs_->OlderNames()); }

bool PlayerProfiles_t::IsPlayerListRestored() const { return prefs_->RestoredFromCopy(); }

bool PlayerProfiles_t::ArePlayersAccountedFor() const { return prefs_->PlayersAccountedFor(); }

bool PlayerProfiles_t::WereAllPlayersDeleted() const {
  // deletedLast_ covers deletions in this run; a whole file holding no players covers deletions
  // before it.
  return GetNumUsers() == 0 && (deletedLast_ || prefs_->LoadFoundWholeFile());
}

bool PlayerProfiles_t::StartsBesideOtherInstalls() const {
  return GetNumUsers() == 0 && !deletedLast_ && prefs_->LoadFoundOnlyOtherInstalls();
}

bool PlayerProfiles_t::TakeSaveFailureNotice() {
  // The flag makes this true at most once per run, however many saves fail afterwards.
  if (saveFailureTold_ || prefs_->FailedSaves() == 0) return false;
  saveFailureTold_ = true;
  return true;
}

bool PlayerProfiles_t::TakeCopyFailureNotice() {
  if (copyFailureTold_ || prefs_->FailedCopies() == 0) return false;
  copyFailureTold_ = true;
  return true;
}

bool PlayerProfiles_t::CanSave() const {
  const int32_t u = GetCurrentUser();
  // -1 passes as the global slot; any index outside 0..players-1, such as -2, fails.
  return u == kNoUser || (u >= 0 && u < GetNumUsers());
}

void PlayerProfiles_t::ApplyStartupSettings() {
  GameHost_t& host = GetGameHost();
  // The display and cursor choices are read from the global slot and default to on.
  host.SetDisplayMode(kGameWidth, kGameHeight, prefs_->GetInt("fullscreen", 1, kNoUser) == 1);
  host.SetCustomCursor(prefs_->GetInt("CustomCursor", 1, kNoUser) == 1);
  ApplyUserSettings();
}

void PlayerProfiles_t::ApplyUserSettings() {
  GameHost_t& host = GetGameHost();
  // Levels are stored in thousandths: 500 gives 0.5.
  const float sound = static_cast<float>(prefs_->GetInt("soundlevel", kDefaultVolumeLevel, 0) / 1000.0);
  const float ambient = static_cast<float>(prefs_->GetInt("ambientlevel", kDefaultVolumeLevel, 0) / 1000.0);
  const float music = static_cast<float>(prefs_->GetInt("musiclevel", kDefaultVolumeLevel, 0) / 1000.0);
  // Groups 1000 and 0 both take the sound level.
  host.SetGroupVolume(1000, sound);
  host.SetGroupVolume(0, sound);
  host.SetGroupVolume(1001, music);
  host.SetGroupVolume(1002, ambient);
  // Mute is read from the current player's slot, unlike the levels, which come from slot 0.
  host.SetMasterVolume(prefs_->GetInt("soundoff", 0, GetCurrentUser()) != 0 ? 0.0f : 1.0f);
}

bool PlayerProfiles_t::IsFullScreen() { return GetGameHost().IsFullScreen(); }

void PlayerProfiles_t::SaveFullScreen() { prefs_->SetInt("fullscreen", IsFullScreen() ? 1 : 0, kNoUser, true); }

bool PlayerProfiles_t::ToggleFullScreen() {
  const bool wanted = !IsFullScreen();
  // The choice is stored only when the host managed the switch.
  if (!GetGameHost().SetFullScreen(wanted)) return false;
  prefs_->SetInt("fullscreen", wanted ? 1 : 0, kNoUser, true);
  return true;
}

void PlayerProfiles_t::ToggleCustomCursor() {
  GameHost_t& host = GetGameHost();
  const bool on = !host.IsCustomCursor();
  host.SetCustomCursor(on);
  prefs_->SetInt("CustomCursor", on ? 1 : 0, kNoUser, true);
}

void PlayerProfiles_t::ToggleSoundMute() {
  GameHost_t& host = GetGameHost();
  const int32_t user = GetCurrentUser();
  // Stored 0 becomes 1, stored 1 becomes 0, and any other value flips by parity, so a stored 5
  // becomes 0.
  const int32_t v = (prefs_->GetInt("soundoff", 0, user) + 1) % 2 == 0 ? 0 : 1;
  host.SetMuteState(v);
  // Without a valid current player the host still mutes, but nothing is stored.
  if (CanSave()) prefs_->SetInt("soundoff", v, user, true);
  host.SetMasterVolume(host.QueryMuteGame() ? 0.0f : 1.0f);
}

void PlayerProfiles_t::SetCurrentGameMode(uint32_t mode) {
  // Any other value leaves the mode unchanged; a script's -1 arrives here as 4294967295 and is
  // ignored.
  if (mode == 0 || mode == 1) gameMode_ = static_cast<int32_t>(mode);
}

int32_t PlayerProfiles_t::GetNumUsers() const { return prefs_->GetUserCount(); }

int32_t PlayerProfiles_t::GetCurrentUser() const { return prefs_->GetInt("curuser", kNoUser, kNoUser); }

TSharedString PlayerProfiles_t::GetUserName(int32_t index) const {
  // A negative index, including the global slot, has no name.
  if (index < 0) return {};
  return prefs_->GetString("name", "", index);
}

TSharedString PlayerProfiles_t::GetCurrentUserName() const { return GetUserName(GetCurrentUser()); }

void PlayerProfiles_t::ChangeCurrentUserName(const TSharedString& name) {
  const int32_t u = GetCurrentUser();
  if (u < 0 || u >= GetNumUsers()) {
    LogPrintf("ERROR: no current player to rename");
    return;
  }
  // The name is trimmed the same way CreateNewUser trims it.
  prefs_->SetString("name", ShownName(name).CStr(), u, true);
}

TSharedString PlayerProfiles_t::ShownName(const TSharedString& name) {
  const char* text = name.CStr();
  int32_t begin = 0, end = name.Length();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  // With nothing to trim the same string comes back, without a new allocation.
  if (begin == 0 && end == name.Length()) return name;
  return TSharedString(text + begin, end - begin);
}

bool PlayerProfiles_t::SameShownName(const TSharedString& a, const TSharedString& b) {
  // " Ann" and "ann " compare equal: both trimmed and lowered to "ann".
  return Lower(ShownName(a)) == Lower(ShownName(b));
}

bool PlayerProfiles_t::HasUserName(const TSharedString& name) const {
  const int32_t n = GetNumUsers();
  for (int32_t i = 0; i < n; ++i)
    if (SameShownName(GetUserName(i), name)) return true;
  return false;
}

bool PlayerProfiles_t::IsNameValid(const TSharedString& name) {
  // One pass over the bytes: indexed access measures the text on every call.
  bool hasNonBlank = false;
  // An apostrophe anywhere rejects the name, and a name of only spaces, or an empty one, has no
  // non-blank character and is rejected.
  for (const char* p = name.CStr(); *p; ++p) {
    if (*p == '\'') return false;
    if (*p != ' ') hasNonBlank = true;
  }
  return hasNonBlank;
}

void PlayerProfiles_t::CreateNewUser(const TSharedString& given) {
  const TSharedString name = ShownName(given);
  const int32_t n = GetNumUsers();
  // The outgoing player's progress is saved before the new player takes over the shared
  // GameProgress_t.
  if (n > 0) SaveProgress();
  prefs_->SetString("name", name.CStr(), n, true);
  if (n == 0) {
    // Only the first player writes the shared levels; later players inherit what slot 0 holds.
    prefs_->SetInt("soundlevel", kFirstPlayerLevel, 0, true);
    prefs_->SetInt("ambientlevel", kFirstPlayerLevel, 0, true);
    prefs_->SetInt("musiclevel", kFirstPlayerLevel, 0, true);
    prefs_->SetInt("soundoff", 0, 0, true);
  }
  // The new player becomes current only when the store actually grew by the new slot.
  if (GetNumUsers() > n) {
    prefs_->SetInt("curuser", n, kNoUser, true);
    ApplyUserSettings();
    GameProgress_t& progress = GetGameProgress();
    progress.Reset();
    // Reset leaves playerName alone, so it is set right after.
    progress.playerName = name;
    LogPrintf("players: '%s' plays, player %d of %d", name.CStr(), n + 1, n + 1);
  }
}

void PlayerProfiles_t::SetCurrentUser(int32_t index, bool saveFirst) {
  const int32_t n = GetNumUsers();
  // The save happens before the index check, so even a rejected index saves the current progress.
  if (n > 0 && saveFirst) SaveProgress();
  if (index >= n) return;
  // -1 is accepted: it selects the global slot and loads no progress.
  if (index < kNoUser) {
    LogPrintf("ERROR: player index %d does not exist", index);
    return;
  }
  prefs_->SetInt("curuser", index, kNoUser, true);
  if (index >= 0) {
    ApplyUserSettings();
    LoadProgress();
    LogPrintf("players: '%s' plays, player %d of %d", GetUserName(index).CStr(), index + 1, n);
  }
}

void PlayerProfiles_t::DeleteUser(int32_t index) {
  // A negative index would leave the current player pointing below the global slot.
  if (index < 0) return;
  const int32_t before = GetNumUsers();
  if (index >= before && index != before) return;
  // The current player's unsaved progress would be lost when another slot loads.
  if (GetCurrentUser() != index) SaveProgress();
  // The shared volume levels live in slot 0; they move to the new first player.
  const bool keepLevels = index == 0 && before > 1;
  const int32_t sound = prefs_->GetInt("soundlevel", kDefaultVolumeLevel, 0);
  const int32_t ambient = prefs_->GetInt("ambientlevel", kDefaultVolumeLevel, 0);
  const int32_t music = prefs_->GetInt("musiclevel", kDefaultVolumeLevel, 0);
  // Later slots move down one, as in LeaveOutUnreadablePlayers.
  prefs_->DeleteUser(index);
  const int32_t n = GetNumUsers();
  if (n == 0) deletedLast_ = true;
  if (keepLevels) {
    prefs_->SetInt("soundlevel", sound, 0);
    prefs_->SetInt("ambientlevel", ambient, 0);
    prefs_->SetInt("musiclevel", music, 0);
  }
  // Past the end, the choice steps back one: deleting the last of three slots makes slot 1
  // current, and deleting the only player leaves -1.
  if (index >= n) --index;
  if (index >= n) {
    if (keepLevels) prefs_->Save();
    return;
  }
  // The slot at `index` becomes current even when someone else was current before, and their
  // progress was saved above.
  prefs_->SetInt("curuser", index, kNoUser, true);
  if (index >= 0) {
    ApplyUserSettings();
    LoadProgress();
    LogPrintf("players: '%s' plays, player %d of %d", GetUserName(index).CStr(), index + 1, n);
  }
}

void PlayerProfiles_t::QuitToMainMenu() { GetGameHost().CloseModalsAboveScreen(); }

void PlayerProfiles_t::SaveProgress() {
  if (!CanSave()) {
    // Refusing keeps the session out of a slot that no longer belongs to the current index.
    LogErrorPrintf("ERROR: progress not saved: the current player %d does not exist", GetCurrentUser());
    return;
  }
  SaveProgressTo(*prefs_, GetCurrentUser(), GetGameProgress());
}

void PlayerProfiles_t::LoadProgress() { LoadProgressFrom(*prefs_, GetCurrentUser(), GetGameProgress()); }

void CreatePlayerProfiles() {
  // Any earlier instance saves its progress and is destroyed before the new one loads the store.
  DestroyPlayerProfiles();
  g_profiles = std::make_unique<PlayerProfiles_t>();
}

void CreatePlayerProfiles(std::unique_ptr<TPrefs> prefs) {
  DestroyPlayerProfiles();
  g_profiles = std::make_unique<PlayerProfiles_t>(std::move(prefs));
}

void CreatePlayerProfiles(const TPrefsConfig& config) {
  DestroyPlayerProfiles();
  g_profiles = std::make_unique<PlayerProfiles_t>(config);
}

void DestroyPlayerProfiles() {
  if (!g_profiles) return;
  // The final save happens here, before the store goes away with the instance.
  g_profiles->SaveProgress();
  g_profiles.reset();
}

PlayerProfiles_t* GetPlayerProfiles() { return g_profiles.get(); }
