// The game's main loop over a scripted list of events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/platform.h"
#include "game/host/gameglobals.h"
#include "game/startup/mainloop.h"

namespace {

struct LoopRun {
  std::vector<std::string> calls;
  TMainLoopEnd end = TMainLoopEnd::kQuit;
};

TPlatformEvent Event(int32_t type, int32_t parameter = 0, int32_t x = 0, int32_t y = 0) {
  TPlatformEvent e;
  e.type = type;
  e.parameter = parameter;
  e.x = x;
  e.y = y;
  return e;
}

// The quit-verify answer: leave the game.
bool leave = true;

// LoopRun RunLoop(events, screenOk, asked): `asked` are the events that come
// while the quit question is open; the question serves them itself.
LoopRun RunLoop(std::vector<TPlatformEvent> events, bool screenOk = true, std::vector<TPlatformEvent> asked = {}) {
  LoopRun run;
  size_t next = 0;
  TMainLoopHooks hooks;
  hooks.nextEvent = [&](TPlatformEvent& e) {
    if (next == events.size()) return false;
    e = events[next++];
    return true;
  };
  hooks.dispatch = [&](TPlatformEvent& e) { run.calls.push_back("dispatch " + std::to_string(e.type)); };
  hooks.refreshSystemCursor = [&] { run.calls.push_back("refresh"); };
  hooks.updateCursor = [&] { run.calls.push_back("cursor"); };
  hooks.storeFullScreen = [&] { run.calls.push_back("fullscreen"); };
  hooks.saveMainGame = [&] { run.calls.push_back(IsGameQuitting() ? "save late" : "save"); };
  hooks.runQuitVerify = [&](const TEventServer& serve) {
    run.calls.push_back(IsGameQuitting() ? "quitverify" : "quitverify early");
    for (TPlatformEvent& e : asked) {
      if (!serve(e)) {
        run.calls.push_back("question ends");
        return true;
      }
    }
    return leave;
  };
  hooks.checkScreen = [&] {
    run.calls.push_back("check");
    return screenOk;
  };
  run.end = RunMainLoop(hooks);
  return run;
}

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameGlobals(); }
  void TearDown() override { ResetGameGlobals(); }
};

TEST_F(MainLoopTest, EventsTheLoopActsOn) {
  struct Case {
    const char* name;
    TPlatformEvent event;
    std::vector<std::string> calls;
  } cases[] = {
      {"idle", Event(kEventIdle), {"dispatch 1", "cursor"}},
      {"left down", Event(kEventLeftDown, 0, 10, 20), {"refresh", "dispatch 5", "cursor"}},
      {"move", Event(kEventMouseMove, 0, 3, 4), {"refresh", "dispatch 8", "cursor"}},
      {"alt+enter", Event(kEventFullScreenSwitched, 1), {"fullscreen", "dispatch 19", "cursor"}},
      {"deactivated", Event(kEventActivation, 0), {"dispatch 18", "cursor"}},
      {"activated", Event(kEventActivation, 1), {"check", "dispatch 18", "cursor"}},
      {"key", Event(kEventKeyDown, 65), {"dispatch 11", "cursor"}},
  };
  for (Case& c : cases) {
    // The events run out, which ends the loop as a quit does: with a save.
    c.calls.push_back("save");
    const LoopRun run = RunLoop({c.event});
    EXPECT_EQ(run.calls, c.calls) << c.name;
    EXPECT_EQ(run.end, TMainLoopEnd::kQuit) << c.name;
  }
}

// A termination request, or the events running out, saves the location
// being played as the close path does, but asks nothing.
TEST_F(MainLoopTest, QuitSavesTheLocationAndEndsWithoutTheQuestion) {
  for (const std::vector<TPlatformEvent>& events :
       {std::vector<TPlatformEvent>{Event(kEventQuit), Event(kEventIdle)}, std::vector<TPlatformEvent>{}}) {
    const LoopRun run = RunLoop(events);
    EXPECT_EQ(run.end, TMainLoopEnd::kQuit);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"save"}));
    EXPECT_FALSE(IsGameQuitting());
  }
}

TEST_F(MainLoopTest, CloseRequestSavesMarksAndVerifiesButIsNotDispatched) {
  const LoopRun run = RunLoop({Event(kEventIdle), Event(kEventCloseRequest), Event(kEventIdle)});
  EXPECT_EQ(run.end, TMainLoopEnd::kClosed);
  EXPECT_EQ(run.calls, (std::vector<std::string>{"dispatch 1", "cursor", "save", "quitverify"}));
  EXPECT_TRUE(IsGameQuitting());
}

TEST_F(MainLoopTest, APlayerWhoStaysAfterTheCloseRequestPlaysOn) {
  leave = false;
  const LoopRun run = RunLoop({Event(kEventCloseRequest), Event(kEventIdle)});
  leave = true;
  EXPECT_EQ(run.end, TMainLoopEnd::kQuit);  // the events ran out
  EXPECT_EQ(run.calls, (std::vector<std::string>{"save", "quitverify", "dispatch 1", "cursor", "save"}));
  EXPECT_FALSE(IsGameQuitting());
}

// The question's own loop serves its events the same way as the main loop:
// Alt+Enter is stored, a press is kept, and a failed screen check on
// reactivation ends the game as it would anywhere else.
TEST_F(MainLoopTest, EventsWhileTheQuitQuestionIsOpenAreServedAsInTheLoop) {
  leave = false;
  const LoopRun asked = RunLoop({Event(kEventCloseRequest)}, true,
                                {Event(kEventFullScreenSwitched, 0), Event(kEventLeftDown, 0, 7, 8),
                                 Event(kEventActivation, 0)});
  leave = true;
  EXPECT_EQ(asked.calls, (std::vector<std::string>{"save", "quitverify", "fullscreen", "dispatch 19", "cursor",
                                                   "refresh", "dispatch 5", "cursor", "dispatch 18", "cursor",
                                                   "save"}));  // the player stayed; the loop's end saves
  EXPECT_EQ(GetLastClickPosition().x, 7);
  EXPECT_FALSE(IsAppActive());

  const LoopRun failed = RunLoop({Event(kEventCloseRequest), Event(kEventIdle)}, false,
                                 {Event(kEventActivation, 1), Event(kEventIdle)});
  EXPECT_EQ(failed.end, TMainLoopEnd::kScreenCheckFailed);
  EXPECT_EQ(failed.calls, (std::vector<std::string>{"save", "quitverify", "check", "question ends"}));
}

TEST_F(MainLoopTest, LastClickIsKeptAndActivationTracked) {
  RunLoop({Event(kEventLeftDown, 0, 10, 20), Event(kEventMouseMove, 0, 99, 99), Event(kEventActivation, 0)});
  EXPECT_EQ(GetLastClickPosition().x, 10);
  EXPECT_EQ(GetLastClickPosition().y, 20);
  EXPECT_FALSE(IsAppActive());
  RunLoop({Event(kEventActivation, 1)});
  EXPECT_TRUE(IsAppActive());
}

TEST_F(MainLoopTest, ReactivationOnAnUnusableScreenSavesAndEndsWithoutDispatch) {
  const LoopRun run = RunLoop({Event(kEventActivation, 1), Event(kEventIdle)}, false);
  EXPECT_EQ(run.end, TMainLoopEnd::kScreenCheckFailed);
  EXPECT_EQ(run.calls, (std::vector<std::string>{"check", "save"}));
}

}  // namespace
