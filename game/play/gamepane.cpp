/*
 * Loads a pane from two descriptors and slides it horizontally. SlideOut and SlideBack only set
 * the direction and restart the slide. Update, called each frame, moves the rectangle, snaps it to
 * its end and tells the listener. Draw clips the picture to the current rectangle, so a closing
 * pane is cut off from the left as it moves.
 */
#include "game/play/gamepane.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/data/descriptors.h"
#include "game/data/xmldocs.h"
#include "game/data/descriptorparts.h"

GamePane_t::GamePane_t(int32_t index, TGamePaneEffectHolder_t* listener) : index_(index), listener_(listener) {}
GamePane_t::~GamePane_t() = default;

bool GamePane_t::Load(const std::string& pane, const std::string& places, const std::string&, const std::string&,
                      const std::string&) {
  const std::vector<std::string> p = SplitDescriptor(pane, ';');
  const std::vector<std::string> q = SplitDescriptor(places, ';');
  TPixelRect open;
  int cw = 0, ch = 0;
  // The picture field, the four-integer rectangle, the slide time and both cell sizes are
  // required.
  if (p.size() < 3 || ParseRectText(p[1].c_str(), open, 4) != 4 || ScanInts(q[0].c_str(), {&cw, &ch}) != 2) {
    LogPrintf("GamePane_t: invalid pane \"%s\" or places \"%s\"", pane.c_str(), places.c_str());
    return false;
  }
  // An empty field or "-" gives a pane without a picture, which Draw skips.
  hasTexture_ = !p[0].empty() && p[0] != "-";
  texture_ = hasTexture_ ? TTexture::Get(p[0].c_str()) : nullptr;
  rect_ = openRect_ = open;
  slideTime_ = static_cast<float>(DataFloat(p[2].c_str()));
  // The slide distance defaults to the open width.
  distance_ = p.size() > 3 ? static_cast<float>(DataFloat(p[3].c_str())) : static_cast<float>(open.Width());
  cellWidth_ = cw;
  cellHeight_ = ch;
  grid_ = q.size() > 1 && DataInt(q[1].c_str()) == 1;
  open_ = true;
  // A positive start-closed flag puts the pane one distance to the right of its open place.
  if (q.size() > 2 && DataInt(q[2].c_str()) > 0) {
    rect_.left = static_cast<int32_t>(static_cast<float>(rect_.left) + distance_);
    rect_.right = static_cast<int32_t>(static_cast<float>(rect_.right) + distance_);
    open_ = false;
  }
  openName_.clear();
  return true;
}

void GamePane_t::SlideOut() {
  // Ignored while already closing; an opening slide is reversed from where it stands.
  if (sliding_ && closing_) return;
  slideClock_ = 0;
  opening_ = false;
  closing_ = true;
  sliding_ = true;
}

void GamePane_t::SlideBack(const std::string& name) {
  visible_ = true;
  open_ = true;
  // Visibility and the open flag change at once, even when a running opening slide is left alone.
  if (sliding_ && opening_) return;
  opening_ = true;
  sliding_ = true;
  slideClock_ = 0;
  closing_ = false;
  Update(0);
  openName_ = name;
}

bool GamePane_t::Update(float dt) {
  if (!sliding_) return false;
  // A zero slide time would divide by zero: the slide then ends at once.
  const float step = slideTime_ > 0 ? distance_ * dt / slideTime_ : std::fabs(distance_) + 1;
  if (opening_) {
    // Opening moves the whole rectangle left, keeping its width, until the next step would pass
    // the open edge.
    const int32_t left = static_cast<int32_t>(static_cast<float>(rect_.left) - step);
    if (left >= openRect_.left) {
      rect_.left = left;
      rect_.right = left + (openRect_.right - openRect_.left);
      return false;
    }
    rect_ = openRect_;  // the whole rectangle, not just its left edge
    sliding_ = false;
    slideClock_ = 0;
    if (listener_) listener_->OnPaneMoved(true, this, openName_);
    return true;
  }
  if (closing_) {
    // Closing moves only the left edge, so the clip narrows while the picture is drawn further
    // right.
    rect_.left = static_cast<int32_t>(static_cast<float>(rect_.left) + step);
    if (!(static_cast<float>(rect_.left) > static_cast<float>(openRect_.left) + distance_)) return false;
    sliding_ = false;
    slideClock_ = 0;
    // The pane stays visible only when the distance is less than its width, so part of it still
    // shows.
    visible_ = std::fabs(distance_) < static_cast<float>(openRect_.right - openRect_.left);
    rect_.left = static_cast<int32_t>(static_cast<float>(openRect_.left) + distance_);
    open_ = false;
    // The name is cleared before the call, so that a SlideBack from the listener keeps the new
    // name it sets.
    const std::string name = openName_;
    openName_.clear();
    if (listener_) listener_->OnPaneMoved(false, this, name);
  }
  return false;
}

void GamePane_t::Draw() {
  if (!hasTexture_ || !visible_ || !texture_) return;
  TRenderer* renderer = GetRenderer();
  if (!renderer) return;
  renderer->PushClipRect(rect_);
  texture_->DrawAt(static_cast<float>(rect_.left), static_cast<float>(rect_.top), 1.0f, 1.0f, 0.0f, 8);
  renderer->PopClipRect();
}
