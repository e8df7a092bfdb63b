// The wrapper's calls into the particle library, against a recording fake.
#include <gtest/gtest.h>

#include "game/particles/mpemitter.h"
#include "game/particles/mpmanager.h"
#include "tests/game/particles/fakemagic.h"

namespace {

// fake is declared before manager, so it is constructed first and installs the fake library before
// the manager exists, and it is destroyed after the manager.
class WrapperTest : public ::testing::Test {
 protected:
  // Loads one file whose emitters have the given names.
  void Load(std::vector<std::string> names) {
    fake.paths = std::move(names);
    ASSERT_EQ(manager.LoadFile("effects.xml"), MAGIC_SUCCESS);
    // Clearing the log leaves only the calls made by the test itself.
    fake.Clear();
  }
  FakeMagic fake;
  MP_Manager manager;
};

TEST_F(WrapperTest, EmittersAreFoundByNameAndIndex) {
  // Two emitters share a name: FindEmitter's second argument picks among them in load order, and
  // an index past the last match gives null.
  Load({"spark", "glow", "spark"});
  ASSERT_EQ(manager.GetEmitterCount(), 3);
  EXPECT_EQ(manager.FindEmitter("spark", 0), manager.GetEmitter(0));
  EXPECT_EQ(manager.FindEmitter("spark", 1), manager.GetEmitter(2));
  EXPECT_EQ(manager.FindEmitter("spark", 2), nullptr);
  EXPECT_TRUE(manager.HasSecondEmitter("spark"));
  EXPECT_FALSE(manager.HasSecondEmitter("glow"));
  EXPECT_EQ(manager.FindEmitter("none"), nullptr);
}

TEST_F(WrapperTest, LoadingSetsTheModesOfEachEmitter) {
  fake.paths = {"a"};
  // Initialization runs before the load, and the log then shows the per-emitter setup calls
  // between entering and leaving the file's folder.
  manager.Initialization(1, 0, 1, "scratch");
  ASSERT_EQ(manager.LoadFile("effects.xml"), MAGIC_SUCCESS);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"OpenFile", "SetCurrentFolder ", "LoadEmitter 100",
                                                  "SetInterpolationMode 100", "SetLoopMode 100",
                                                  "SetEmitterPositionMode 1", "SetEmitterDirectionMode 100",
                                                  "SetCurrentFolder .."}));
}

TEST_F(WrapperTest, StateChangesCallTheLibraryOnlyWhenTheyMust) {
  Load({"a"});
  MP_Emitter& e = *manager.GetEmitter(0);
  // Playing already: nothing.
  e.SetState(MP_Emitter::kPlaying);
  EXPECT_TRUE(fake.calls.empty());
  // Interrupting sets the flag; stopping an interrupted emitter leaves the
  // library to let its particles die.
  e.SetState(MP_Emitter::kInterrupted);
  EXPECT_EQ(fake.Count("SetInterrupt 1"), 1);
  e.SetState(MP_Emitter::kStopped);
  EXPECT_EQ(fake.Count("Stop"), 0);
  // An update while stopped does nothing at all.
  fake.Clear();
  e.Update(16);
  EXPECT_TRUE(fake.calls.empty());
  // Playing clears the interrupt.
  e.SetState(MP_Emitter::kPlaying);
  EXPECT_EQ(fake.Count("SetInterrupt 0"), 1);
}

TEST_F(WrapperTest, TheEndOfAnInterruptedEmitterDoesNotStopIt) {
  Load({"a", "b"});
  MP_Emitter& interrupted = *manager.GetEmitter(0);
  MP_Emitter& playing = *manager.GetEmitter(1);
  // Both emitters report their end on the next update.
  fake.emitters[interrupted.GetHandle()].updateResult = false;
  fake.emitters[playing.GetHandle()].updateResult = false;
  interrupted.SetState(MP_Emitter::kInterrupted);
  fake.Clear();
  interrupted.Update(16);
  playing.Update(16);
  EXPECT_EQ(interrupted.GetState(), MP_Emitter::kStopped);
  EXPECT_EQ(playing.GetState(), MP_Emitter::kStopped);
  EXPECT_EQ(fake.Count("Stop " + std::to_string(interrupted.GetHandle())), 0);
  // Both end in kStopped, but only the one that was playing gets an explicit Stop.
  EXPECT_EQ(fake.Count("Stop " + std::to_string(playing.GetHandle())), 1);
}

TEST_F(WrapperTest, FirstUpdateRestartsAndRestartsUseScratchNamesWithIntervalOne) {
  manager.Initialization(1, 1, 0, "tmp");
  Load({"a", "b"});
  MP_Emitter& plain = *manager.GetEmitter(0);
  MP_Emitter& interval = *manager.GetEmitter(1);
  // Only this emitter is scripted to use interval 1.
  fake.emitters[interval.GetHandle()].interval1 = true;
  plain.Update(16);
  EXPECT_EQ(fake.calls.front(), "Restart " + std::to_string(plain.GetHandle()));
  fake.Clear();
  interval.Update(16);
  interval.Restart();
  const std::string first = interval.GetScratchFile();
  interval.Restart();
  // The first update and the two explicit restarts each write a scratch file under "tmp/mp", so
  // three such calls, each with a new name.
  ASSERT_EQ(fake.Count("EmitterToInterval1 tmp/mp"), 3);
  EXPECT_NE(first, interval.GetScratchFile());
  EXPECT_EQ(first.rfind("tmp/mp", 0), 0u);
}

TEST_F(WrapperTest, MovingWithoutRestartCarriesTheLiveParticles) {
  Load({"a"});
  MP_Emitter& e = *manager.GetEmitter(0);
  e.Move(TVec3{10, 20, 5}, false);
  // Without restart, position mode is switched on only around the move and back off afterwards.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetEmitterPositionMode 1", "SetEmitterPosition 100",
                                                  "SetEmitterPositionMode 0"}));
  // z is kept by the wrapper itself, as the library call takes only x and y.
  EXPECT_FLOAT_EQ(e.GetPosition().z, 5);
  fake.Clear();
  e.Move(TVec3{1, 2, 0}, true);
  // With restart the emitter is restarted first and then placed, with no position mode change.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Restart 100", "SetEmitterPosition 100"}));
}

TEST_F(WrapperTest, CopiesKeepTheStateAndTheirOwnHandle) {
  Load({"a"});
  MP_Emitter& source = *manager.GetEmitter(0);
  source.SetState(MP_Emitter::kInterrupted);
  const int32_t index = manager.DuplicateEmitter(source);
  MP_Emitter& copy = *manager.GetEmitter(index);
  EXPECT_EQ(copy.GetState(), MP_Emitter::kInterrupted);
  EXPECT_NE(copy.GetHandle(), source.GetHandle());
  EXPECT_STREQ(copy.GetEmitterName(), "a");
  // The copy counts as a second emitter with the source's name.
  EXPECT_TRUE(manager.HasSecondEmitter("a"));
}

TEST_F(WrapperTest, DeletingEmittersUnloadsThem) {
  Load({"a", "b"});
  manager.DeleteAllEmitters();
  // Each of the two emitters is unloaded once.
  EXPECT_EQ(fake.Count("UnloadEmitter"), 2);
  EXPECT_EQ(manager.GetEmitterCount(), 0);
}

}  // namespace
