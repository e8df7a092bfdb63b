#pragma once
// One sound of a game object (a picture, a tool, a portal...) and the copy
// of it started last, so the object can restart, loop and stop its sound.
// Main thread only.

#include <memory>

class TSound;
class TSoundInstance;

class GameSound_t {
 public:
  GameSound_t() = default;
  ~GameSound_t();
  GameSound_t(const GameSound_t&) = delete;
  GameSound_t& operator=(const GameSound_t&) = delete;

  // A one-shot play always starts the sound anew; a looping play starts
  // nothing while a copy is held (even one that has finished).
  void Play(bool loop);
  void Stop();

  void SetSound(std::shared_ptr<TSound> sound);
  const std::shared_ptr<TSound>& GetSound() const { return sound_; }
  const std::shared_ptr<TSoundInstance>& GetInstance() const { return instance_; }

 private:
  std::shared_ptr<TSound> sound_;
  std::shared_ptr<TSoundInstance> instance_;
};
