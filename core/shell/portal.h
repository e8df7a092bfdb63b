#pragma once
// The process-wide side of a game portal that hosts the program: the mode
// flags, the command transport to the host, the host's pause (during which
// the framework clock stands still) and the portal mute. TMsnZylomHandler
// turns game states into host commands through these functions.

#include <cstdint>
#include <memory>

class HostChannel;
class TGameState;
class TSoundManager;

// What the portal needs of the rest of the framework; the built-in site works
// on the running platform, tests give their own.
class TPortalSite {
 public:
  virtual ~TPortalSite() = default;
  // The raw millisecond tick, the one the platform clock is counted on.
  virtual uint32_t GetTicks() = 0;
  virtual TSoundManager* GetSoundManager() = 0;
  // The host pause shows the system arrow in place of the game's cursor.
  virtual void ShowArrowCursor() = 0;
  virtual void RestoreGameCursor() = 0;
  virtual void ReleaseMouseCapture() = 0;
};
TPortalSite& GetPlatformPortalSite();

// The start-up service for "-msn" (1), "-zylom" (2) and "-aol" (0): adds one
// handler in that mode. Under "-pq=" nothing is ever sent, so no host channel
// is needed; otherwise, without one, it logs and adds no handler.
void StartPortal(int mode);
// The same with the pieces given; a null site means the platform's.
void StartPortalWith(int mode, bool hosted, std::unique_ptr<HostChannel> channel, TPortalSite* site);
// Handlers started before the game state existed join it here.
void AttachPortalHandlers(TGameState& state);
// Forgets every portal flag and the channel (tests).
void ResetPortalForTests();

// The time the host has held the game paused, a pause still running included;
// the framework clock subtracts it.
uint32_t GetPortalPausedTime();

bool IsPortalFirstMode();
bool IsPortalSecondMode();
bool IsPortalHosted();
bool IsPortalSessionActive();
bool IsPortalPauseActive();
bool IsPortalMuted();
uint32_t GetPortalClockSeconds();

// Cuts the text with its terminating zero into 8-byte pieces, one host message
// each; then the host pause (unless in the second mode) and the mute.
void SendHostCommand(const char* text, bool pauseAfter);
void BeginPortalPause();
void EndPortalPause();
void ApplyPortalMute();
bool IsPortalIntervalOver();
