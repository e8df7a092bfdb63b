/*
 * Checks how a GameSound_t handle plays, replaces and stops copies of one shared sound from the
 * fixture's fake sound system. Each test sets a sound and calls Play with a looping flag. It then
 * reads the held copy, the sound's copy count and the manager's live stream count. A held copy
 * stays with the handle even after its stream finishes, until Stop or the handle's destruction.
 */
#include <gtest/gtest.h>

#include "game/sound/gamesound.h"
#include "tests/game/sound/soundfixture.h"

namespace {

using GameSoundTest = GameSoundFixture;

TEST_F(GameSoundTest, OneShotPlaysRestartAndLoopingPlaysKeepOneCopy) {
  // Each case plays twice, with the flags first and second; sameCopy says whether the second Play
  // kept the first copy, and copies is the count expected afterwards on both the sound and the
  // manager.
  struct Case {
    const char* what;
    bool first, second;
    bool sameCopy;
    size_t copies;
  } cases[] = {
      {"one-shot twice: the first copy is stopped, a second starts", false, false, false, 1},
      {"looping twice: one copy plays", true, true, true, 1},
      {"looping then one-shot: restarted once", true, false, false, 1},
  };
  for (const Case& c : cases) {
    GameSound_t handle;
    handle.SetSound(TSound::Get("door.tst", true, 1000));
    handle.Play(c.first);
    auto first = handle.GetInstance();
    ASSERT_TRUE(first) << c.what;
    handle.Play(c.second);
    EXPECT_EQ(handle.GetInstance() == first, c.sameCopy) << c.what;
    EXPECT_EQ(handle.GetSound()->GetInstanceCount(), c.copies) << c.what;
    EXPECT_EQ(sys.manager->GetStreamCount(), c.copies) << c.what;
    if (!c.sameCopy) {
      // A replaced copy has lost its stream, which is how the test sees that it was stopped rather
      // than left running.
      EXPECT_EQ(first->GetStream(), nullptr) << c.what;
    }
  }
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);  // the destructors stopped every copy
}

TEST_F(GameSoundTest, StopWithoutSoundOrCopyDoesNothing) {
  GameSound_t empty;
  empty.Stop();
  empty.Play(false);  // no sound: nothing to start
  EXPECT_FALSE(empty.GetInstance());

  GameSound_t idle;
  idle.SetSound(TSound::Get("door.tst", true, 1000));
  idle.Stop();
  EXPECT_FALSE(idle.GetInstance());
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
}

TEST_F(GameSoundTest, AFinishedOneShotBlocksALoopingPlayUntilStopped) {
  GameSound_t handle;
  handle.SetSound(TSound::Get("door.tst", true, 1000));
  handle.Play(false);
  auto finished = handle.GetInstance();
  // Three seconds of virtual time outlast the one-second ramp sound; the test then dispatches the
  // manager's stream notifications before checking that the finished copy has dropped its stream.
  sys.Run(3000);
  sys.manager->DispatchStreamNotifications();
  EXPECT_EQ(finished->GetStream(), nullptr);
  handle.Play(true);
  EXPECT_EQ(handle.GetInstance(), finished);  // the held copy blocks the loop
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
  // Stop releases the finished copy still held, so the next looping Play can start a new one.
  handle.Stop();
  handle.Play(true);
  ASSERT_TRUE(handle.GetInstance());
  EXPECT_NE(handle.GetInstance(), finished);
  EXPECT_TRUE(IsPlaying(handle.GetInstance()));
}

TEST_F(GameSoundTest, DestructionStopsTheCopyButNotTheSharedSound) {
  auto sound = TSound::Get("door.tst", true, 1000);
  {
    GameSound_t handle;
    handle.SetSound(sound);
    handle.Play(true);
    EXPECT_EQ(sound->GetInstanceCount(), 1u);
  }
  // Leaving the scope destroys the handle, which removes its copy, while the test's own pointer
  // keeps the sound alive for these checks.
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
}

}  // namespace
