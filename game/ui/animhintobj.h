#pragma once
// The hint button of the scene and the mini-games: after a hint is taken the
// button is disabled and a picture fills from the bottom up while the hint
// recharges; once full the button is enabled again and the "hint_highlight"
// effect plays over it for a while. The recharge time grows with the
// chapter. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/rect.h"

class AnimButton_t;
class HintParticles_t;
class ParticlesSystem_t;
class TTexture;
class TWindow;

class AnimHintObj_t {
 public:
  // descriptor: "recharge s;x,y,w,h;picture[;increment s per chapter[;highlight s]]";
  // buttonDescriptor: an AnimButton_t descriptor. Null (with a log line)
  // when the descriptor lacks its first three parts. file is where the
  // descriptors stand, named with a bounded number.
  static AnimHintObj_t* Create(const std::string& descriptor, const std::string& buttonDescriptor, TWindow* owner,
                               bool vertical, const char* file = nullptr);
  virtual ~AnimHintObj_t();
  AnimHintObj_t(const AnimHintObj_t&) = delete;
  AnimHintObj_t& operator=(const AnimHintObj_t&) = delete;

  virtual void Draw();
  virtual void Update(float seconds);
  // A hint was taken: recharging starts.
  virtual void Reset();
  // True when the press on the charged button is taken (it is then no
  // longer reported as a click on release).
  virtual bool OnMouseDown(int32_t x, int32_t y);
  virtual bool OnMouseMove(int32_t x, int32_t y);
  virtual bool OnMouseUp(int32_t x, int32_t y);

  // While recharging: charged 0.1 s from now at the latest.
  void ClampToTarget();
  void StopHighlight(bool stopEffect);

  // Not owned; null plays no effect. The owner clears it before the system goes.
  void SetParticles(HintParticles_t* particles);
  // The game's particle system (not owned), with the same rule.
  void SetParticles(ParticlesSystem_t* system);
  AnimButton_t* GetButton() const { return button_; }
  bool IsFull() const { return full_; }
  void SetFull(bool full) { full_ = full; }
  float GetCharge() const { return charge_; }
  void SetCharge(float charge) { charge_ = charge; }
  float GetRechargeTime() const { return rechargeTime_; }
  float GetHighlightTime() const { return highlightTime_; }
  bool IsHighlighting() const { return highlighting_; }
  const TPixelRect& GetPictureRect() const { return rect_; }
  // The point is on the charge picture or on its button, the one a player
  // reads as the hint button.
  bool HitTest(int32_t x, int32_t y) const;

 private:
  AnimHintObj_t() = default;

  bool full_ = true;
  AnimButton_t* button_ = nullptr;
  float charge_ = 0;
  HintParticles_t* particles_ = nullptr;
  std::unique_ptr<HintParticles_t> systemLink_;  // over a ParticlesSystem_t
  std::shared_ptr<TTexture> picture_;
  TPixelRect rect_;
  float rechargeTime_ = 0;
  float increment_ = 0;
  float highlightTime_ = 3;
  float highlightTimer_ = 0;
  bool highlighting_ = false;
};
