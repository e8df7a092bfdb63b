/*
 * Checks CommonSound_t, the music and ambient pair of one window. The tests cover loading into
 * groups 1001 and 1002 unless a "?group=" suffix names another, and the static current-music
 * handoff, whose hold count decides how many later windows adopt the playing instance instead of
 * starting their own. They also cover the fade that StartSoundFade begins and CSStep advances, and
 * the Lua globals bound to the latest registrant. The fixture opens a Lua state per test, and its
 * destructor clears the current music, the float reader and the script state before closing Lua,
 * so no static state reaches the next test.
 */
#include <gtest/gtest.h>

#include "game/sound/commonsound.h"
#include "game/data/commonvalues.h"
#include "game/util/scriptglobals.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "tests/game/sound/soundfixture.h"

namespace {

class CommonSoundTest : public GameSoundFixture {
 protected:
  CommonSoundTest() : L(qxlua::lua_open()) { SetGameScriptState(L); }
  ~CommonSoundTest() override {
    CommonSound_t::ClearCurrentMusic();
    SetCommonFloatReader(nullptr);
    SetGameScriptState(nullptr);
    qxlua::lua_close(L);
  }
  // True when the chunk ran without an error.
  bool Run(const char* text) { return qxlua::lua_dostring(L, text) == 0; }
  // Pushes the global and pops it again, leaving the Lua stack as it was.
  bool GlobalIsNil(const char* name) {
    qxlua::lua_getglobal(L, name);
    const bool nil = qxlua::lua_isnil(L, -1);
    qxlua::lua_pop(L, 1);
    return nil;
  }
  static int32_t Db(float volume) { return TSoundStream::VolumeToHundredthsDb(volume); }
  // Gives 1 when there is no instance or stream, so a missing sound never compares equal to a real
  // device volume.
  static int32_t DeviceVolume(const std::shared_ptr<TSoundInstance>& i) {
    return i && i->GetStream() ? i->GetStream()->GetDeviceVolume() : 1;
  }

  qxlua::lua_State* L;
};

TEST_F(CommonSoundTest, LoadsAndLoopsMusicAndAmbientInTheirGroups) {
  CommonSound_t window;
  // The last argument true starts both sounds. The music loops rather than playing once.
  window.PlayMusicAndAmbient(std::string("music/theme.tst"), std::string("amb/wind.tst"), true);
  ASSERT_TRUE(window.GetMusic() && window.GetAmbient());
  EXPECT_EQ(window.GetMusic()->GetGroup(), 1001);
  EXPECT_EQ(window.GetAmbient()->GetGroup(), 1002);
  ASSERT_TRUE(IsPlaying(window.GetMusicInstance()));
  EXPECT_FALSE(window.GetMusicInstance()->GetStream()->IsPlayOnce());
  EXPECT_TRUE(IsPlaying(window.GetAmbientInstance()));

  CommonSound_t grouped;  // a "?group=" suffix wins over the default group
  // With false, the music is loaded but no instance is played.
  grouped.PlayMusicAndAmbient(TSharedString("music/other.tst?group=7"), TSharedString(), false);
  ASSERT_TRUE(grouped.GetMusic());
  EXPECT_EQ(grouped.GetMusic()->GetGroup(), 7);
  EXPECT_FALSE(grouped.GetMusicInstance());  // loaded, not played

  CommonSound_t missing;
  // Files that fail to load leave no sounds, and pause, fade, step and stop must all still run on
  // the empty window.
  missing.PlayMusicAndAmbient(std::string("missing.tst"), std::string("missing2.tst"), true);
  EXPECT_FALSE(missing.GetMusic());
  EXPECT_FALSE(missing.GetAmbient());
  missing.PauseSounds(true);
  missing.StartSoundFade();
  missing.CSStep(1);
  missing.StopAll();
}

TEST_F(CommonSoundTest, TheNextWindowAdoptsTheCurrentMusicWhateverItAsksFor) {
  auto leaving = std::make_unique<CommonSound_t>();
  leaving->PlayMusicAndAmbient(std::string("music/a.tst"), std::string(), true);
  auto playing = leaving->GetMusicInstance();
  // A hold of 0 hands the playing instance over. The leaving window can be destroyed without
  // stopping it.
  leaving->SetCurrentMusic(0);
  leaving.reset();  // the instance lives on in the current music

  CommonSound_t next;
  // The next window reuses the handed-over instance instead of creating music/b.tst, which is why
  // the builder count for it stays 0.
  next.PlayMusicAndAmbient(std::string("music/b.tst"), std::string(), true);
  EXPECT_EQ(next.GetMusicInstance(), playing);
  EXPECT_EQ(builder.created["music/b.tst"], 0);
  EXPECT_TRUE(IsPlaying(playing));
  EXPECT_FALSE(CommonSound_t::HasCurrentMusic());  // hold 0: cleared at once
  next.StopMusic();
  EXPECT_FALSE(IsPlaying(playing));
}

TEST_F(CommonSoundTest, AHoldOfTwoIsAdoptedByTwoWindowsAndBlocksStopping) {
  CommonSound_t scene;
  scene.PlayMusicAndAmbient(std::string("music/a.tst"), std::string(), true);
  auto playing = scene.GetMusicInstance();
  // With a hold of 2, StopMusic on the handing window leaves the music playing.
  scene.SetCurrentMusic(2);
  scene.StopMusic();  // being handed over
  EXPECT_TRUE(IsPlaying(playing));

  CommonSound_t first;
  // Each adopter lowers the hold by one. At 1 the handoff stays open, so the first adopter's stop
  // also leaves the music playing.
  first.PlayMusicAndAmbient(std::string("music/x.tst"), std::string(), true);
  EXPECT_EQ(CommonSound_t::GetCurrentMusicHold(), 1);
  EXPECT_TRUE(CommonSound_t::HasCurrentMusic());
  first.StopMusic();
  EXPECT_TRUE(IsPlaying(playing));

  CommonSound_t second;
  // The second adopter takes the hold to 0, which clears the handoff. Its stop then really stops
  // the music and drops its instance.
  second.PlayMusicAndAmbient(std::string("music/y.tst"), std::string(), true);
  EXPECT_EQ(second.GetMusicInstance(), playing);
  EXPECT_EQ(CommonSound_t::GetCurrentMusicHold(), 0);
  EXPECT_FALSE(CommonSound_t::HasCurrentMusic());
  second.StopMusic();
  EXPECT_FALSE(IsPlaying(playing));
  EXPECT_FALSE(second.GetMusicInstance());
}

TEST_F(CommonSoundTest, ANegativeHoldIsNeverCleared) {
  CommonSound_t scene;
  scene.PlayMusicAndAmbient(std::string("music/a.tst"), std::string(), true);
  // A hold of -1 is never counted down, so every later window adopts the same instance.
  scene.SetCurrentMusic(-1);
  for (int i = 0; i < 3; ++i) {
    CommonSound_t next;
    next.PlayMusicAndAmbient(std::string("music/b.tst"), std::string(), true);
    EXPECT_EQ(next.GetMusicInstance(), scene.GetMusicInstance());
  }
  EXPECT_TRUE(CommonSound_t::HasCurrentMusic());
  EXPECT_EQ(CommonSound_t::GetCurrentMusicHold(), -1);
}

TEST_F(CommonSoundTest, MusicFadesToZeroAtTheFadeTimeAndStops) {
  // The music volume falls straight from the group volume to zero over the fade time. For example,
  // 0.8 × (1 − 0.1 / 0.4) = 0.6 after one 0.1-s step, then 0.4 and 0.2.
  sys.manager->SetGroupVolume(1001, 0.8f);
  CommonSound_t window;  // no data tables: the fade time is 0.4 s
  EXPECT_FLOAT_EQ(window.GetFadeTime(), 0.4f);
  window.PlayMusicAndAmbient(std::string("music/a.tst"), std::string(), true);
  auto music = window.GetMusicInstance();
  window.StartSoundFade();
  const struct {
    float volume;
    bool playing;
  } steps[] = {{0.6f, true}, {0.4f, true}, {0.2f, true}};
  for (const auto& s : steps) {
    window.CSStep(0.1f);
    EXPECT_NEAR(DeviceVolume(music), Db(s.volume), 1) << s.volume;
    EXPECT_TRUE(IsPlaying(music));
    EXPECT_TRUE(window.IsFading());
  }
  window.CSStep(0.1f);
  window.CSStep(0.1f);  // at or past 0.4 s on one of these
  EXPECT_FALSE(window.IsFading());
  EXPECT_FALSE(IsPlaying(music));
  EXPECT_FALSE(window.GetMusicInstance());
}

TEST_F(CommonSoundTest, AmbientFadeStopsAtZeroAndKeepsPlaying) {
  // The reader supplies 1 s for "shadowTime", which becomes the fade time.
  SetCommonFloatReader([](const char* key, float def) { return std::string(key) == "shadowTime" ? 1.0f : def; });
  sys.manager->SetGroupVolume(1002, 0.5f);
  CommonSound_t window;
  EXPECT_FLOAT_EQ(window.GetFadeTime(), 1.0f);
  window.PlayMusicAndAmbient(std::string(), std::string("amb/wind.tst"), true);
  auto ambient = window.GetAmbientInstance();
  window.StartSoundFade();
  // The fade runs from the group volume 0.5: 0.5 × (1 − 0.5 / 1) = 0.25 halfway.
  window.CSStep(0.5f);
  EXPECT_NEAR(DeviceVolume(ambient), Db(0.25f), 1);
  // The total time of 1.25 s is past the fade time. The ambient ends exactly at 0 and keeps
  // playing the same instance; only music stops.
  window.CSStep(0.75f);
  EXPECT_FALSE(window.IsFading());
  EXPECT_EQ(DeviceVolume(ambient), Db(0.0f));
  EXPECT_TRUE(IsPlaying(ambient));
  EXPECT_EQ(window.GetAmbientInstance(), ambient);
}

TEST_F(CommonSoundTest, StepsWithoutAFadeOrOnHandedOverMusicChangeNothing) {
  sys.manager->SetGroupVolume(1001, 0.8f);
  CommonSound_t window;
  window.PlayMusicAndAmbient(std::string("music/a.tst"), std::string(), true);
  auto music = window.GetMusicInstance();
  const int32_t before = DeviceVolume(music);
  // Without StartSoundFade, a step leaves the volume as it was.
  window.CSStep(0.3f);
  EXPECT_EQ(DeviceVolume(music), before);

  window.SetCurrentMusic(2);
  CommonSound_t next;
  next.PlayMusicAndAmbient(std::string("music/b.tst"), std::string(), true);
  next.StartSoundFade();
  // next adopted the music handed over with hold 2. Its fade ends without changing that music's
  // volume or stopping it.
  next.CSStep(1.0f);
  EXPECT_FALSE(next.IsFading());
  EXPECT_EQ(DeviceVolume(music), before);
  EXPECT_TRUE(IsPlaying(music));
}

TEST_F(CommonSoundTest, ASecondFadeOfTheSameWindowRunsItsFullTime) {
  sys.manager->SetGroupVolume(1002, 1.0f);
  CommonSound_t window;
  window.PlayMusicAndAmbient(std::string(), std::string("amb/wind.tst"), true);
  // A 0.4-s step ends the first fade at the default fade time.
  window.StartSoundFade();
  window.CSStep(0.4f);
  EXPECT_FALSE(window.IsFading());
  // Starting again resets the elapsed time. One 0.1-s step gives 1 × (1 − 0.1 / 0.4) = 0.75 rather
  // than an immediate end.
  window.StartSoundFade();
  window.CSStep(0.1f);
  EXPECT_TRUE(window.IsFading());
  EXPECT_NEAR(DeviceVolume(window.GetAmbientInstance()), Db(0.75f), 1);
}

TEST_F(CommonSoundTest, AFadeTimeOfZeroEndsAtTheFirstStep) {
  // Every key reads 0, so the fade time is 0.
  SetCommonFloatReader([](const char*, float) { return 0.0f; });
  sys.manager->SetGroupVolume(1001, 1.0f);
  CommonSound_t window;
  window.PlayMusicAndAmbient(std::string("music/a.tst"), std::string(), true);
  auto music = window.GetMusicInstance();
  window.StartSoundFade();
  // A step of 0 s already reaches a fade time of 0, so the fade ends and the music stops.
  window.CSStep(0.0f);
  EXPECT_FALSE(window.IsFading());
  EXPECT_FALSE(IsPlaying(music));
}

TEST_F(CommonSoundTest, ScriptGlobalsCallTheLastBinderAndDieWithIt) {
  sys.manager->SetGroupVolume(1002, 1.0f);
  // b is constructed after a, so the globals are bound to b. The script fade and step reach only
  // b: 1 × (1 − 0.2 / 0.4) = 0.5.
  auto a = std::make_unique<CommonSound_t>();
  auto b = std::make_unique<CommonSound_t>();
  b->PlayMusicAndAmbient(std::string(), std::string("amb/wind.tst"), true);
  ASSERT_TRUE(Run("StartSoundFade(); CSStep(0.2)"));
  EXPECT_TRUE(b->IsFading());
  EXPECT_FALSE(a->IsFading());
  EXPECT_NEAR(DeviceVolume(b->GetAmbientInstance()), Db(0.5f), 1);

  ASSERT_TRUE(Run("keptStep = CSStep"));
  // Registering again moves the globals to a. Destroying b then leaves them in place, and a
  // function value taken from b can still be called.
  a->RegisterScriptFunctions();  // a binds again: the globals follow it
  EXPECT_TRUE(IsScriptGlobalBoundTo("CSStep", a.get()));
  b.reset();  // no longer the binder: the globals stay a's
  EXPECT_FALSE(GlobalIsNil("CSStep"));
  ASSERT_TRUE(Run("keptStep(0.1)"));  // b's closure is inert now

  // Destroying the current binder sets both globals to nil, and scripts that check for nil first
  // still run.
  a.reset();
  EXPECT_TRUE(GlobalIsNil("CSStep"));
  EXPECT_TRUE(GlobalIsNil("StartSoundFade"));
  EXPECT_TRUE(Run("if(not(StartSoundFade == nil)) then StartSoundFade(); end"));
}

TEST_F(CommonSoundTest, RegisteringAgainRestartsStoppedSounds) {
  CommonSound_t window;
  // With false, the sounds are only loaded. RegisterScriptFunctions starts any that are not
  // playing.
  window.PlayMusicAndAmbient(std::string("music/a.tst"), std::string("amb/wind.tst"), false);
  EXPECT_FALSE(window.GetMusicInstance());
  window.RegisterScriptFunctions();
  EXPECT_TRUE(IsPlaying(window.GetMusicInstance()));
  EXPECT_TRUE(IsPlaying(window.GetAmbientInstance()));
  auto music = window.GetMusicInstance();
  // Sounds that are already playing are kept, and the manager still holds just the two streams.
  window.RegisterScriptFunctions();  // already playing: nothing new starts
  EXPECT_EQ(window.GetMusicInstance(), music);
  EXPECT_EQ(sys.manager->GetStreamCount(), 2u);
}

TEST_F(CommonSoundTest, PauseReachesBothCopies) {
  CommonSound_t window;
  window.PlayMusicAndAmbient(std::string("music/a.tst"), std::string("amb/wind.tst"), true);
  // Pausing reaches the streams of both the music and the ambient.
  window.PauseSounds(true);
  EXPECT_TRUE(window.GetMusicInstance()->GetStream()->IsPaused());
  EXPECT_TRUE(window.GetAmbientInstance()->GetStream()->IsPaused());
  window.PauseSounds(false);
  EXPECT_FALSE(window.GetMusicInstance()->GetStream()->IsPaused());
  // StopAll releases every stream the window started.
  window.StopAll();
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
}

}  // namespace
