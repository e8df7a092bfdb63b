#pragma once
// The portal's process-wide state, shared by the portal functions and the
// handler. All main thread.

#include <cstdint>
#include <memory>

#include "core/runtime/clock.h"

class HostChannel;
class TPortalSite;

struct TPortalState {
  bool firstMode = false;
  bool secondMode = false;
  bool hosted = false;  // "-pq=": nothing is sent
  bool sessionActive = false;

  bool pauseActive = false;  // the host holds the game
  uint32_t pauseStartTick = 0;
  uint32_t pausedTotal = 0;
  bool pauseState = false;  // the game's own "pause"

  bool muteWanted = false;  // the game's "mute"
  bool hostMute = false;
  bool muted = false;
  float savedVolume = 0.0f;

  int32_t level = 0;
  int32_t sublevel = 0;
  int32_t breakpoint = 0;

  bool scoreBroadcastSent = false;
  uint32_t lastScoreBroadcastTick = 0;
  bool scoreSubmitted = false;

  bool jumpRequest = false;
  bool restartRequest = false;
  bool jumpedToMenu = true;
  bool sessionReadySent = false;
  int32_t interval = -1;  // seconds; -1: none

  TClock clock;  // the session clock, paused until the host starts a session
  std::unique_ptr<HostChannel> channel;
  TPortalSite* site = nullptr;
  int pendingHandlers[3] = {0, 0, 0};  // by mode, waiting for the game state

  bool AnyMode() const { return firstMode || secondMode; }
  TPortalSite& Site();
  uint32_t Ticks();
};

TPortalState& GetPortalState();
