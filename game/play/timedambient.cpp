/*
 * Plays a location's periodic ambient sound with optional fades. The constructor takes the ambient
 * group's volume as both the ceiling and the starting volume. Load reads the period, the first
 * start and the fade time for one index from the Common element, then loads the sound. Update,
 * called every frame, counts the timer up to the period and restarts the sound. It ramps the
 * instance volume up during the first fadeTime seconds and down during the last fadeTime seconds
 * of the sound's duration.
 */
#include "game/play/timedambient.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/runtime/platform.h"
#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundmanager.h"
#include "game/data/xmldocs.h"
#include "game/sound/commonsound.h"

namespace {

bool ReadIndexed(const TiXmlElement* e, const char* base, int32_t index, int32_t& value) {
  char key[64];
  // Index 2 with base ambientDelay gives the key ambientDelay2.
  std::snprintf(key, sizeof key, "%s%d", base, index);
  return ReadIntAttr(e, key, value);
}

}  // namespace

TimedAmbient_t::TimedAmbient_t() {
  TPlatform* platform = TPlatform::Get();
  TSoundManager* sounds = platform ? platform->GetSoundManager() : nullptr;
  // Without a platform or a sound manager the full volume 1 is used.
  volume_ = groupVolume_ = sounds ? sounds->GetGroupVolume(CommonSound_t::kAmbientGroup) : 1.0f;
}

void TimedAmbient_t::Load(const TSharedString& soundName, int32_t index, const TiXmlElement* common) {
  int32_t delay = 0;
  if (ReadIndexed(common, "ambientDelay", index, delay)) {
    int32_t start = delay / 2;
    ReadIndexed(common, "ambientStartTime", index, start);
    // timer_ counts up to the period, so the first play comes start seconds in: delay 30 and start
    // 10 set timer_ to 20. A start of 0 or less waits a whole period.
    timer_ = start > 0 ? static_cast<float>(delay - start) : 0.0f;
    period_ = static_cast<float>(delay);
  } else {
    // With period 0, Update never plays.
    period_ = 0;
  }
  int32_t fade = 0;
  if (ReadIndexed(common, "ambientFadeTime", index, fade) && fade > 0) {
    fadeTime_ = static_cast<float>(fade);
    // speed_ is volume per second: volume 1 and fade 4 give 0.25.
    speed_ = volume_ / fadeTime_;
  }
  if (!soundName.IsEmpty()) sound_.SetSound(TSound::Get(soundName, true, CommonSound_t::kAmbientGroup));
}

void TimedAmbient_t::Update(float dt) {
  if (period_ <= 0 || !sound_.GetSound()) return;
  timer_ += dt;
  if (timer_ >= period_) {
    sound_.Play(false);
    timer_ = 0;
    // Fading starts from silence only when an instance exists to carry the volume.
    if (fadeTime_ > 0 && sound_.GetInstance()) volume_ = 0;
  }
  const auto& instance = sound_.GetInstance();
  if (fadeTime_ <= 0 || !instance) return;
  if (timer_ < fadeTime_) {
    volume_ += dt * speed_;
    // With fade 4, speed 0.25 and dt 1: 0.25, 0.5, 0.75, then 1.25 on the fourth frame, clamped to
    // the group volume below.
    if (timer_ + dt >= fadeTime_) volume_ += dt * speed_;
    // The doubled last step must not carry the sound past its group's volume.
    if (volume_ > groupVolume_) volume_ = groupVolume_;
    instance->SetVolume(volume_);
    return;
  }
  const float length = sound_.GetSound()->GetDuration();
  // The fade-out window: with duration 20 and fade 4, timer_ between 16 and 20.
  if (length - fadeTime_ < timer_ && timer_ < length) {
    volume_ -= dt * speed_;
    if (timer_ + dt >= length) volume_ -= dt * speed_;
    // The volume stops at 0 even after the doubled last step.
    if (volume_ < 0) volume_ = 0;
    instance->SetVolume(volume_);
  }
}
