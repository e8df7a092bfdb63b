/*
 * Wraps a particle-library emitter handle with a play state that the game sets, and drives its
 * updates and drawing. The first Update of a playing emitter restarts it once; for emitters of the
 * first interval, each restart goes through a new numbered scratch file in the manager's scratch
 * folder, deleted on the next restart, on copy and on destruction. Render walks each sub-emitter's
 * particle types, finds the frame list for the locked type's texture and hands each particle to
 * its frame, bracketed by the first frame's BeginDraw and EndDraw.
 */
#include "game/particles/mpemitter.h"

#include "core/files/file.h"
#include "game/particles/mpframe.h"
#include "game/particles/mpmanager.h"

namespace {

// Scratch names are unique for the life of the process.
int gScratchCounter = 0;

}  // namespace

MP_Emitter::MP_Emitter(MP_Manager* manager, HMEMITTER handle) : manager_(manager), handle_(handle) {}

MP_Emitter::~MP_Emitter() {
  DeleteScratchFile();
  GetMagicApi().Magic_UnloadEmitter(handle_);
}

void MP_Emitter::DeleteScratchFile() {
  if (scratchFile_.empty()) return;
  FileDelete(scratchFile_);
  scratchFile_.clear();
}

void MP_Emitter::SetState(int32_t state) {
  if (state == state_) return;
  if (state == kStopped) {
    // An interrupted emitter is only marked stopped, with no stop call to the library.
    if (state_ != kInterrupted) GetMagicApi().Magic_Stop(handle_);
    state_ = kStopped;
    return;
  }
  if (state == kPlaying && GetMagicApi().Magic_IsInterrupt(handle_)) GetMagicApi().Magic_SetInterrupt(handle_, false);
  if (state == kPlaying || state == kInterrupted) {
    // Before the first restart nothing is moved into the interval; afterwards an emitter outside
    // its interval is put back, with the current scratch file if there is one.
    if (!firstRestart_ && !GetMagicApi().Magic_InInterval(handle_))
      GetMagicApi().Magic_EmitterToInterval1(handle_, scratchFile_.empty() ? nullptr : scratchFile_.c_str());
    if (state == kInterrupted) GetMagicApi().Magic_SetInterrupt(handle_, true);
  }
  state_ = state;
}

void MP_Emitter::Restart() {
  DeleteScratchFile();
  if (GetMagicApi().Magic_IsInterval1(handle_)) {
    scratchFile_ = (manager_ ? manager_->GetScratchFolder() : std::string()) + "mp" + std::to_string(gScratchCounter++);
    // On the first restart, any file already under the new name is removed first.
    if (firstRestart_) FileDelete(scratchFile_);
    GetMagicApi().Magic_EmitterToInterval1(handle_, scratchFile_.c_str());
  } else {
    GetMagicApi().Magic_Restart(handle_);
  }
  firstRestart_ = false;
}

void MP_Emitter::Update(double milliseconds) {
  if (state_ != kPlaying && state_ != kInterrupted) return;
  // A playing emitter that has never been restarted is restarted on its first update, not on
  // construction.
  if (firstRestart_) Restart();
  const MagicApi& api = GetMagicApi();
  // In interpolation mode the caller's time is used; otherwise the library's own update time.
  const double time = api.Magic_IsInterpolationMode(handle_) ? milliseconds : api.Magic_GetUpdateTime(handle_);
  if (!api.Magic_Update(handle_, time)) {
    // A failed update ends the emitter; as in SetState, an interrupted one is only marked stopped.
    if (state_ != kInterrupted) api.Magic_Stop(handle_);
    state_ = kStopped;
  }
}

void MP_Emitter::Move(const TVec3& position, bool restart) {
  if (restart) {
    Restart();
    GetMagicApi().Magic_SetEmitterPosition(handle_, position.x, position.y);
  } else if (!GetMagicApi().Magic_GetEmitterPositionMode(handle_)) {
    // The particles already out move with the emitter.
    GetMagicApi().Magic_SetEmitterPositionMode(handle_, true);
    GetMagicApi().Magic_SetEmitterPosition(handle_, position.x, position.y);
    GetMagicApi().Magic_SetEmitterPositionMode(handle_, false);
  } else {
    GetMagicApi().Magic_SetEmitterPosition(handle_, position.x, position.y);
  }
  z_ = position.z;
}

TVec3 MP_Emitter::GetPosition() const {
  float x = 0, y = 0;
  GetMagicApi().Magic_GetEmitterPosition(handle_, &x, &y);
  return TVec3{x, y, z_};
}

void MP_Emitter::SetPosition(const TVec3& position) {
  GetMagicApi().Magic_SetEmitterPosition(handle_, position.x, position.y);
  z_ = position.z;
}

const char* MP_Emitter::GetEmitterName() const {
  const char* name = GetMagicApi().Magic_GetEmitterName(handle_);
  return name ? name : "";
}

void MP_Emitter::CopyFrom(const MP_Emitter& source) {
  DeleteScratchFile();
  state_ = source.state_;
  z_ = source.z_;
  scratchFile_ = source.scratchFile_;
  GetMagicApi().Magic_DuplicateEmitter(source.handle_, &handle_);
}

int32_t MP_Emitter::Render() {
  if (state_ == kStopped || !manager_) return 0;
  int32_t drawn = 0;
  const MagicApi& api = GetMagicApi();
  for (int32_t i = api.Magic_GetEmitterCount(handle_) - 1; i >= 0; --i) {
    const HMEMITTER sub = api.Magic_GetEmitter(handle_, i);
    // Sub-emitters outside their interval draw nothing.
    if (!api.Magic_InInterval(sub)) continue;
    for (int32_t t = api.Magic_GetParticlesTypeCount(sub) - 1; t >= 0; --t) {
      api.Magic_LockParticlesType(sub, t);
      MP_FrameList* list = manager_->GetFrameList(api.Magic_GetTextureID());
      if (list && list->GetFrameCount() > 0) {
        MP_Frame* first = list->GetFrame(0);
        first->BeginDraw();
        const bool intensive = api.Magic_IsIntensive();
        // Every frame gets the flag, but only the first armed SetIntense picks the batch's blend
        // mode; after an intensive batch the frames are set back to normal.
        for (int32_t f = 0; f < list->GetFrameCount(); ++f) list->GetFrame(f)->SetIntense(intensive);
        while (const MAGIC_PARTICLE* particle = api.Magic_GetNextParticle()) {
          // A frame index the list does not have draws nothing.
          if (MP_Frame* frame = list->GetFrame(particle->frame)) {
            frame->Draw(particle);
            ++drawn;
          }
        }
        first->EndDraw();
        if (intensive)
          for (int32_t f = 0; f < list->GetFrameCount(); ++f) list->GetFrame(f)->SetIntense(false);
      }
      api.Magic_UnlockParticlesType();
    }
  }
  return drawn;
}
