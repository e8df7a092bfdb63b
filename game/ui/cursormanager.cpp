/*
 * Keeps the cursor's name, state and drawn picture, sends the matching cursor image to the
 * platform layer, and draws the picture at the pointer each frame. SetCursorByName sets both parts
 * by state, and Draw offsets the picture by state and then shows or hides the system arrow.
 * UpdateCursorForShadow saves and restores the cursor around the board's hiding flag. The manager
 * is a lazily made global; the shadow state is a separate static that outlives it.
 */
#include "game/ui/cursormanager.h"

#include "core/graphics/texture.h"
#include "core/windows/pointerplace.h"
#include "game/ui/cursoranimation.h"
#include "game/ui/cursorplatform.h"
#include "game/ui/hidingflag.h"

namespace {

CursorManager_t* g_manager = nullptr;

struct TShadowState {
  int32_t updateEnabled = 0;
  bool lastHiding = false;
  TSharedString savedName;
  int32_t savedState = 0;
};

TShadowState& Shadow() {
  static TShadowState state;
  return state;
}

// The mouse events the drawn cursor has followed.
uint32_t g_pointerEventsSeen = 0;

}  // namespace

CursorManager_t::CursorManager_t() : name_(GetDefaultCursorName()) {
  // The default picture is handed to the framework at creation.
  ResetCursor(false);
}

CursorManager_t::~CursorManager_t() = default;

void CursorManager_t::SetPlatformImage(const TSharedString& name) {
  GetCursorPlatform().SetCursorImage(TTexture::GetSimple(name));
}

bool CursorManager_t::SetCursorByName(const TSharedString& name, int32_t state, const TSharedString& alternative) {
  // Repeating the current pair changes nothing and returns false.
  if (name == name_ && state == state_) return false;
  if (state == 6) {
    // State 6 without an animation falls back to the default cursor in state 0, and it still
    // returns true.
    if (!animation_) {
      ResetCursor(true);
      return true;
    }
    name_ = name;
    state_ = 6;
    animation_->SetPlaying(true);
    SetPlatformImage(GetEmptyCursorName());
    return true;
  }
  if (animation_) animation_->SetPlaying(false);
  // An empty name forces state 0 whatever state was asked: SetCursorByName("", 2, x) leaves the
  // invisible image and draws nothing.
  if (name.IsEmpty()) {
    name_ = GetEmptyCursorName();
    state_ = 0;
  } else {
    name_ = name;
    state_ = state;
  }
  if (state_ == 0) {
    SetPlatformImage(name_);
    return true;
  }
  // State 3 keeps the default arrow as the image and draws the picture beside it; other states
  // show the alternative, or the empty image, with the picture drawn over it.
  if (state_ == 3) {
    SetPlatformImage(GetDefaultCursorName());
  } else {
    SetPlatformImage(alternative.IsEmpty() ? TSharedString(GetEmptyCursorName()) : alternative);
  }
  texture_ = TTexture::Get(name_, 0);
  return true;
}

bool CursorManager_t::SetFootstepsCursor() { return SetCursorByName("cursor/footsteps", 1, TSharedString()); }

void CursorManager_t::ResetCursor(bool onlyIfChanged) {
  // With onlyIfChanged the image is sent again only when the name differs from the default; the
  // state drops to 0 either way.
  if (!(onlyIfChanged && name_ == GetDefaultCursorName())) {
    name_ = GetDefaultCursorName();
    SetPlatformImage(name_);
  }
  state_ = 0;
}

void CursorManager_t::SetCursorAnimation(std::unique_ptr<CursorAnimation_t> animation) {
  animation_.reset();
  // Any old animation goes first; one without frames is dropped, which leaves animation_ null. A
  // kept one starts stopped.
  if (animation && animation->HasFrames()) {
    animation->SetPlaying(false);
    animation_ = std::move(animation);
  }
}

void CursorManager_t::SetCursorPict(const TiXmlElement* element) {
  SetCursorAnimation(element ? CreateCursorAnimation(*element) : nullptr);
}

void CursorManager_t::UpdateAnimation(float seconds) {
  if (animation_ && animation_->IsPlaying()) animation_->Update(seconds);
}

void CursorManager_t::Draw() {
  if (state_ == 0) return;
  // The drawn picture follows every mouse event, whichever window took it:
  // a screen just opened has had none of its own. A place set since then
  // stands until the next one.
  if (PointerEventCount() != g_pointerEventsSeen) {
    g_pointerEventsSeen = PointerEventCount();
    SetPos(LastPointerPlace().x, LastPointerPlace().y);
  }
  if (state_ == 6) {
    if (animation_) {
      animation_->MoveTo(x_, y_);
      animation_->Draw();
    }
  } else if (texture_) {
    const float w = float(texture_->GetWidth()), h = float(texture_->GetHeight());
    float x = float(x_), y = float(y_);
    // Example with a 64 x 32 picture and the pointer at (100, 100): state 2 draws at (68, 84),
    // state 3 at (132, 84), state 4 at (36, 100) and state 5 at (68, 84).
    switch (state_) {
      case 2:
        x -= w / 2;
        y -= h / 2;
        break;
      case 3:
        x += 32;
        y -= h / 2;
        break;
      case 4:
        x -= w;
        break;
      case 5:
        x -= w / 2;
        y += 16 - h;
        break;
      default:
        break;
    }
    texture_->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 8);
  } else {
    return;
  }
  if (!custom_) ApplySystemCursor();
}

void CursorManager_t::ApplySystemCursor() {
  if (custom_) return;
  CursorPlatform_t& platform = GetCursorPlatform();
  const bool arrowState = state_ == 0 || state_ == 3;
  if (arrowState && !platform.IsArrowShown()) platform.ShowArrow(true);
  if (!arrowState && platform.IsArrowShown()) platform.ShowArrow(false);
}

void CursorManager_t::SetCustomCursor(bool on) {
  custom_ = on;
  CursorPlatform_t& platform = GetCursorPlatform();
  platform.SetHardwareCursor(on);
  if (on) {
    if (platform.IsArrowShown()) platform.ShowArrow(false);
  } else {
    ApplySystemCursor();
  }
}

void CursorManager_t::EnableCursor(bool show) {
  // With the framework cursor on, show and hide switch it; otherwise hiding only sets state 0 so
  // Draw stops, and showing changes nothing.
  if (custom_) {
    GetCursorPlatform().SetHardwareCursor(show);
  } else if (!show) {
    state_ = 0;
  }
}

CursorManager_t* GetCursorManager() {
  // Created on first call; after DestroyCursorManager the next call builds a fresh one.
  if (!g_manager) g_manager = new CursorManager_t;
  return g_manager;
}

void DestroyCursorManager() {
  delete g_manager;
  g_manager = nullptr;
  // No texture may outlive the asset manager in a static.
  GetCursorPlatform().ReleaseImage();
}

void SetCursorUpdateEnabled(int32_t enabled) { Shadow().updateEnabled = enabled; }
int32_t GetCursorUpdateEnabled() { return Shadow().updateEnabled; }

void UpdateCursorForShadow() {
  TShadowState& s = Shadow();
  if (s.updateEnabled == 0) return;
  const bool hiding = GetBoardHidingFlag();
  // Acts only when the flag changes, so the save happens once per darkening.
  if (hiding == s.lastHiding) return;
  s.lastHiding = hiding;
  CursorManager_t* cursor = GetCursorManager();
  if (hiding) {
    s.savedName = cursor->GetName();
    s.savedState = cursor->GetState();
    cursor->ResetCursor(true);
  } else if (!(s.savedName == CursorManager_t::GetDefaultCursorName())) {
    cursor->SetCursorByName(s.savedName, s.savedState, TSharedString());
    s.savedName = CursorManager_t::GetDefaultCursorName();
  }
}

void ResetCursorShadowState() { Shadow() = TShadowState(); }
