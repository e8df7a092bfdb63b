/*
 * Moves an effect's copy from start to end at a fixed speed, placing it from total elapsed time
 * rather than adding step by step.
 */
#include "game/particles/movingemitter.h"

#include <cmath>

#include "game/particles/mpemitter.h"
#include "game/particles/particlessystem.h"

MovingEmitter_t::MovingEmitter_t(ParticlesSystem_t* system, const TSharedString& name, const TVec2& start,
                                 const TVec2& end, float speed, int32_t layer)
    : system_(system), name_(name), start_(start), end_(end) {
  const float dx = end.x - start.x, dy = end.y - start.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // If start equals end, velocity stays zero, so the second Update sees no shrinking distance and
  // reports arrival.
  velocity_ = length > 0 ? TVec2{dx / length * speed, dy / length * speed} : TVec2{0, 0};
  if (!system_) return;
  if (MP_Emitter* emitter = system_->StartCopy(name, start.x, start.y)) {
    emitter->shown = 1;
    emitter->layer = layer;
  }
}

bool MovingEmitter_t::Update(float dt, TVec2& point) {
  point = end_;
  elapsed_ += dt;
  const TVec2 current{start_.x + velocity_.x * elapsed_, start_.y + velocity_.y * elapsed_};
  const float dx = end_.x - current.x, dy = end_.y - current.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // Arrival is the first step on which the distance stops shrinking; the emitter is not moved on
  // that step, and the reset lets a later call begin again.
  if (lastDistance_ != -1 && !(distance < lastDistance_)) {
    lastDistance_ = -1;
    return true;
  }
  lastDistance_ = distance;
  if (system_) system_->MoveEmitter(name_, current.x, current.y, index);
  return false;
}

void MovingEmitter_t::Stop() {
  if (system_) system_->StopEmitter(name_, false);
}
