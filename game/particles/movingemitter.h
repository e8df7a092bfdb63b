#pragma once
// One effect carried along a straight line at a steady speed.

#include <cstdint>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"

class ParticlesSystem_t;

class MovingEmitter_t {
 public:
  MovingEmitter_t(ParticlesSystem_t* system, const TSharedString& name, const TVec2& start, const TVec2& end,
                  float speed, int32_t layer);
  // True once the emitter has reached (or passed) the end; point is the end.
  bool Update(float dt, TVec2& point);
  void Stop();
  // Seconds of flight so far.
  float GetElapsed() const { return elapsed_; }

  int32_t index = 0;
  int32_t index2 = 0;

 private:
  ParticlesSystem_t* system_;
  TSharedString name_;
  TVec2 start_, end_, velocity_;
  float elapsed_ = 0;
  float lastDistance_ = -1;
};
