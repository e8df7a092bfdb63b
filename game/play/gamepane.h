#pragma once
// A panel with a picture that slides sideways out of view and back; the
// tool panes derive from it.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/rect.h"
#include "core/base/vec.h"

class TTexture;
class GamePane_t;
class PictSmall_t;

// Told when a pane's slide ends.
class TGamePaneEffectHolder_t {
 public:
  virtual ~TGamePaneEffectHolder_t() = default;
  virtual void OnPaneMoved(bool opened, GamePane_t* pane, const std::string& name) = 0;
  // A tool's appearance effect ended; clear `handled` to keep the pane open.
  virtual void OnToolAppearanceEnd(PictSmall_t* appearance, bool& handled) {
    (void)appearance;
    (void)handled;
  }
};

class GamePane_t {
 public:
  GamePane_t(int32_t index, TGamePaneEffectHolder_t* listener);
  virtual ~GamePane_t();

  // "picture;x,y,w,h;slideTime[;distance]" and "cellW,cellH[;grid[;startClosed]]";
  // false (and nothing changed) when a descriptor lacks a part it needs.
  virtual bool Load(const std::string& pane, const std::string& places, const std::string& extra1 = {},
                    const std::string& extra2 = {}, const std::string& extra3 = {});
  virtual void Draw();
  // True when an opening slide has just ended.
  virtual bool Update(float dt);
  virtual bool OnMouseMove(const TVec2& point) { return false; }
  virtual bool OnMouseDown(const TVec2& point) { return false; }
  virtual bool OnMouseUp(const TVec2& point) { return false; }
  virtual bool OnCommand(const std::string& name) { return false; }

  void SlideOut();
  void SlideBack(const std::string& name);

  int32_t GetIndex() const { return index_; }
  const TPixelRect& GetRect() const { return rect_; }
  const TPixelRect& GetOpenRect() const { return openRect_; }
  bool IsSliding() const { return sliding_; }
  bool IsVisible() const { return visible_; }
  bool IsOpen() const { return open_; }
  void SetVisible(bool visible) { visible_ = visible; }
  float GetDistance() const { return distance_; }

 protected:
  int32_t index_;
  float slideClock_ = 0;
  float slideTime_ = 0;
  std::shared_ptr<TTexture> texture_;
  bool hasTexture_ = false;
  TPixelRect rect_;
  TPixelRect openRect_;
  float distance_ = 0;
  bool sliding_ = false;
  bool closing_ = false;
  bool opening_ = false;
  bool visible_ = false;
  bool open_ = true;
  int32_t cellWidth_ = 0, cellHeight_ = 0;
  bool grid_ = false;
  std::string openName_;
  TGamePaneEffectHolder_t* listener_;
};
