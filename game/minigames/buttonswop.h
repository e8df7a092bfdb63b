#pragma once
// Reveals a button with a left-to-right wipe: the first button's disabled
// picture is drawn whole and the second button's normal picture over it,
// clipped to a width that grows with the elapsed time; the caption over both.

#include <cstdint>

class Button_t;

class ButtonSwop_t {
 public:
  void Start(Button_t* first, Button_t* second, float duration);
  void Update(float dt);
  void Draw();
  // Drops the buttons without touching them (they are going away).
  void Forget();

  bool IsRunning() const { return first_ && second_; }
  // The wipe's visible width of the second button's rectangle.
  int32_t RevealWidth() const;
  float GetElapsed() const { return elapsed_; }

 private:
  Button_t* first_ = nullptr;
  Button_t* second_ = nullptr;
  float duration_ = 0;
  float elapsed_ = 0;
};
