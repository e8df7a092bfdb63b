#pragma once
// The silhouette of the item to look for at a fixed place of the screen,
// fading in when shown and out when hidden, optionally over a fixed
// background picture. While no shape is shown, the "EffShapeText" text
// effect comes up after a delay. Main thread only.

#include <memory>

#include "core/base/sharedstring.h"

class TTexture;
class TTextEff;

class Shaper_t {
 public:
  Shaper_t();
  virtual ~Shaper_t();
  Shaper_t(const Shaper_t&) = delete;
  Shaper_t& operator=(const Shaper_t&) = delete;

  virtual void Draw();
  virtual void Update(float dt);

  // Shows a new shape (the one already shown changes nothing).
  void Advance(const std::shared_ptr<TTexture>& image);
  // Fades the shape out when `image` is none or the shown shape.
  void Start(const std::shared_ptr<TTexture>& image);
  std::shared_ptr<TTexture> GetShape() const { return shape_; }

  float GetAlpha() const { return alpha_; }
  bool IsFading() const { return fading_; }
  TTextEff* GetText() const { return text_.get(); }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  float GetFadeTime() const { return fadeTime_; }
  float GetTextDelay() const { return textDelay_; }
  bool HasBackground() const { return background_ != nullptr; }

 private:
  friend std::unique_ptr<Shaper_t> CreateShaper(const char* descriptor, bool showText, const char* file);

  int32_t x_ = 0, y_ = 0;
  std::shared_ptr<TTexture> shape_;
  std::shared_ptr<TTexture> background_;
  float fadeTime_ = 0;
  float elapsed_ = 0;
  float alpha_ = 0;
  bool fading_ = false;
  bool fadingIn_ = true;
  std::unique_ptr<TTextEff> text_;
  float textDelay_ = 0;
  float textTimer_ = 0;
  bool showText_ = true;
};

// "x,y,fade time,text delay[,background picture]"; null without a
// descriptor, and (with a log line) with fewer than four parts. file is
// where the descriptor stands, named with a bounded number.
std::unique_ptr<Shaper_t> CreateShaper(const char* descriptor, bool showText, const char* file = nullptr);
