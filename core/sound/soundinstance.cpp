/*
 * Forwards pause and volume to the stream under the sound lock, and stops by asking its sound,
 * while it still exists, to remove it.
 */
#include "core/sound/soundinstance.h"

#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundstream.h"

TSoundInstance::TSoundInstance(TSoundStream* stream, std::weak_ptr<TSound> sound)
    : stream_(stream), sound_(std::move(sound)) {}

void TSoundInstance::Pause(bool pause) {
  TSoundLock lock;
  if (stream_) stream_->Pause(pause);
}

void TSoundInstance::SetVolume(float volume) {
  TSoundLock lock;
  if (stream_) stream_->SetVolume(volume);
}

void TSoundInstance::Stop() {
  if (auto sound = sound_.lock()) sound->RemoveInstance(shared_from_this());
}
