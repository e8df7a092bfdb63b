#pragma once
// A button that its owner window draws and feeds with mouse events: a named
// rectangle with up to four pictures (normal, pressed, hover, disabled).
// A click sends the owner a button message with the button's name and plays
// the click sound. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/rect.h"
#include "core/base/sharedstring.h"

class TSound;
class TTexture;
class TWindow;

class Button_t {
 public:
  Button_t(const TSharedString& name, TWindow* owner);
  virtual ~Button_t();
  Button_t(const Button_t&) = delete;
  Button_t& operator=(const Button_t&) = delete;

  virtual void DrawTexture(const std::shared_ptr<TTexture>& picture);
  virtual void SetRect(const TPixelRect& rect);
  // Pressed, still under the pointer and not disabled.
  virtual bool IsPressed() const;
  virtual void Render();
  // The button's text over its picture; a plain button has none.
  virtual void DrawCaption() {}
  virtual void SetDisabled(bool disabled);
  virtual void SetChecked(bool checked);
  virtual bool IsChecked() const { return isChecked_; }
  virtual void OnHoverEnter();
  virtual void OnHoverLeave();
  // Points in the owner's coordinates; true when the button took the event.
  virtual bool OnMouseMove(int32_t x, int32_t y);
  virtual bool OnMouseDown(int32_t x, int32_t y);
  virtual bool OnMouseUp(int32_t x, int32_t y);
  // Moves every rectangle of the button.
  virtual void Offset(int32_t dx, int32_t dy);
  // The pointer went where the button cannot follow it (a window opened over
  // its owner): the button is neither hovered nor pressed any more.
  virtual void LetGoOfPointer();

  // Sets the rectangle and the drawing rectangle.
  void Place(const TPixelRect& rect);
  void SetHighlight(bool on);
  bool HitTest(int32_t x, int32_t y) const;

  enum Picture { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };
  void SetPicture(Picture which, std::shared_ptr<TTexture> picture);
  const std::shared_ptr<TTexture>& GetPicture(Picture which) const { return pictures_[which]; }

  const TSharedString& GetName() const { return name_; }
  const TPixelRect& GetRect() const { return rect_; }
  const TPixelRect& GetDrawRect() const { return drawRect_; }
  TWindow* GetOwner() const { return owner_; }
  void SetOwner(TWindow* owner) { owner_ = owner; }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsDisabled() const { return disabled_; }
  bool IsHovered() const { return hovered_; }
  bool GetPressedFlag() const { return isPressed_; }
  void SetPressedFlag(bool pressed) { isPressed_ = pressed; }
  bool IsHighlighted() const { return highlighted_; }
  void SetCanHighlight(bool can) { canHighlight_ = can; }
  const std::shared_ptr<TSound>& GetClickSound() const { return clickSound_; }

 protected:
  static void Redraw();

  TSharedString name_;
  std::shared_ptr<TTexture> pictures_[4];
  TPixelRect rect_;
  TPixelRect drawRect_;
  TWindow* owner_;
  bool visible_ = true;
  bool isPressed_ = false;
  bool hovered_ = false;
  bool isChecked_ = false;
  bool canHighlight_ = false;
  bool highlighted_ = false;
  std::shared_ptr<TSound> clickSound_;
  bool disabled_ = false;
};

// "name;x,y,w,h;normal;pressed;hover[;disabled[;starts disabled]]". Missing
// pieces count as empty.
Button_t* CreateButton(const std::string& descriptor, TWindow* owner);
