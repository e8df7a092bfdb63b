#pragma once
// One emitter of the particle library with the play state the game keeps.

#include <cstdint>
#include <string>

#include "backend/fxlib/magicapi.h"
#include "core/base/vec.h"

class MP_Manager;

class MP_Emitter {
 public:
  enum : int32_t { kStopped = 0, kPlaying = 1, kInterrupted = 2 };

  MP_Emitter(MP_Manager* manager, HMEMITTER handle);
  virtual ~MP_Emitter();

  void SetState(int32_t state);
  int32_t GetState() const { return state_; }
  void Update(double milliseconds);
  void Move(const TVec3& position, bool restart);
  void Restart();
  TVec3 GetPosition() const;
  void SetPosition(const TVec3& position);
  const char* GetEmitterName() const;
  // Particles drawn.
  int32_t Render();
  void CopyFrom(const MP_Emitter& source);

  HMEMITTER GetHandle() const { return handle_; }
  const std::string& GetScratchFile() const { return scratchFile_; }

  // Kept for the game's particle systems.
  int32_t shown = 0;
  int32_t layer = 0;
  int8_t group = 0;

 private:
  void DeleteScratchFile();

  int32_t state_ = kPlaying;
  MP_Manager* manager_;
  HMEMITTER handle_;
  float z_ = 0;
  bool firstRestart_ = true;
  std::string scratchFile_;
};
