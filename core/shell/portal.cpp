/*
 * Holds the portal's process-wide state, made on first use by GetPortalState, which also makes the
 * platform clock leave out the host's pauses. StartPortal looks for "-pq=" and, unless hosted or a
 * channel already exists, opens the host channel. StartPortalWith sets the mode flags and adds a
 * handler, or counts it as pending until AttachPortalHandlers meets the game state. Host commands
 * go out in 8-byte messages, the host pause adds up held time, and ApplyPortalMute derives the
 * mute from the pause and session flags.
 */
#include "core/shell/portal.h"

#include <cstring>
#include <string>
#include <utility>

#include "backend/portal/hostchannel.h"
#include "backend/posix/clock.h"
#include "core/files/log.h"
#include "core/runtime/gamestate.h"
#include "core/shell/msnzylomhandler.h"
#include "core/runtime/platform.h"
#include "core/shell/portalstate.h"
#include "core/sound/soundmanager.h"

namespace {

class TPlatformPortalSite : public TPortalSite {
 public:
  uint32_t GetTicks() override { return posixclock::NowMs(); }
  TSoundManager* GetSoundManager() override {
    TPlatform* p = TPlatform::Get();
    return p ? p->GetSoundManager() : nullptr;
  }
  void ShowArrowCursor() override {
    if (TPlatform* p = TPlatform::Get()) p->SetHardwareCursor(false);
  }
  void RestoreGameCursor() override {
    if (TPlatform* p = TPlatform::Get()) p->SetHardwareCursor(true);
  }
  void ReleaseMouseCapture() override {}
};

// Made by the first GetPortalState and freed only by ResetPortalForTests. The Is... queries and
// GetPortalPausedTime read it directly, so they never create it.
TPortalState* g_state = nullptr;

bool CommandLineIsHosted() {
  TPlatform* p = TPlatform::Get();
  return p && p->GetCommandLine().Find("-pq=") >= 0;
}

// Before a game state exists, the handler is counted in slot 1 or 2 for those modes and in slot 0
// for any other mode, such as 0 or 5.
void AddHandler(int mode) {
  TGameState* state = TGameState::Get();
  if (!state) {
    ++GetPortalState().pendingHandlers[mode == 1 ? 1 : mode == 2 ? 2 : 0];
    return;
  }
  state->AddHandler(new TMsnZylomHandler);
}

}  // namespace

TPortalSite& GetPlatformPortalSite() {
  static TPlatformPortalSite site;
  return site;
}

TPortalState& GetPortalState() {
  if (!g_state) {
    g_state = new TPortalState;
    // From now on the platform clock leaves out the host's pauses.
    TPlatform::SetHeldTimeSource(GetPortalPausedTime);
  }
  return *g_state;
}

TPortalSite& TPortalState::Site() { return site ? *site : GetPlatformPortalSite(); }
uint32_t TPortalState::Ticks() { return Site().GetTicks(); }

void StartPortal(int mode) {
  const bool hosted = CommandLineIsHosted();
  // Hosted, nothing is ever sent; no host here sends anything either.
  if (hosted) LogPrintf("-pq=: no game portal can host the program on this platform; it plays on its own");
  std::unique_ptr<HostChannel> channel;
  if (!hosted && !GetPortalState().channel) {
    std::string error;
    channel = OpenHostChannel(error);
    if (!channel) {
      LogPrintf("%s", error.c_str());
      return;
    }
  }
  StartPortalWith(mode, hosted, std::move(channel), nullptr);
}

void StartPortalWith(int mode, bool hosted, std::unique_ptr<HostChannel> channel, TPortalSite* site) {
  TPortalState& s = GetPortalState();
  if (mode == 1) s.firstMode = true;
  if (mode == 2) s.secondMode = true;
  if (hosted) {
    s.hosted = true;
    s.firstMode = true;
  }
  if (channel) s.channel = std::move(channel);
  if (site) s.site = site;
  AddHandler(mode);
}

void AttachPortalHandlers(TGameState& state) {
  TPortalState& s = GetPortalState();
  for (int& pending : s.pendingHandlers) {
    for (; pending > 0; --pending) state.AddHandler(new TMsnZylomHandler);
  }
}

void ResetPortalForTests() {
  delete g_state;
  g_state = nullptr;
}

uint32_t GetPortalPausedTime() {
  if (!g_state || !g_state->AnyMode()) return 0;
  // Tick differences wrap in unsigned arithmetic. For example, 3000 ms already paused plus a pause
  // begun at tick 10000 and read at 10500 gives 3500.
  TPortalState& s = *g_state;
  // A pause still running counts too, so the clock stands still instead of
  // jumping back when the pause ends.
  return s.pausedTotal + (s.pauseActive ? s.Ticks() - s.pauseStartTick : 0);
}

bool IsPortalFirstMode() { return g_state && g_state->firstMode; }
bool IsPortalSecondMode() { return g_state && g_state->secondMode; }
bool IsPortalHosted() { return g_state && g_state->hosted; }
bool IsPortalSessionActive() { return g_state && g_state->sessionActive; }
bool IsPortalPauseActive() { return g_state && g_state->pauseActive; }
bool IsPortalMuted() { return g_state && g_state->muted; }
uint32_t GetPortalClockSeconds() { return GetPortalState().clock.GetTime() / 1000; }

// When hosted, it only marks the session active and returns, with no pause or mute change.
void SendHostCommand(const char* text, bool pauseAfter) {
  TPortalState& s = GetPortalState();
  if (s.hosted) {
    s.sessionActive = true;
    return;
  }
  if (s.channel && text) {
    const std::size_t length = std::strlen(text) + 1;  // the zero goes too
    // For example, "go" is 3 bytes with its zero, so it takes one message: low holds 'g' in its
    // lowest byte and 'o' next, and high is 0. An 8-character text is 9 bytes and needs two
    // messages.
    for (std::size_t at = 0; at < length; at += 8) {
      uint8_t piece[8] = {};
      std::memcpy(piece, text + at, length - at < 8 ? length - at : 8);
      // Byte 3 is widened before the 24-bit shift, since as a promoted int a byte of 128 or more
      // would not fit.
      const uint32_t low = piece[0] | piece[1] << 8 | piece[2] << 16 | static_cast<uint32_t>(piece[3]) << 24;
      const uint32_t high = piece[4] | piece[5] << 8 | piece[6] << 16 | static_cast<uint32_t>(piece[7]) << 24;
      s.channel->Post(low, high);
    }
  }
  if (pauseAfter && !s.secondMode) BeginPortalPause();
  ApplyPortalMute();
}

void BeginPortalPause() {
  TPortalState& s = GetPortalState();
  if (s.pauseActive) return;
  s.pauseActive = true;
  s.pauseStartTick = s.Ticks();
  // While the game's own pause holds, the clock and cursor are left alone and only the start tick
  // is kept.
  if (!s.pauseState) {
    s.clock.Pause();
    s.Site().ShowArrowCursor();
  }
}

void EndPortalPause() {
  TPortalState& s = GetPortalState();
  if (!s.pauseActive) return;
  s.pauseActive = false;
  s.pausedTotal += s.Ticks() - s.pauseStartTick;
  if (!s.pauseState) {
    s.clock.Start();
    s.Site().RestoreGameCursor();
  }
}

void ApplyPortalMute() {
  TPortalState& s = GetPortalState();
  const bool wanted =
      s.hostMute || s.pauseState || s.pauseActive || s.muteWanted || (!s.secondMode && !s.sessionActive);
  TSoundManager* sound = s.Site().GetSoundManager();
  if (wanted && !s.muted) {
    s.muted = true;
    // The group volume of -1 is saved before zeroing; without a sound manager, 1.0 is saved.
    s.savedVolume = sound ? sound->GetGroupVolume(-1) : 1.0f;
    if (sound) sound->SetVolume(0.0f);
  } else if (!wanted && s.muted) {
    s.muted = false;
    if (sound) sound->SetVolume(s.savedVolume);
    s.savedVolume = 0.0f;
  }
}

bool IsPortalIntervalOver() {
  TPortalState& s = GetPortalState();
  // -1 means no interval; otherwise the interval is over only once the clock seconds exceed it, so
  // an interval of 60 is over at 61.
  return s.interval != -1 && static_cast<uint32_t>(s.interval) < GetPortalClockSeconds();
}
