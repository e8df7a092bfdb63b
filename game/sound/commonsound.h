#pragma once
// The background music and ambient sound of a game window: loaded by name,
// looped, paused, stopped, faded out by the screen transition, and handed
// over to the next window so a piece of music carries on across screens.
// Music plays in group 1001, ambient sound in 1002. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/sharedstring.h"

class TSound;
class TSoundInstance;

class CommonSound_t {
 public:
  enum : int32_t { kMusicGroup = 1001, kAmbientGroup = 1002 };

  CommonSound_t();
  virtual ~CommonSound_t();
  CommonSound_t(const CommonSound_t&) = delete;
  CommonSound_t& operator=(const CommonSound_t&) = delete;

  // Binds "StartSoundFade" and "CSStep" to this object again and restarts
  // the loaded music and ambient sound that have no playing copy.
  void RegisterScriptFunctions();

  // Adopts the current music when there is one, whatever music is asked for.
  void PlayMusicAndAmbient(const TSharedString& music, const TSharedString& ambient, bool play);
  void PlayMusicAndAmbient(const std::string& music, const std::string& ambient, bool play);
  // Publishes this window's music for the next windows to adopt: holdCount
  // windows in a row adopt it (0: the next one only).
  void SetCurrentMusic(int32_t holdCount);
  void PauseSounds(bool pause);
  // Does nothing while music is being handed over (a hold is counting down).
  void StopMusic();
  void StopAmbient();
  void StopAll();
  void StopMusicAndAmbient() { StopAll(); }

  void StartSoundFade();
  void CSStep(float seconds);

  const std::shared_ptr<TSound>& GetMusic() const { return music_; }
  const std::shared_ptr<TSound>& GetAmbient() const { return ambient_; }
  const std::shared_ptr<TSoundInstance>& GetMusicInstance() const { return musicInstance_; }
  const std::shared_ptr<TSoundInstance>& GetAmbientInstance() const { return ambientInstance_; }
  float GetFadeTime() const { return fadeTime_; }
  bool IsFading() const { return fading_; }

  // The process-wide current music.
  static bool HasCurrentMusic();
  static int32_t GetCurrentMusicHold();
  static std::shared_ptr<TSoundInstance> GetCurrentMusicInstance();
  // Forgets it (shut-down and tests).
  static void ClearCurrentMusic();

 private:
  void BindScriptFunctions();
  void ReleaseMusicHold();
  void ApplyMusicFade();
  void ApplyAmbientFade();

  std::shared_ptr<TSound> music_;
  std::shared_ptr<TSound> ambient_;
  std::shared_ptr<TSoundInstance> musicInstance_;
  std::shared_ptr<TSoundInstance> ambientInstance_;
  float fadeTime_ = 0.4f;
  float fadeElapsed_ = 0;
  bool fading_ = false;
  float musicFadeVolume_ = 0;
  float ambientFadeVolume_ = 0;
  float musicFadeStep_ = 0;
  float ambientFadeStep_ = 0;
};
