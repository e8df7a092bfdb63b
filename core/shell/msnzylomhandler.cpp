/*
 * Turns game-state changes into text commands for the hosting portal, and turns the host's numeric
 * command codes into flags in the shared portal state, which the game later reads through the
 * Query methods. All shared state lives in GetPortalState(); this handler keeps only the flag
 * taken from the command line. The mode flags in that state decide which commands are sent, and
 * most names are ignored unless a portal mode is active.
 */
#include "core/shell/msnzylomhandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/xmlnode.h"
#include "core/shell/portal.h"
#include "core/shell/portalstate.h"

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Null text reads as 0, and so does text that strtol cannot parse as a number.
long ToLong(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }

int32_t StateInt(const char* name) {
  TGameState* state = TGameState::Get();
  return state ? static_cast<int32_t>(ToLong(state->GetState(name).CStr())) : 0;
}

// The seconds after "-com_interval" (blanks or "=" between), -1 without them.
int32_t ParseInterval(const char* commandLine) {
  const char* at = std::strstr(commandLine, "-com_interval");
  if (!at) return -1;
  at += std::strlen("-com_interval");
  while (*at == ' ' || *at == '=') ++at;
  // A digit must follow the separators, so a minus sign or a letter gives -1. Large values are
  // capped: 9999999999 becomes 2147483647.
  if (*at < '0' || *at > '9') return -1;
  const long seconds = std::strtol(at, nullptr, 10);
  return static_cast<int32_t>(std::min<long>(seconds, 0x7FFFFFFF));
}

}  // namespace

bool TMsnZylomHandler::OnSetState(const char* name, const char* value) {
  // True is returned only for "windowmessage"; every other name returns false.
  if (!name) return false;
  if (!value) value = "";
  TPortalState& s = GetPortalState();

  if (Is(name, "windowmessage")) {
    if (s.AnyMode()) OnHostCommand(static_cast<int>(ToLong(value)));
    return true;
  }
  if (Is(name, "cmdline")) {
    OnCommandLine(value);
    return false;
  }
  // Setting either level value rereads the other one from the game state, so the pair matches what
  // the game last stored.
  if (Is(name, "level")) {
    s.level = static_cast<int32_t>(ToLong(value));
    s.sublevel = StateInt("sublevel");
    return false;
  }
  if (Is(name, "sublevel")) {
    s.sublevel = static_cast<int32_t>(ToLong(value));
    s.level = StateInt("level");
    return false;
  }
  // Every name below takes effect only while a portal mode is on.
  if (!s.AnyMode()) return false;

  if (Is(name, "mute")) {
    s.muteWanted = ToLong(value) != 0;
    ApplyPortalMute();
  } else if (Is(name, "pause")) {
    const bool paused = ToLong(value) != 0;
    // A repeated value is dropped before anything is sent, so the host is told about each change
    // once.
    if (paused == s.pauseState) return false;
    s.pauseState = paused;
    // While a portal pause is active, the clock is left as it is and only pauseState is recorded.
    if (!s.pauseActive) {
      if (paused) {
        s.clock.Pause();
      } else {
        s.clock.Start();
      }
    }
    if (s.secondMode)
      SendHostCommand(paused ? "GamePause(\"<data>true</data>\")" : "GamePause(\"<data>false</data>\")", true);
    ApplyPortalMute();
  } else if (Is(name, "loadbroadcast")) {
    // This is sent only in the first mode, and only until SessionReady has gone out.
    if (s.firstMode && !s.sessionReadySent)
      SendHostCommand("LoadBroadcast(\"<data><percentcomplete>100</percentcomplete></data>\")", true);
  } else if (Is(name, "sessionready")) {
    // sessionReadySent makes this a one-time message, and it also stops later load broadcasts.
    if (!s.sessionReadySent) {
      s.sessionReadySent = true;
      SendHostCommand("SessionReady(\"<data></data>\")", true);
    }
  } else if (Is(name, "gamemode")) {
    // The value is XML-encoded because it is inserted into the command's markup.
    const std::string text = "GameReady(\"<data><mode>" + XmlEncode(std::string(value)) + "</mode></data>\")";
    SendHostCommand(text.c_str(), true);
  } else if (Is(name, "breaknow")) {
    // The counter is reset to 0 by host code 7, so breakpoints are numbered from 1 in each
    // session.
    ++s.breakpoint;
    const std::string text =
        "GameBreak(\"<data><breakpoint>" + std::to_string(s.breakpoint) + "</breakpoint></data>\")";
    SendHostCommand(text.c_str(), true);
  } else if (Is(name, "score")) {
    const uint32_t now = s.Ticks();
    // The first score of a session always goes out. After that, at most one broadcast is sent per
    // 5000 ticks: with a send at tick 1000, a score at tick 4000 is dropped and one at tick 6000
    // is sent.
    if (s.sessionActive && (!s.scoreBroadcastSent || now - s.lastScoreBroadcastTick >= 5000)) {
      s.scoreBroadcastSent = true;
      s.lastScoreBroadcastTick = now;
      const std::string text = "ScoreBroadcast(\"<game><score>" + std::to_string(ToLong(value)) + "</score><time>" +
                               std::to_string(GetPortalClockSeconds()) + "</time></game>\")";
      SendHostCommand(text.c_str(), false);
    }
  } else if (Is(name, "gameover")) {
    OnGameOver();
  } else if (Is(name, "restartbutton")) {
    // Restart is sent only in the second mode, after the interval is over and a score has been
    // submitted.
    if (s.secondMode && IsPortalIntervalOver() && s.scoreSubmitted) SendHostCommand("Restart", false);
  }
  return false;
}

// The score is read from the game state. The second mode also sends level and sublevel and sets
// scoreSubmitted, which gates the restart command. GameEnd then closes the session, so score
// broadcasts stop.
void TMsnZylomHandler::OnGameOver() {
  TPortalState& s = GetPortalState();
  const std::string score = std::to_string(StateInt("score"));
  const std::string time = std::to_string(GetPortalClockSeconds());
  if (s.secondMode) {
    const std::string text = "ScoreSubmit(\"<game><score>" + score + "</score><time>" + time + "</time><level>" +
                             std::to_string(s.level) + "</level><sublevel>" + std::to_string(s.sublevel) +
                             "</sublevel></game>\")";
    SendHostCommand(text.c_str(), false);
    s.scoreSubmitted = true;
  } else {
    const std::string text = "ScoreSubmit(\"<game><score>" + score + "</score><time>" + time + "</time></game>\")";
    SendHostCommand(text.c_str(), false);
  }
  SendHostCommand("GameEnd(\"<gamedata></gamedata>\")", true);
  s.sessionActive = false;
}

// In the second mode the switch sets the interval (-1 when absent); otherwise only the other
// switch is looked for, and it sets mAol for FilterState.
void TMsnZylomHandler::OnCommandLine(const char* value) {
  TPortalState& s = GetPortalState();
  if (s.secondMode) {
    s.interval = ParseInterval(value);
  } else if (std::strstr(value, "-aol")) {
    mAol = true;
  }
}

void TMsnZylomHandler::OnHostCommand(int code) {
  TPortalState& s = GetPortalState();
  switch (code) {
    case 1:
      s.jumpRequest = true;
      break;
    case 2:
      s.hostMute = true;
      break;
    case 3:
      s.hostMute = false;
      break;
    case 4:
      if (s.hosted) s.Site().ReleaseMouseCapture();
      BeginPortalPause();
      break;
    case 5:
    case 6:
    case 9:
    case 10:
      EndPortalPause();
      break;
    // Code 7 starts a fresh session: it resets score throttling, the pause, the clock and the
    // breakpoint count. It requests a restart unless jumpedToMenu is set, in which case that flag
    // is only cleared.
    case 7:
      s.sessionActive = true;
      s.scoreBroadcastSent = false;
      s.pauseState = false;
      EndPortalPause();
      s.clock.Stop();
      s.clock.Start();
      s.breakpoint = 0;
      if (s.jumpedToMenu) {
        s.jumpedToMenu = false;
      } else {
        s.restartRequest = true;
      }
      break;
    case 8:
      s.restartRequest = true;
      break;
    default:
      break;
  }
  // Mute is reapplied after every code, including unknown ones.
  ApplyPortalMute();
}

TSharedString TMsnZylomHandler::FilterState(const char* name, const char* value) {
  if (!name) return value;
  TPortalState& s = GetPortalState();
  // The portal's mode name replaces the game's value. Later checks win, so mAol overrides both
  // modes and the first mode overrides the second.
  if (Is(name, "systemmode")) {
    const char* mode = value;
    if (s.secondMode) mode = "zylom";
    if (s.firstMode) mode = "msn";
    if (mAol) mode = "aol";
    return mode;
  }
  if (Is(name, "restartbutton")) return IsPortalIntervalOver() ? "1" : "0";
  return value;
}

// Each request is reported once, because the flag is cleared as it is read; a restart also reopens
// the session.
bool TMsnZylomHandler::QueryRestartMode() {
  TPortalState& s = GetPortalState();
  if (!s.AnyMode() || !s.restartRequest) return false;
  s.restartRequest = false;
  s.sessionActive = true;
  ApplyPortalMute();
  return true;
}

// The jump closes the session and sets jumpedToMenu, so the next code 7 does not request a
// restart.
bool TMsnZylomHandler::QueryJumpToMenu() {
  TPortalState& s = GetPortalState();
  if (!s.AnyMode() || !s.jumpRequest) return false;
  s.jumpRequest = false;
  s.jumpedToMenu = true;
  s.sessionActive = false;
  ApplyPortalMute();
  return true;
}

// This reports muted even when no portal mode is on.
bool TMsnZylomHandler::QueryMuteGame() { return GetPortalState().muted; }

bool TMsnZylomHandler::QueryPause() {
  const TPortalState& s = GetPortalState();
  return s.AnyMode() && s.pauseActive;
}
