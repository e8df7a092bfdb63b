#pragma once
// The cursor's animation as a scene picture: an animated picture read from
// an XML element ("CursorQuest"), drawn where the pointer is.

#include <memory>

#include "game/ui/cursoranimation.h"

class PictSmall_t;

class CursorPictAnimation_t : public CursorAnimation_t {
 public:
  // Null when the element names no readable animation.
  static std::unique_ptr<CursorAnimation_t> Create(const TiXmlElement& element);
  explicit CursorPictAnimation_t(PictSmall_t* pict);
  ~CursorPictAnimation_t() override;

  bool HasFrames() const override;
  void SetPlaying(bool playing) override { playing_ = playing; }
  bool IsPlaying() const override { return playing_; }
  void Update(float seconds) override;
  void MoveTo(int x, int y) override;
  void Draw() override;

 private:
  PictSmall_t* pict_;
  bool playing_ = false;
};

// The program's factory for the cursor manager's animations.
void InstallCursorPictAnimation();
