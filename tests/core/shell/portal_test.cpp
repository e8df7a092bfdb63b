/*
 * Tests the portal layer, which turns game-state changes into text commands posted to a host
 * channel and turns host codes, arriving as the windowmessage state, into pauses, mutes, restarts
 * and menu jumps. Start installs the portal's handlers on the current game state with a fake
 * channel writing into the shared host record, and a fake site that supplies ticks, a sound
 * manager and cursor calls. Modes 1 and 2 differ in which commands they send and in whether a
 * break holds the game. The portal's global state is reset before and after each test, and Advance
 * moves the site's ticks and FakeTime together.
 */
#include "core/shell/portal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/fake/fakeaudiodevice.h"
#include "backend/fake/fakehostchannel.h"
#include "core/runtime/gamestate.h"
#include "core/shell/msnzylomhandler.h"
#include "core/sound/soundmanager.h"
#include "tests/core/shell/hostfixture.h"
#include "tests/core/runtime/faketime.h"

namespace {

class FakePortalSite : public TPortalSite {
 public:
  FakePortalSite() {
    TSoundManager::Options o;
    o.device = std::make_unique<FakeAudioDevice>();
    o.startThread = false;
    sound = std::make_unique<TSoundManager>(std::move(o));
  }
  uint32_t GetTicks() override { return ticks; }
  TSoundManager* GetSoundManager() override { return sound.get(); }
  void ShowArrowCursor() override { cursor.push_back("arrow"); }
  void RestoreGameCursor() override { cursor.push_back("game"); }
  void ReleaseMouseCapture() override { cursor.push_back("release"); }

  // Raw ticks kept apart from FakeTime; Advance moves both so they stay in step.
  uint32_t ticks = 50000;
  std::unique_ptr<TSoundManager> sound;
  std::vector<std::string> cursor;
};

class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortalForTests();
    state = TGameState::Create();
  }
  void TearDown() override {
    TGameState::Destroy();
    ResetPortalForTests();
  }
  void Start(int mode, bool hosted = false) {
    StartPortalWith(mode, hosted, std::make_unique<FakeHostChannel>(host), &site);
  }
  void Set(const char* name, const char* value) { state->SetState(name, value); }
  // Host codes reach the portal as the integer windowmessage state, the same state the event pump
  // stores for user messages.
  void HostSends(int code) { state->SetStateInt("windowmessage", code); }
  // Advances both clocks: the raw tick and the framework time under the
  // session clock, which the portal's pause keeps still.
  void Advance(uint32_t ms) {
    site.ticks += ms;
    time.Advance(ms);
  }
  std::vector<std::string> TakeCommands() {
    // The joined commands are read first, then the raw pieces are cleared, so each check sees only
    // what was sent since the last one.
    std::vector<std::string> commands = host.Commands();
    host.posts.clear();
    return commands;
  }
  float Volume() { return site.sound->GetGroupVolume(-1); }

  FakeTime time;
  FakePortalSite site;
  FakeHostRecord host;
  TGameState* state = nullptr;
};

using Commands = std::vector<std::string>;

TEST_F(PortalTest, TextsAreCutIntoEightBytePiecesWithTheirZero) {
  Start(2);
  SendHostCommand("Restart", false);  // 7 characters: the zero fills the piece
  SendHostCommand("ABCDEFGH", false);  // exactly 8: the zero goes alone
  SendHostCommand("ABCDEFGHI", false);
  // Each pair is one 8-byte piece. A text's pieces follow one another, and Commands() joins them
  // back into the three texts.
  const std::vector<std::pair<uint32_t, uint32_t>> want = {
      {0x74736552, 0x00747261},
      {0x44434241, 0x48474645}, {0x00000000, 0x00000000},
      {0x44434241, 0x48474645}, {0x00000049, 0x00000000},
  };
  EXPECT_EQ(host.posts, want);
  EXPECT_EQ(host.Commands(), (Commands{"Restart", "ABCDEFGH", "ABCDEFGHI"}));
}

TEST_F(PortalTest, SecondModeCommandTexts) {
  Start(2);
  Set("cmdline", "game -zylom -com_interval 30");
  HostSends(7);  // the session starts and its clock runs from 0
  Advance(42000);
  struct Case {
    const char* name;
    const char* value;
    Commands want;
  } cases[] = {
      {"loadbroadcast", "0", {}},  // first mode only
      {"sessionready", "0", {"SessionReady(\"<data></data>\")"}},
      {"sessionready", "0", {}},
      {"gamemode", "story", {"GameReady(\"<data><mode>story</mode></data>\")"}},
      {"gamemode", "a<b&\"c\"", {"GameReady(\"<data><mode>a&lt;b&amp;&quot;c&quot;</mode></data>\")"}},
      {"breaknow", "1", {"GameBreak(\"<data><breakpoint>1</breakpoint></data>\")"}},
      {"breaknow", "1", {"GameBreak(\"<data><breakpoint>2</breakpoint></data>\")"}},
      {"pause", "1", {"GamePause(\"<data>true</data>\")"}},
      {"pause", "1", {}},  // only changes are told
      {"pause", "0", {"GamePause(\"<data>false</data>\")"}},
      {"score", "1234", {"ScoreBroadcast(\"<game><score>1234</score><time>42</time></game>\")"}},
      {"restartbutton", "1", {}},  // no score submitted yet
      {"level", "3", {}},
      {"sublevel", "2", {}},
      {"gameover", "1",
       {"ScoreSubmit(\"<game><score>1234</score><time>42</time><level>3</level><sublevel>2</sublevel></game>\")",
        "GameEnd(\"<gamedata></gamedata>\")"}},
      {"restartbutton", "1", {"Restart"}},
  };
  // Rows run in order against one session, so each sees what earlier rows left: the break point
  // counts 1 then 2, and Restart is sent only after gameover has submitted a score, with the level
  // and sublevel set before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    Set(c.name, c.value);
    EXPECT_EQ(TakeCommands(), c.want);
  }
  // After gameover the session is no longer active.
  EXPECT_FALSE(IsPortalSessionActive());
  EXPECT_FALSE(IsPortalPauseActive());  // the second mode never holds the game
}

TEST_F(PortalTest, FirstModeCommandTextsAndTheLoadPause) {
  Start(1);
  Set("loadbroadcast", "0");
  EXPECT_EQ(TakeCommands(), (Commands{"LoadBroadcast(\"<data><percentcomplete>100</percentcomplete></data>\")"}));
  // In the first mode the load announcement holds the game until the host's code 7 starts a
  // session.
  EXPECT_TRUE(state->QueryPause());
  Set("sessionready", "0");
  Set("loadbroadcast", "0");  // not after SessionReady
  EXPECT_EQ(TakeCommands(), (Commands{"SessionReady(\"<data></data>\")"}));
  HostSends(7);
  EXPECT_FALSE(state->QueryPause());
  Set("score", "77");
  Set("gameover", "1");
  // The time is 0 because no ticks passed in the session, and the submit has no level fields since
  // none were set.
  EXPECT_EQ(TakeCommands(), (Commands{"ScoreBroadcast(\"<game><score>77</score><time>0</time></game>\")",
                                      "ScoreSubmit(\"<game><score>77</score><time>0</time></game>\")",
                                      "GameEnd(\"<gamedata></gamedata>\")"}));
  Set("pause", "1");  // the pause is told in the second mode only
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(PortalTest, ScoreBroadcastIsThrottledUntilANewSession) {
  Start(2);
  Set("score", "1");
  EXPECT_TRUE(TakeCommands().empty());  // no session yet
  HostSends(7);
  Set("score", "1");
  // At 4999 ticks after the first broadcast the score 2 is dropped; at 5000 the score 3 goes out.
  Advance(4999);
  Set("score", "2");
  EXPECT_EQ(TakeCommands().size(), 1u);
  Advance(1);
  Set("score", "3");
  EXPECT_EQ(TakeCommands().size(), 1u);
  // A new session clears the limit, so the score goes out at once with the session time back at 0.
  HostSends(7);
  Set("score", "4");
  EXPECT_EQ(TakeCommands(), (Commands{"ScoreBroadcast(\"<game><score>4</score><time>0</time></game>\")"}));
}

TEST_F(PortalTest, FirstModeBreakHoldsTheGameUntilTheHostResumes) {
  for (int resume : {5, 6, 9, 10, 7}) {
    SCOPED_TRACE(resume);
    ResetPortalForTests();
    TGameState::Destroy();
    state = TGameState::Create();
    site.sound->SetVolume(0.8f);
    Start(1);
    HostSends(7);
    Advance(3000);
    EXPECT_EQ(GetPortalClockSeconds(), 3u);
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    site.cursor.clear();

    Set("breaknow", "1");
    EXPECT_TRUE(state->QueryPause());
    EXPECT_TRUE(state->QueryMuteGame());
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    EXPECT_EQ(site.cursor, (Commands{"arrow"}));
    // Ticks minus the paused time is the framework clock. While the game is held, the paused time
    // grows with the ticks, so the difference stays put.
    const uint32_t before = site.ticks - GetPortalPausedTime();
    Advance(10000);
    EXPECT_EQ(site.ticks - GetPortalPausedTime(), before);  // the framework clock stands still
    EXPECT_EQ(GetPortalClockSeconds(), 3u);
    HostSends(3);  // an unrelated command does not resume
    EXPECT_TRUE(state->QueryPause());

    // Any of the codes 5, 6, 9, 10 and 7 resumes. Volume and the game cursor come back, and the
    // clock picks up from where it stood.
    HostSends(resume);
    EXPECT_FALSE(state->QueryPause());
    EXPECT_FALSE(state->QueryMuteGame());
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    EXPECT_EQ(site.cursor, (Commands{"arrow", "game"}));
    EXPECT_EQ(site.ticks - GetPortalPausedTime(), before);  // and does not jump back
    Advance(1000);
    EXPECT_EQ(site.ticks - GetPortalPausedTime(), before + 1000);
  }
}

TEST_F(PortalTest, MuteSourcesRestoreTheSavedVolume) {
  Start(2);
  site.sound->SetVolume(0.6f);
  HostSends(7);
  EXPECT_FALSE(state->QueryMuteGame());
  struct Step {
    const char* name;
    const char* value;
    float volume;
  } steps[] = {
      {"windowmessage", "2", 0.0f}, {"windowmessage", "3", 0.6f},  // host mute
      {"mute", "1", 0.0f},          {"mute", "0", 0.6f},           // the game's mute
      {"pause", "1", 0.0f},         {"pause", "0", 0.6f},          // the game's pause
      {"windowmessage", "4", 0.0f}, {"windowmessage", "5", 0.6f},  // host pause
      {"windowmessage", "2", 0.0f}, {"mute", "1", 0.0f},           // two reasons: both must go
      {"windowmessage", "3", 0.0f}, {"mute", "0", 0.6f},
  };
  // The saved 0.6 comes back only when no reason to mute is left; with host mute and the game's
  // mute both on, clearing one keeps the volume at 0.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.name) + "=" + s.value);
    Set(s.name, s.value);
    EXPECT_FLOAT_EQ(Volume(), s.volume);
    EXPECT_EQ(state->QueryMuteGame(), s.volume == 0.0f);
  }
}

TEST_F(PortalTest, FirstModeIsMutedOutsideASession) {
  Start(1);
  site.sound->SetVolume(0.5f);
  Set("mute", "0");
  EXPECT_FLOAT_EQ(Volume(), 0.0f);
  HostSends(7);
  EXPECT_FLOAT_EQ(Volume(), 0.5f);
  HostSends(1);
  // Code 1 ends the session. QueryJumpToMenu reports it once, and the volume is muted again.
  EXPECT_TRUE(state->QueryJumpToMenu());  // leaving the session mutes again
  EXPECT_FLOAT_EQ(Volume(), 0.0f);
  EXPECT_FALSE(state->QueryJumpToMenu());
}

TEST_F(PortalTest, NewSessionRestartsOnlyAfterTheFirst) {
  Start(2);
  HostSends(7);
  EXPECT_FALSE(state->QueryRestartMode());  // the run starts at the menu
  HostSends(7);
  // A restart is reported once and then reads false again. Code 8 also asks for one.
  EXPECT_TRUE(state->QueryRestartMode());
  EXPECT_FALSE(state->QueryRestartMode());
  HostSends(1);
  EXPECT_TRUE(state->QueryJumpToMenu());
  HostSends(7);  // back at the menu: a fresh session, no restart
  EXPECT_FALSE(state->QueryRestartMode());
  HostSends(8);
  EXPECT_TRUE(state->QueryRestartMode());
  EXPECT_TRUE(IsPortalSessionActive());
}

TEST_F(PortalTest, HostCommandsAreTakenAndIgnoredWithoutAMode) {
  Start(0);
  HostSends(1);
  HostSends(8);
  EXPECT_FALSE(state->QueryJumpToMenu());
  EXPECT_FALSE(state->QueryRestartMode());
  Set("gameover", "1");
  EXPECT_TRUE(host.posts.empty());
  // "windowmessage" stops at the handler; other states go on to later ones.
  struct Spy : TGameStateHandler {
    std::vector<std::string> seen;
    bool OnSetState(const char* name, const char*) override {
      seen.push_back(name);
      return false;
    }
  };
  auto* spy = new Spy;
  state->AddHandler(spy);
  HostSends(2);
  Set("score", "5");
  // The portal's handler keeps windowmessage for itself even in mode 0, so the spy added after it
  // sees only score.
  EXPECT_EQ(spy->seen, (Commands{"score"}));
}

TEST_F(PortalTest, SystemModeAndRestartButtonReads) {
  Set("systemmode", "pc");
  Start(0);
  // In mode 0 the system mode follows the command line once one is given.
  EXPECT_STREQ(state->GetState("systemmode").CStr(), "pc");
  Set("cmdline", "game -aol");
  EXPECT_STREQ(state->GetState("systemmode").CStr(), "aol");

  ResetPortalForTests();
  TGameState::Destroy();
  state = TGameState::Create();
  Set("systemmode", "pc");
  Start(2);
  EXPECT_STREQ(state->GetState("systemmode").CStr(), "zylom");
  // The second mode sets its own system mode and takes only the interval from the command line.
  Set("cmdline", "game -zylom -com_interval=30 -aol");  // the second mode reads only the interval
  EXPECT_STREQ(state->GetState("systemmode").CStr(), "zylom");
  EXPECT_STREQ(state->GetState("restartbutton").CStr(), "0");
  HostSends(7);
  Advance(30999);
  EXPECT_STREQ(state->GetState("restartbutton").CStr(), "0");
  Advance(1);
  // With an interval of 30 the button is still off at 30999 ticks into the session and turns on at
  // 31000.
  EXPECT_STREQ(state->GetState("restartbutton").CStr(), "1");
  Start(1);
  EXPECT_STREQ(state->GetState("systemmode").CStr(), "msn");
}

TEST_F(PortalTest, WithoutAnIntervalTheRestartButtonStaysOff) {
  Start(2);
  Set("cmdline", "game -zylom");
  HostSends(7);
  Advance(1000000);
  EXPECT_STREQ(state->GetState("restartbutton").CStr(), "0");
  Set("gameover", "1");
  TakeCommands();
  Set("restartbutton", "1");
  // With no interval the button never turns on, and pressing it after gameover sends nothing.
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(PortalTest, HostedContainerSendsNothingAndCountsAsInSession) {
  Start(1, true);
  EXPECT_TRUE(IsPortalFirstMode());
  Set("loadbroadcast", "0");
  Set("sessionready", "0");
  Set("breaknow", "1");
  Set("score", "10");
  EXPECT_TRUE(host.posts.empty());
  EXPECT_TRUE(IsPortalSessionActive());
  EXPECT_FALSE(state->QueryPause());
  HostSends(4);  // a hosted pause lets go of the mouse first
  // In a hosted container no command is posted, the session counts as running from the start, and
  // the pause code releases the mouse before showing the arrow.
  EXPECT_EQ(site.cursor, (Commands{"release", "arrow"}));
}

TEST_F(PortalTest, HandlersWaitForTheGameState) {
  TGameState::Destroy();
  Start(1);
  // With no game state, Start leaves the handlers waiting; AttachPortalHandlers adds two, and a
  // second call adds none.
  Start(0);
  state = TGameState::Create();
  EXPECT_EQ(state->HandlerCount(), 0u);
  AttachPortalHandlers(*state);
  EXPECT_EQ(state->HandlerCount(), 2u);
  AttachPortalHandlers(*state);
  EXPECT_EQ(state->HandlerCount(), 2u);
}

TEST_F(PortalTest, WithoutAHostChannelNoHandlerIsMade) {
  LogCapture log;
  StartPortal(1);
  EXPECT_EQ(state->HandlerCount(), 0u);
  EXPECT_FALSE(IsPortalFirstMode());
  // Without a host channel the portal logs one line, makes no handler, stays out of the first mode
  // and keeps its paused time at 0.
  EXPECT_EQ(log.Count("portal hosting is not available on this platform"), 1);
  EXPECT_EQ(GetPortalPausedTime(), 0u);
}

}  // namespace
