#pragma once
// The letter that may close a location: a picture that flies from a start
// point to its place, then shows a text and an OK button; OK hands the game
// on to the next location with the caption the transition shows.
// Main thread only.

#include <cstdint>
#include <memory>

#include "core/base/rect.h"
#include "core/base/vec.h"
#include "game/story/shadow.h"

class AnimButton_t;
class TText;
class TTexture;
class TWindow;
class TiXmlElement;

class InfogameLetter_t {
 public:
  enum State : int32_t { kHidden = 0, kFlying = 1, kOpen = 2, kClosed = 3 };

  InfogameLetter_t() = default;
  ~InfogameLetter_t();
  InfogameLetter_t(const InfogameLetter_t&) = delete;
  InfogameLetter_t& operator=(const InfogameLetter_t&) = delete;

  // False without a texture or an OK button; the caller then drops the letter.
  bool Load(const TiXmlElement& element);
  void SetState(int32_t state) { state_ = state; }
  int32_t GetState() const { return state_; }
  bool IsActive() const { return state_ == kFlying || state_ == kOpen; }
  // The OK button's message ("butLetter_ok") goes to that window.
  void SetButtonTarget(TWindow* window);
  // True when the letter is not flying or has arrived.
  bool Update(float dt);
  bool OnMouseDown(const TPixelPoint& point);
  bool OnMouseMove(const TPixelPoint& point);
  bool OnMouseUp(const TPixelPoint& point);
  // Enter or Escape on the open letter: its OK button, its single way on,
  // as a click (PanelKeyButton).
  bool OnKeyDown(uint8_t key);
  void Draw();

  const ChangeLocInfo_t& GetCaption() const { return caption_; }
  const TVec2& GetPosition() const { return position_; }
  const TVec2& GetVelocity() const { return velocity_; }
  AnimButton_t* GetButton() const { return okButton_; }

 private:
  std::shared_ptr<TTexture> texture_;
  TVec2 destination_;
  TVec2 position_;
  TVec2 velocity_;
  float flightTime_ = 1.0f;
  int32_t state_ = kHidden;
  TText* text_ = nullptr;
  TPixelRect textRect_;
  AnimButton_t* okButton_ = nullptr;
  ChangeLocInfo_t caption_;
};
