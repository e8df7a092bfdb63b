#pragma once
// The clock of the timed game mode: a face whose fill picture is revealed
// as a sector growing clockwise from twelve o'clock, an overlay and a hand.
// It sits in the platform's restore list: a restored device loses the
// revealed sector until the next refresh.

#include <cstdint>
#include <memory>

#include "core/base/rect.h"
#include "core/runtime/task.h"

class Button_t;
class TTexture;
class TiXmlElement;

class Clock_t : public TTask {
 public:
  // Reads the look from the element (main.xml's GameClock when null).
  explicit Clock_t(const TiXmlElement* element = nullptr);
  ~Clock_t() override;

  void Start(float timeLimit);
  void SetElapsed(float seconds);
  void Update(float dt);
  void Draw();
  // Clears the fill: every texel transparent, transparent ones black.
  bool Run() override;

  // Adds the clock's position to every part.
  void Offset(int32_t dx, int32_t dy);
  void SetButton(Button_t* button) { button_ = button; }

  float GetElapsed() const { return elapsed_; }
  float GetTimeLimit() const { return timeLimit_; }
  float GetAngle() const { return angle_; }
  float GetDegrees() const { return degrees_; }
  const std::shared_ptr<TTexture>& GetFill() const { return fill_; }

 private:
  std::shared_ptr<TTexture> base_, overlay_, fill_, hand_;
  Button_t* button_ = nullptr;
  TPixelPoint basePos_, overlayPos_, fillPos_, handPos_;
  float angle_ = 0;
  float timeLimit_ = 0;
  float elapsed_ = 0;
  float degrees_ = 0;
  float fillRadius_ = 0;
  float updateTime_ = 1;
  float sinceUpdate_ = 0;
};
