/*
 * Holds an object's sound and the copy it last started: a one-shot play stops that copy and starts
 * anew, while a looping play starts only when no copy is held.
 */
#include "game/sound/gamesound.h"

#include <utility>

#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"

GameSound_t::~GameSound_t() {
  Stop();
  instance_.reset();
  sound_.reset();
}

void GameSound_t::SetSound(std::shared_ptr<TSound> sound) { sound_ = std::move(sound); }

void GameSound_t::Play(bool loop) {
  if (!loop) Stop();
  if (!instance_ && sound_) instance_ = sound_->Play(loop);
}

void GameSound_t::Stop() {
  if (!instance_ || !sound_) return;
  instance_->Stop();
  instance_.reset();
}
