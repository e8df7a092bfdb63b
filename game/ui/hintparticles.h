#pragma once
// What the hint button uses of the game's particle system: the
// "hint_highlight" effect started over the button and stopped again, and the
// drawing of its layer.

#include <cstdint>
#include <string>

class HintParticles_t {
 public:
  virtual ~HintParticles_t() = default;
  // Stops the first running emitter of that name.
  virtual void StopEmitter(const std::string& name) = 0;
  virtual void StartAt(const std::string& name, float x, float y, int32_t layer, bool shown) = 0;
  virtual void DrawLayer(int32_t layer, int32_t group) = 0;
};
