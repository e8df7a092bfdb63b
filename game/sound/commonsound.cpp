/*
 * Keeps one window's looping music and ambient sound, fades both out when a script calls
 * StartSoundFade and then CSStep each frame, and passes music on to later windows through one
 * process-wide record. SetCurrentMusic stores this window's sound, instance and a hold count in
 * that record. A later PlayMusicAndAmbient adopts the stored instance instead of loading its own
 * music, and counts the hold down. While the record holds an instance, the fade leaves music
 * alone. The two script globals are bound to this object at construction and unbound in the
 * destructor.
 */
#include "game/sound/commonsound.h"

#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundservices.h"
#include "game/data/commonvalues.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"

namespace {

// Each adopting window counts hold down by one, and the record is emptied once it reaches zero:
// holds 0 and 1 both reach only the next window, and 2 reaches two.
struct TCurrentMusic {
  std::shared_ptr<TSound> sound;
  std::shared_ptr<TSoundInstance> instance;
  int32_t hold = 0;
};

// A function-local static, so the record is made on first use and shared by every CommonSound_t.
TCurrentMusic& CurrentMusic() {
  static TCurrentMusic current;
  return current;
}

// With no sound manager this gives 0, so a fade starts silent from its first step.
float GroupVolume(int32_t group) {
  TSoundManager* manager = GetCurrentSoundManager();
  return manager ? manager->GetGroupVolume(group) : 0.0f;
}

int ScriptStartSoundFade(qxlua::lua_State*, void* object) {
  static_cast<CommonSound_t*>(object)->StartSoundFade();
  return 0;
}

// Reads the step length in seconds from the first script argument; returning 0 gives the script no
// results.
int ScriptCSStep(qxlua::lua_State* L, void* object) {
  static_cast<CommonSound_t*>(object)->CSStep(static_cast<float>(qxlua::lua_tonumber(L, 1)));
  return 0;
}

}  // namespace

CommonSound_t::CommonSound_t() {
  BindScriptFunctions();
  fadeTime_ = GetCommonFloat("shadowTime", 0.4f);
}

CommonSound_t::~CommonSound_t() {
  // A transition script must not reach a window that is gone.
  UnbindScriptGlobal("StartSoundFade", this);
  UnbindScriptGlobal("CSStep", this);
  musicInstance_.reset();
  ambientInstance_.reset();
  music_.reset();
  ambient_.reset();
}

void CommonSound_t::BindScriptFunctions() {
  BindScriptGlobal("StartSoundFade", this, &ScriptStartSoundFade);
  BindScriptGlobal("CSStep", this, &ScriptCSStep);
}

void CommonSound_t::RegisterScriptFunctions() {
  BindScriptFunctions();
  if (music_ && !musicInstance_) musicInstance_ = music_->Play(true);
  if (ambient_ && !ambientInstance_) ambientInstance_ = ambient_->Play(true);
}

void CommonSound_t::PlayMusicAndAmbient(const TSharedString& music, const TSharedString& ambient, bool play) {
  TCurrentMusic& current = CurrentMusic();
  // A published instance wins over the name asked for: this window keeps it playing unchanged and
  // counts one hold down (see TCurrentMusic).
  if (current.instance) {
    musicInstance_ = current.instance;
    music_ = current.sound;
    ReleaseMusicHold();
  } else if (!music.IsEmpty()) {
    music_ = TSound::Get(music, false, kMusicGroup);
    // With play false the sound is only loaded; RegisterScriptFunctions later starts any loaded
    // sound that has no instance.
    if (music_ && play) musicInstance_ = music_->Play(true);
  }
  if (!ambient.IsEmpty()) {
    ambient_ = TSound::Get(ambient, false, kAmbientGroup);
    if (ambient_ && play) ambientInstance_ = ambient_->Play(true);
  }
}

void CommonSound_t::PlayMusicAndAmbient(const std::string& music, const std::string& ambient, bool play) {
  PlayMusicAndAmbient(TSharedString(music.c_str()), TSharedString(ambient.c_str()), play);
}

void CommonSound_t::SetCurrentMusic(int32_t holdCount) {
  TCurrentMusic& current = CurrentMusic();
  current.sound = music_;
  current.instance = musicInstance_;
  current.hold = holdCount;
}

void CommonSound_t::ReleaseMusicHold() {
  TCurrentMusic& current = CurrentMusic();
  if (current.hold > 0) --current.hold;
  if (current.hold == 0) {
    current.sound.reset();
    current.instance.reset();
  }
}

void CommonSound_t::PauseSounds(bool pause) {
  if (musicInstance_) musicInstance_->Pause(pause);
  if (ambientInstance_) ambientInstance_->Pause(pause);
}

void CommonSound_t::StopMusic() {
  // While a hold is counting down, the music belongs to later windows too, so it is left playing.
  if (CurrentMusic().hold != 0) return;
  if (!musicInstance_) return;
  musicInstance_->Stop();
  musicInstance_.reset();
}

void CommonSound_t::StopAmbient() {
  if (!ambientInstance_) return;
  ambientInstance_->Stop();
  ambientInstance_.reset();
}

void CommonSound_t::StopAll() {
  StopMusic();
  StopAmbient();
}

void CommonSound_t::StartSoundFade() {
  // A time that is not positive fades out at the first step.
  const bool instant = !(fadeTime_ > 0);
  if (music_) {
    musicFadeVolume_ = instant ? 0.0f : GroupVolume(kMusicGroup);
    // The step is the volume lost per second, so the fade reaches zero after fadeTime_: volume 0.8
    // and 0.4 s give 2.0 per second, and a 0.1 s step leaves 0.6.
    musicFadeStep_ = instant ? 0.0f : musicFadeVolume_ / fadeTime_;
  }
  if (ambient_) {
    ambientFadeVolume_ = instant ? 0.0f : GroupVolume(kAmbientGroup);
    ambientFadeStep_ = instant ? 0.0f : ambientFadeVolume_ / fadeTime_;
  }
  // Every fade runs its full time, also a second one of the same window.
  fadeElapsed_ = 0;
  fading_ = true;
}

void CommonSound_t::ApplyMusicFade() {
  if (musicInstance_ && !CurrentMusic().instance) musicInstance_->SetVolume(musicFadeVolume_);
}

void CommonSound_t::ApplyAmbientFade() {
  if (ambientInstance_) ambientInstance_->SetVolume(ambientFadeVolume_);
}

void CommonSound_t::CSStep(float seconds) {
  if (!fading_) return;
  fadeElapsed_ += seconds;
  // Music that is being handed over keeps its volume.
  if (musicInstance_ && !CurrentMusic().instance) {
    musicFadeVolume_ -= seconds * musicFadeStep_;
    // Anything below 0.001 counts as silent, so float leftovers still let the end of the fade stop
    // the music.
    if (musicFadeVolume_ < 0.001f) musicFadeVolume_ = 0;
    ApplyMusicFade();
  }
  if (ambientInstance_) {
    ambientFadeVolume_ -= seconds * ambientFadeStep_;
    if (ambientFadeVolume_ < 0) ambientFadeVolume_ = 0;
    ApplyAmbientFade();
  }
  // At the end, ambient sound is only held at its last volume and never stopped; music is stopped
  // only when it has reached zero.
  if (fadeTime_ <= fadeElapsed_) {
    if (musicInstance_ && !CurrentMusic().instance) {
      ApplyMusicFade();
      if (musicFadeVolume_ == 0) StopMusic();
    }
    ApplyAmbientFade();
    fading_ = false;
  }
}

bool CommonSound_t::HasCurrentMusic() { return CurrentMusic().instance != nullptr; }
int32_t CommonSound_t::GetCurrentMusicHold() { return CurrentMusic().hold; }
std::shared_ptr<TSoundInstance> CommonSound_t::GetCurrentMusicInstance() { return CurrentMusic().instance; }

void CommonSound_t::ClearCurrentMusic() {
  TCurrentMusic& current = CurrentMusic();
  current.sound.reset();
  current.instance.reset();
  current.hold = 0;
}
