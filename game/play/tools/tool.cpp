/*
 * Provides the base tool behaviour shared by every subclass, plus the factory. Create picks the
 * subclass from the id, and the constructor reads the placement and cursor-point keys. ApplyTo is
 * the toggling use: while another target still waits for the tool, it hands the dependents over to
 * that target, and only the last target settles them and uses the tool up. Update drives timed
 * uses, applying the stored target once lifeTime plus blinkTime has passed. useForScreen holds the
 * screens the tool still works on, which IsUsableOnScreen tests and ConsumeScreen shrinks.
 */
#include "game/play/tools/tool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "core/files/log.h"
#include "game/data/xmldocs.h"
#include "game/pictures/pictsmall.h"
#include "game/play/screens/gamescreen.h"
#include "game/play/tools/flashlighttool.h"
#include "game/play/tools/infotool.h"
#include "game/play/tools/keytool.h"
#include "game/play/tools/placetool.h"
#include "game/play/tools/reachobjecttool.h"
#include "game/play/tools/wateringcantool.h"

Tool_t::Tool_t(TBoardWidget* owner, const TiXmlElement* element) : owner(owner) {
  if (!element) return;
  if (const char* rect = element->Attribute("placeRect")) {
    // Only the text before the first ';' describes the rectangle.
    int32_t x = 0, y = 0, w = 0, h = 0;
    // find returns npos when there is no ';', so the whole text is kept. For example,
    // "10,20,30,40;x" gives the head "10,20,30,40", which becomes the rectangle (10,20)-(40,60).
    const std::string head = std::string(rect).substr(0, std::string(rect).find(';'));
    if (ScanInts(head.c_str(), {&x, &y, &w, &h}, "placeRect") == 4)
      placeRect = TPixelRect(x, y, x + w, y + h);
    else
      LogPrintf("WARNING: tool: placeRect '%s' is not x,y,w,h; the tool has no place", rect);
  }
  // When both keys are true, the middle point wins.
  if (IsTrueText(element->Attribute("CursorPointMiddleImage")))
    pointMode = kPointMiddle;
  else if (IsTrueText(element->Attribute("CursorPointMiddleBottomImage")))
    pointMode = kPointMiddleBottom;
  if (const TiXmlElement* appearance = element->FirstChildElement("PictForAppearanceEffect"))
    appearancePicture = PictSmall_t::CreateFromXml(*appearance, true);
}

Tool_t::~Tool_t() {
  Stop();
  if (appearancePicture) DeletePictSmall(appearancePicture);
}

Tool_t* Tool_t::Create(const std::string& id, TBoardWidget* owner, const TiXmlElement* element) {
  // The order matters: an id holding both "Key" and "Place" is a key.
  if (id == "FlashLight") return new FlashLightTool_t(owner, element);
  if (id.find("Key") != std::string::npos) return new KeyTool_t(owner, element);
  if (id == "WateringCan") return new WateringCanTool_t(owner, element);
  if (id == "info") return new InfoTool_t(owner, element);
  if (id.find("Place") != std::string::npos) return new PlaceTool_t(owner, element);
  if (id.find("ReachObject") != std::string::npos) return new ReachObjectTool_t(owner, element);
  return new Tool_t(owner, element);
}

void Tool_t::Draw(float, float, const GameScreen_t*, const TPixelRect&) {}

bool Tool_t::UseAt(const TPixelPoint&, const std::vector<PictSmall_t*>&, std::string& usedOn, int32_t) {
  usedOn.clear();
  return false;
}

void Tool_t::OnPictureFound(PictSmall_t*) {}

bool Tool_t::HasSeveralScreens() const { return useForScreen.size() >= 2; }

// A lifeTime of -1 marks an untimed tool. With lifeTime 2 and blinkTime 0.5, the call returns true
// on the first frame in which elapsed passes 2.5 and clamps elapsed to 2.5; with running now
// false, later calls return false.
bool Tool_t::Update(float dt) {
  if (lifeTime == -1.0f || !running) return false;
  elapsed += dt;
  if (elapsed <= lifeTime + blinkTime) return false;
  elapsed = lifeTime + blinkTime;
  running = false;
  // The target stored for the timed use is applied live, and ApplyTo clears target when that
  // finishes the tool.
  if (target) ApplyTo(target, true);
  ShowActiveToolPictures(false);
  return true;
}

bool Tool_t::CanUseOn(int32_t, const std::string&) const { return false; }

bool Tool_t::RestoreOn(PictSmall_t* pict) { return ApplyTo(pict, false); }

bool Tool_t::CanBeRemoved() const { return canBeRemoved; }

// The screen check comes first. After it, the point must lie strictly inside the hot-spot screen's
// rectangle or, for the main scene, strictly inside the place rectangle; edges are excluded here,
// unlike in InPlaceRect.
bool Tool_t::HitTest(int32_t x, int32_t y, int32_t screen, const GameScreen_t* record) const {
  if (!IsUsableOnScreen(screen)) return false;
  if (record) {
    const TPixelRect r = GameScreenRect(*record);
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
  }
  return HasPlaceRect() && placeRect.left < x && x < placeRect.right && placeRect.top < y && y < placeRect.bottom;
}

void Tool_t::SettleDependent(PictSmall_t* dependent, bool shown, bool live) {
  // What a tool brought out still counts as needing that tool.
  dependent->revealedByTool = true;
  if (dependent->visibleTypeDepend == 1)
    dependent->visible = shown;
  else if (dependent->visibleTypeDepend == -1)
    dependent->visible = !shown;
  dependent->alpha = 1.0f;
  // Clearing dependOn detaches the dependent, so a later settle or re-point for the same name
  // passes it by.
  dependent->dependOn.clear();
  // A restored use jumps the animation to its end and hides a picture flagged to hide after its
  // end effect.
  if (!live) {
    dependent->FinishAnimation();
    if (dependent->hideAfterEndEffectPartOnly) dependent->visible = false;
  }
}

void Tool_t::SettleDependentsOf(const PictSmall_t* pict, bool pictShown, bool live) {
  for (PictSmall_t* dependent : dependents)
    if (dependent->dependOn == pict->name) SettleDependent(dependent, pictShown, live);
}

bool Tool_t::ApplyTo(PictSmall_t* pict, bool live) {
  // The target is toggled. A shown target is hidden and made unselectable; a hidden one is shown,
  // with canSelect left as it is.
  if (pict->visible) {
    pict->visible = false;
    pict->canSelect = false;
  } else {
    pict->visible = true;
  }
  pict->forTool.clear();
  // The first target still naming the tool takes over this target's dependents, and the call
  // returns false without settling. For example, with targets A and B, applying to A re-points A's
  // dependents to B; applying to B then finds no target left and settles them against B.
  for (PictSmall_t* other : targets) {
    if (other->forTool.empty()) continue;
    // Dependents wait for the tool's last target.
    for (PictSmall_t* dependent : dependents)
      if (dependent->dependOn == pict->name) dependent->dependOn = other->name;
    return false;
  }
  SettleDependentsOf(pict, pict->visible, live);
  present = false;
  usedUp = true;
  target = nullptr;
  return true;
}

void Tool_t::ShowActiveToolPictures(bool show) {
  for (PictSmall_t* pict : dependents)
    if (pict->useIfActiveTool == id) pict->visible = show;
  for (PictSmall_t* pict : targets)
    if (pict->useIfActiveTool == id) pict->visible = show;
}

bool Tool_t::IsUsableOnScreen(int32_t screen) const {
  return std::find(useForScreen.begin(), useForScreen.end(), screen) != useForScreen.end();
}

void Tool_t::ConsumeScreen(int32_t screen) {
  // An empty list is also treated as the last screen. Otherwise only the used screen is removed: a
  // tool for screens 2;3 used on 3 keeps [2] and stays present.
  if (useForScreen.size() <= 1) {
    // Its last screen done: the tool's work is over, and stays so on return.
    present = false;
    usedUp = true;
    return;
  }
  auto it = std::find(useForScreen.begin(), useForScreen.end(), screen);
  if (it != useForScreen.end()) useForScreen.erase(it);
}

bool Tool_t::IsAppearing() const { return appearancePicture && appearancePicture->GetEffect(); }

// Splits the text on ';' and keeps each piece that ParseIntText accepts, skipping empty pieces.
// The loop runs while start is at most the size, so the piece after the last ';' is read too; for
// example, "2;;5;" gives [2,5], and an empty text gives nothing.
void Tool_t::ParseScreenList(const std::string& text) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      int32_t value = 0;
      if (ParseIntText(piece.c_str(), value, nullptr, "useForScreen")) useForScreen.push_back(value);
    }
    start = end + 1;
  }
}

bool Tool_t::InPlaceRect(int32_t x, int32_t y) const {
  return placeRect.left <= x && x <= placeRect.right && placeRect.top <= y && y <= placeRect.bottom;
}

bool Tool_t::Hits(const PictSmall_t& pict, const TPixelPoint& point, bool byRect) {
  const TPixelRect& r = pict.screenRect;
  if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return false;
  return (byRect && pict.hitByRect) || pict.HitsOpaquePixel(point.x, point.y);
}
