#pragma once
// A background picture with up to two cloud pictures drifting over it, each
// repeating endlessly, inside a rectangle of the scene. The drift is per
// update, not per second. Main thread only.

#include <cstdint>
#include <memory>

class TTexture;
class TiXmlElement;

class CloudsLayer_t {
 public:
  CloudsLayer_t();
  ~CloudsLayer_t();

  // Reads a "Clouds" element; false (with a log line) without its rectangle
  // or its background picture.
  bool Load(const TiXmlElement& element);
  void Update(float seconds);
  void Draw();

  bool DrawsBehindPictures() const { return drawBehind_; }
  bool IsVertical() const { return up_; }
  float GetOffset(int layer) const { return layers_[layer].offset; }
  bool HasLayer(int layer) const { return layers_[layer].texture != nullptr; }

 private:
  struct Layer {
    std::shared_ptr<TTexture> texture;
    float speed = 0;
    float offset = 0;
  };

  std::shared_ptr<TTexture> background_;
  Layer layers_[2];
  int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  bool up_ = false;
  bool canUseFilter_ = false;
  bool drawBehind_ = true;
};
