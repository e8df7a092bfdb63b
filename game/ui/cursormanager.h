#pragma once
// The game's single cursor: which picture the pointer shows (the default, a
// tool or object picture, footsteps over a portal, an animation), split
// between the framework-drawn cursor image and a picture the game draws in
// the scene, offset from the pointer by the cursor state:
//   0 the named picture as cursor image, nothing drawn
//   1 drawn at (x, y)                2 centred on the pointer
//   3 drawn 32 px right of the default arrow, vertically centred
//   4 drawn left of the pointer      5 centred above, 16 px below its foot
//   6 the animation at (x, y), cursor image empty
// Main thread only.

#include <cstdint>
#include <memory>

#include "core/base/sharedstring.h"

class CursorAnimation_t;
class TTexture;
class TiXmlElement;

class CursorManager_t {
 public:
  CursorManager_t();
  ~CursorManager_t();
  CursorManager_t(const CursorManager_t&) = delete;
  CursorManager_t& operator=(const CursorManager_t&) = delete;

  void SetPos(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  void SetPosOnMouseDown(int32_t x, int32_t y) { SetPos(x, y); }
  void SetPosOnMouseUp(int32_t x, int32_t y) { SetPos(x, y); }

  const TSharedString& GetName() const { return name_; }
  int32_t GetState() const { return state_; }
  static const char* GetDefaultCursorName() { return "cursor/cursor"; }
  static const char* GetEmptyCursorName() { return "cursor/cursor_empty"; }

  // True when something changed. An empty name is the invisible picture in state 0.
  bool SetCursorByName(const TSharedString& name, int32_t state, const TSharedString& alternative);
  bool SetFootstepsCursor();
  void ResetCursor(bool onlyIfChanged);

  // Replaces the animation; null removes it.
  void SetCursorPict(const TiXmlElement* element);
  void SetCursorAnimation(std::unique_ptr<CursorAnimation_t> animation);
  CursorAnimation_t* GetAnimation() const { return animation_.get(); }
  void UpdateAnimation(float seconds);
  void Draw();

  void SetCustomCursor(bool on);
  bool IsCustomCursor() const { return custom_; }
  void EnableCursor(bool show);
  // Without the framework cursor: the system arrow shows only in states 0 and 3.
  void ApplySystemCursor();

  const std::shared_ptr<TTexture>& GetTexture() const { return texture_; }

 private:
  void SetPlatformImage(const TSharedString& name);

  TSharedString name_;
  std::shared_ptr<TTexture> texture_;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t state_ = 0;
  std::unique_ptr<CursorAnimation_t> animation_;
  bool custom_ = true;
};

// Created on first use; deleted when the main loop ends.
CursorManager_t* GetCursorManager();
void DestroyCursorManager();

// Non-zero while a main game window lives; only then does the cursor follow
// the shadow of the game windows.
void SetCursorUpdateEnabled(int32_t enabled);
int32_t GetCursorUpdateEnabled();
// After each event: the cursor is saved and reset to the default while a
// game window is darkened, and restored when it brightens again.
void UpdateCursorForShadow();
// Back to the start values (tests).
void ResetCursorShadowState();
