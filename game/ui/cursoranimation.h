#pragma once
// The animated picture of the game cursor's state 6. The scene's pictures
// supply it through the factory (from the scene's "CursorQuest" element);
// without a factory the cursor has no animation.

#include <functional>
#include <memory>

class TiXmlElement;

class CursorAnimation_t {
 public:
  virtual ~CursorAnimation_t() = default;
  virtual bool HasFrames() const = 0;
  virtual void SetPlaying(bool playing) = 0;
  virtual bool IsPlaying() const = 0;
  virtual void Update(float seconds) = 0;
  // Moves the picture's rectangle, keeping its size, so its top-left corner is (x, y).
  virtual void MoveTo(int x, int y) = 0;
  virtual void Draw() = 0;
};

using TCursorAnimationFactory = std::function<std::unique_ptr<CursorAnimation_t>(const TiXmlElement& element)>;
void SetCursorAnimationFactory(TCursorAnimationFactory factory);
std::unique_ptr<CursorAnimation_t> CreateCursorAnimation(const TiXmlElement& element);
