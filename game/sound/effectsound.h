#pragma once
// A sound effect by name, in the effects group: an empty name is no sound,
// and playing no sound does nothing.

#include <memory>

#include "core/base/sharedstring.h"
#include "core/sound/sound.h"

inline std::shared_ptr<TSound> LoadEffectSound(const TSharedString& name) {
  return name.IsEmpty() ? nullptr : TSound::Get(name, true, 1000);
}

inline void PlayEffectSound(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}
