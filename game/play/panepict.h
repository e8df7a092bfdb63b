#pragma once
// A plain picture of a scene, placed by a "picture,x,y[,name]" descriptor.

#include <memory>
#include <string>

#include "core/base/rect.h"

class TTexture;

class PanePict_t {
 public:
  // Null (with a log line) for a descriptor of fewer than three parts; file
  // is where the descriptor stands, named with a bounded number.
  static std::unique_ptr<PanePict_t> Create(const std::string& descriptor, const char* file = nullptr);
  void Draw(float alpha);

  const std::string& GetName() const { return name_; }
  const TPixelRect& GetRect() const { return rect_; }
  float GetX() const { return x_; }
  float GetY() const { return y_; }

 private:
  std::shared_ptr<TTexture> texture_;
  float x_ = 0, y_ = 0;
  std::string name_;
  TPixelRect rect_;
};
