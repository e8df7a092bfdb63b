// The second ambient sound of a location, started at a fixed period.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "game/play/timedambient.h"
#include "tests/game/sound/soundfixture.h"

namespace {

using TimedAmbientTest = GameSoundFixture;

// The times (in 0.5-s steps) at which a new copy started, over `seconds`.
std::vector<float> Starts(TimedAmbient_t& ambient, float seconds) {
  std::vector<float> starts;
  std::shared_ptr<TSoundInstance> last;
  for (float t = 0.5f; t <= seconds + 1e-3f; t += 0.5f) {
    ambient.Update(0.5f);
    if (ambient.GetSound().GetInstance() != last) {
      last = ambient.GetSound().GetInstance();
      starts.push_back(t);
    }
  }
  return starts;
}

TEST_F(TimedAmbientTest, FirstStartAfterTheStartTimeThenEveryPeriod) {
  struct Case {
    const char* what;
    const char* start;  // null: not given
    std::vector<float> starts;
  } cases[] = {
      {"half the period by default", nullptr, {15, 45, 75}},
      {"a start time of 0 waits a whole period", "0", {30, 60, 90}},
      {"a negative start time too", "-5", {30, 60, 90}},
      {"a given start time", "5", {5, 35, 65}},
  };
  for (const Case& c : cases) {
    TiXmlElement common("Common");
    common.SetAttribute("ambientDelay2", "30");
    if (c.start) common.SetAttribute("ambientStartTime2", c.start);
    TimedAmbient_t ambient;
    ambient.Load("birds_long.tst", 2, &common);
    EXPECT_EQ(Starts(ambient, 90), c.starts) << c.what;
  }
}

TEST_F(TimedAmbientTest, WithoutADelayOrASoundNothingPlays) {
  TiXmlElement common("Common");
  TimedAmbient_t ambient;
  ambient.Load("birds.tst", 2, &common);
  EXPECT_TRUE(Starts(ambient, 60).empty());
  common.SetAttribute("ambientDelay2", "10");
  TimedAmbient_t silent;
  silent.Load("", 2, &common);
  EXPECT_TRUE(Starts(silent, 60).empty());
}

TEST_F(TimedAmbientTest, FadesInFromSilenceAndNeverBelowZero) {
  TiXmlElement common("Common");
  common.SetAttribute("ambientDelay2", "4");
  common.SetAttribute("ambientStartTime2", "1");
  common.SetAttribute("ambientFadeTime2", "2");
  TimedAmbient_t ambient;  // group volume 1 without a platform
  ambient.Load("birds_long.tst", 2, &common);
  ambient.Update(1.0f);  // started, silent
  EXPECT_TRUE(ambient.GetSound().GetInstance());
  EXPECT_NEAR(ambient.GetVolume(), 0.5f, 1e-5);  // 0 + one 1-s step of 0.5 per second
  ambient.Update(1.0f);
  // The last step of the fade counts twice, up to the group volume.
  EXPECT_NEAR(ambient.GetVolume(), 1.0f, 1e-5);
  // A 1-s sound fades out over its whole length and stops at 0.
  TimedAmbient_t shortOne;
  shortOne.Load("birds.tst", 2, &common);
  for (int i = 0; i < 40; ++i) {
    shortOne.Update(0.1f);
    EXPECT_GE(shortOne.GetVolume(), 0.0f);
  }
}

}  // namespace
