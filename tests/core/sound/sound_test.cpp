/*
 * Tests TSound, a sound cached in the asset manager and built by registered data source builders,
 * together with its playing copies on the fake sound system. TestBuilder stands in for a real
 * format. Registered for "tst", it counts creations per name, records whether streaming was asked
 * for, fails names containing "missing" and otherwise returns a 1 s or 3 s ramp. The tests cover
 * how a name's suffix becomes a group and an asset key, caching and reloading, logging of missing
 * data, play-once versus ring streaming, instance lifetime, stopping and pausing, and group
 * volume.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/graphics/assetmanager.h"
#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundstream.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

// Builds ramp sources for names ending in ".tst"; the length comes from the
// name: "long.tst" 3 s, anything else 1 s.
struct TestBuilder : TSoundDataSourceBuilder {
  std::shared_ptr<TSoundDataSource> Create(const std::string& name, bool streamed) override {
    // Counted before the failure check, so failed creations are counted too.
    ++created[name];
    lastStreamed = streamed;
    if (name.find("missing") != std::string::npos) return nullptr;
    // A name containing "long" gives 3 × 22050 = 66150 frames; any other name gives 22050.
    const uint32_t seconds = name.find("long") != std::string::npos ? 3 : 1;
    return std::make_shared<RampSource>(22050, 1, 22050 * seconds);
  }
  std::map<std::string, int> created;
  bool lastStreamed = false;
};

struct SoundFixture : ::testing::Test {
  SoundFixture() {
    SetAssetManager(&assets);
    RegisterSoundDataSourceBuilder("tst", &builder);
  }
  ~SoundFixture() override {
    ClearSoundDataSourceBuilders();
    SetAssetManager(nullptr);
  }
  TAssetManager assets;
  TestBuilder builder;
  FakeSoundSystem sys;
};

TEST_F(SoundFixture, NameSuffixGivesTheGroupAndTheKey) {
  const struct {
    const char* name;
    bool preload;
    int32_t defaultGroup;
    const char* file;
    int32_t group;
    const char* key;
  } cases[] = {
      {"sfx/door.tst?group=1001", false, 1000, "sfx/door.tst", 1001, "sfx/door.tst;0;1001"},
      {"music.tst?loop", false, 1000, "music.tst", 1000, "music.tst;0;1000"},
      {"a.tst?group=", true, 7, "a.tst", 0, "a.tst;1;0"},
      {"b.tst?x=1&group=-1", true, 0, "b.tst", -1, "b.tst;1;-1"},
      {"c.tst", true, -1, "c.tst", -1, "c.tst;1;-1"},
  };
  // The part after "?" is a query. "group=N" sets the group; an empty "group=" gives 0 rather than
  // the default, and other entries are ignored. The asset key is file;preload as 0 or 1;group.
  for (const auto& c : cases) {
    auto sound = TSound::Get(c.name, c.preload, c.defaultGroup);
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->GetName(), c.file);
    EXPECT_EQ(sound->GetGroup(), c.group) << c.name;
    EXPECT_EQ(builder.lastStreamed, !c.preload);
    // The sound must be registered in the asset manager under exactly that key.
    EXPECT_EQ(TSound::CastFromAsset(assets.FindAsset(c.key)), sound) << c.key;
  }
  // MakeAssetKey alone always writes 0 for preload, and a missing group becomes 0.
  EXPECT_STREQ(TSound::MakeAssetKey("x.ogg", "group=1002").CStr(), "x.ogg;0;1002");
  EXPECT_STREQ(TSound::MakeAssetKey("x.ogg", "").CStr(), "x.ogg;0;0");
  EXPECT_FALSE(TSound::Get("", true, 0));
}

TEST_F(SoundFixture, SameKeyGivesTheLivingSoundAndReloadsAfterRelease) {
  auto a = TSound::Get("click.tst", true, 0);
  auto b = TSound::Get("click.tst", true, 0);
  EXPECT_EQ(a, b);
  // A different preload flag makes a different key and so a separate sound, which is why creations
  // reach 2.
  EXPECT_NE(TSound::Get("click.tst", false, 0), a);  // other flags, other sound
  EXPECT_EQ(builder.created["click.tst"], 2);
  // Once every reference is gone, the cache no longer hands the sound back, and the next Get
  // builds a third one.
  a.reset();
  b.reset();
  EXPECT_TRUE(TSound::Get("click.tst", true, 0));
  EXPECT_EQ(builder.created["click.tst"], 3);
  EXPECT_TRUE(TSound::Get("click.tst", true, 0)->IsKindOf(TAsset::ClassId()));
}

TEST_F(SoundFixture, MissingDataIsLogged) {
  LogCapture log;
  // A builder returning null and a name with no extension for any builder both give the same log
  // line.
  EXPECT_FALSE(TSound::Get("missing.tst", true, 0));
  EXPECT_TRUE(log.Contains("TSound::Get: No valid sound file found: missing.tst"));
  EXPECT_FALSE(TSound::Get("nothing-here", true, 0));
  EXPECT_TRUE(log.Contains("TSound::Get: No valid sound file found: nothing-here"));
  // A default-constructed sound has no data: its duration is 0 and Play fails with a log.
  TSound empty;
  EXPECT_FLOAT_EQ(empty.GetDuration(), 0.0f);
  EXPECT_FALSE(empty.Play(false));
  EXPECT_TRUE(log.Contains("Play of uninitialized sound"));
}

TEST_F(SoundFixture, ShortSoundsPlayOnceAndLongOnesStreamThroughTheRing) {
  auto shortSound = TSound::Get("short.tst", true, 0);
  auto longSound = TSound::Get("long.tst", false, 0);
  // Only a preloaded sound played without looping is play-once; a streamed sound, or a looping
  // copy, goes through the ring.
  auto a = shortSound->Play(false);
  auto b = longSound->Play(false);
  auto c = shortSound->Play(true);
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a->GetStream()->IsPlayOnce());
  EXPECT_FALSE(b->GetStream()->IsPlayOnce());
  EXPECT_FALSE(c->GetStream()->IsPlayOnce());
  // Both copies of the short sound, a and c, are counted, while the long sound's copy is not.
  EXPECT_EQ(shortSound->GetInstanceCount(), 2u);
  EXPECT_FLOAT_EQ(longSound->GetDuration(), 3.0f);
}

TEST_F(SoundFixture, AFinishedCopyLeavesItsSoundOnTheNextDispatch) {
  auto sound = TSound::Get("short.tst", true, 0);
  auto held = sound->Play(false);
  sound->Play(false);  // released by the caller: the sound keeps it while it plays
  EXPECT_EQ(sound->GetInstanceCount(), 2u);
  // Four seconds is far past the 1 s sound. The copies stay counted until the dispatch hands their
  // finish back to the sound.
  sys.Run(4000);
  EXPECT_EQ(sound->GetInstanceCount(), 2u);  // ended, but not yet handed back
  sys.manager->DispatchStreamNotifications();
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
  EXPECT_EQ(held->GetStream(), nullptr);
  // After removal the instance has no stream, so these calls must not fail.
  held->Pause(true);  // nothing left to pause or to set
  held->SetVolume(0.5f);
  held->Stop();
}

TEST_F(SoundFixture, StopAllPauseAllAndStoppingTwice) {
  auto sound = TSound::Get("long.tst", false, 0);
  // With no copies playing, StopAll and PauseAll report false.
  EXPECT_FALSE(sound->StopAll());
  EXPECT_FALSE(sound->PauseAll(true));
  auto a = sound->Play(true);
  auto b = sound->Play(true);
  EXPECT_TRUE(sound->PauseAll(true));
  EXPECT_TRUE(a->GetStream()->IsPaused());
  EXPECT_TRUE(b->GetStream()->IsPaused());
  // Removing a copy stops its stream, leaving one in the manager; removing it again still reports
  // true, and null reports false.
  EXPECT_TRUE(sound->RemoveInstance(a));
  EXPECT_EQ(a->GetStream(), nullptr);
  EXPECT_TRUE(sound->RemoveInstance(a));  // again: gone already, no effect
  EXPECT_FALSE(sound->RemoveInstance(nullptr));
  EXPECT_EQ(sys.manager->GetStreamCount(), 1u);
  b->Stop();
  b->Stop();
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
}

TEST_F(SoundFixture, ReleasingTheLastReferenceStopsALoopingCopy) {
  auto sound = TSound::Get("short.tst", true, 0);
  auto copy = sound->Play(true);
  sys.Run(3000);
  EXPECT_EQ(sys.manager->GetStreamCount(), 1u);
  // Releasing the last reference to the sound stops even a looping copy and detaches it.
  sound.reset();
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
  EXPECT_EQ(copy->GetStream(), nullptr);
  copy->Stop();  // its sound is gone: nothing happens
}

TEST_F(SoundFixture, GroupVolumeReachesTheDevice) {
  sys.manager->SetGroupVolume(1001, 0.5f);
  auto sound = TSound::Get("long.tst?group=1001", false, 0);
  auto copy = sound->Play(true);
  // Group 1001 at 0.5 gives 0.5 × master 1.0, which is -2500.
  EXPECT_EQ(copy->GetStream()->GetDeviceVolume(), -2500);
  // The value is applied as given, without the group factor, so 1.0 gives 0.
  copy->SetVolume(1.0f);  // the device volume itself
  EXPECT_EQ(copy->GetStream()->GetDeviceVolume(), 0);
}

// No FakeSoundSystem here, so no manager exists and Play must log and return null.
TEST(SoundWithoutManager, PlayLogsAndGivesNothing) {
  TestBuilder builder;
  RegisterSoundDataSourceBuilder("tst", &builder);
  LogCapture log;
  auto sound = TSound::Get("short.tst", true, 0);
  ASSERT_TRUE(sound);
  EXPECT_FALSE(sound->Play(false));
  EXPECT_TRUE(log.Contains("No Sound Manager"));
  ClearSoundDataSourceBuilders();
}

}  // namespace
