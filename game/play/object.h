#pragma once
// Something a screen draws and advances every frame.

class Object_t {
 public:
  virtual void Draw() {}
  virtual void Update(float dt) { (void)dt; }

 protected:
  ~Object_t() = default;
};
