#pragma once
// A location's second ambient sound: not looped but started again at a
// fixed period, with an optional fade at each start and before each end.

#include <cstdint>

#include "core/base/sharedstring.h"
#include "game/sound/gamesound.h"

class TiXmlElement;

class TimedAmbient_t {
 public:
  TimedAmbient_t();
  // The keys "ambientDelay<index>", "ambientStartTime<index>" and
  // "ambientFadeTime<index>" of the level's Common element.
  void Load(const TSharedString& soundName, int32_t index, const TiXmlElement* common);
  void Update(float dt);
  void Stop() { sound_.Stop(); }

  float GetTimer() const { return timer_; }
  float GetPeriod() const { return period_; }
  float GetVolume() const { return volume_; }
  const GameSound_t& GetSound() const { return sound_; }

 private:
  GameSound_t sound_;
  float timer_ = 0;
  float period_ = 0;
  float fadeTime_ = 0;
  float volume_ = 0;
  float groupVolume_ = 0;
  float speed_ = 0;
};
