/*
 * Reads one portal from a level's Item element and keeps its state. Load finds the portal picture
 * and the hover picture in the scene set. The other methods answer the main game from the
 * destination record in game progress. Hovering, blinking and opening all work by switching the
 * visible flag and alpha of the same two pictures. So OnMouseMove swaps them only when not
 * blinking, StopBlink restores what hovering left, and StartOpening shows the plain picture. The
 * opening flag stays set until the picture effect reports back through OnEffect.
 */
#include "game/play/portals/portal.h"

#include <algorithm>
#include <cstdlib>

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/sound/sound.h"
#include "game/data/gameprogress.h"
#include "game/data/xmldocs.h"
#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmall.h"
#include "game/ui/cursormanager.h"
#include "game/util/stringutil.h"

namespace {

constexpr int32_t kPortalSoundGroup = 1002;
// Cursor states over a portal: beside the pointer, or left of it.
constexpr int32_t kCursorAtPointer = 1;
constexpr int32_t kCursorLeftOfPointer = 4;

}  // namespace

bool Portal_t::Load(const TiXmlElement& element, const PictMix_t& set) {
  const std::string name = StringOrEmpty(element.Attribute("name"));
  loc = StringOrEmpty(element.Attribute("loc"));
  picture = name.empty() ? nullptr : set.FindPict(name);
  // An empty name is never looked up. The portal needs both a picture that was found and a
  // non-empty destination.
  if (!picture || loc.empty()) {
    LogPrintf("ERROR: portals: item '%s' to '%s' has no picture or no destination; dropped", name.c_str(),
              loc.c_str());
    return false;
  }
  needTool = StringOrEmpty(element.Attribute("needTool"));
  blinkTool = StringOrEmpty(element.Attribute("dependOfToolForBlink"));
  openEffect = StringOrEmpty(element.Attribute("openPortalEffect"));
  enterCursor = StringOrEmpty(element.Attribute("EnterCursorName"));
  const char* empty = element.Attribute("EmptyCursorName");
  // Without EmptyCursorName, the cursor manager's empty cursor name is used.
  emptyCursor = empty ? empty : CursorManager_t::GetEmptyCursorName();
  if (const char* hover = element.Attribute("TextureOnMouseMove")) {
    hoverPicture = set.FindPict(hover);
    if (!hoverPicture) LogPrintf("WARNING: portals: hover picture '%s' of '%s' not found", hover, name.c_str());
  }
  // The link is made only when AssociatePict is "1" and the hover picture was found. A partner the
  // hover picture already has is kept.
  if (StringOrEmpty(element.Attribute("AssociatePict")) == "1" && hoverPicture && !hoverPicture->effectPartner)
    hoverPicture->effectPartner = picture;
  needsAllItems = IsTrueText(element.Attribute("AccessAfterAllItemsDone"));
  alignRightCursor = IsTrueText(element.Attribute("AlignRightEnterCursor"));
  forbidDirectAccess = IsTrueText(element.Attribute("ForbidDirectAccessToLocByPortal"));
  needsToolFreeItems = IsTrueText(element.Attribute("AccessAfterAllFreeOfToolItemsDone"));
  dependOnFinishLoc = StringOrEmpty(element.Attribute("DependOnFinishLoc"));
  closedByLock = StringOrEmpty(element.Attribute("ClosedByLock"));
  if (const char* sound = element.Attribute("sound"))
    SetSound(TSound::Get(TSharedString(sound), true, kPortalSoundGroup));
  return true;
}

// The record is looked up by name on every call. It is returned by reference, so callers change
// the stored record.
LocInfo_t& Portal_t::Destination() const { return GetGameProgress().GetLocInfo(TSharedString(loc.c_str())); }

bool Portal_t::HitTest(const PictSmall_t* pict, std::string& outLoc, std::string& outNeedTool,
                       const TPixelPoint& point) const {
  outLoc.clear();
  outNeedTool.clear();
  // The hover picture counts only when the point also lies on the plain portal picture.
  const bool hit = pict && (pict == picture || (pict == hoverPicture && picture->HitTest(point.x, point.y)));
  if (!hit) return false;
  outLoc = loc;
  outNeedTool = needTool;
  return true;
}

bool Portal_t::IsDestinationDone(bool consume) {
  LocInfo_t& record = Destination();
  // Record state 1 counts as done and sets done. State 2 counts as done only with consume, which
  // lowers waitingPortals by one (never below zero) and sets state 1 at zero. For example, 2
  // waiting becomes 1, then 0 and state 1.
  if (record.state == 1) {
    done = true;
    return true;
  }
  if (record.state == 2 && consume) {
    record.waitingPortals = std::max(0, record.waitingPortals - 1);
    if (record.waitingPortals == 0) record.state = 1;
    return true;
  }
  return false;
}

bool Portal_t::HasItemsLeftAtDestination() const { return Destination().accessibleCount > 0; }

bool Portal_t::IsDependencyDone() const {
  if (dependOnFinishLoc.empty()) return true;
  const LocInfo_t& record = GetGameProgress().GetLocInfo(TSharedString(dependOnFinishLoc.c_str()));
  // A dependency in state 1 or 2, or with at least one free item done, lets the portal through.
  if (record.state == 1 || record.state == 2) return true;
  return record.freeItemsDone > 0;
}

bool Portal_t::IsClosedByLock(const ItemList_t* list) const {
  if (closedByLock.empty() || !list) return false;
  for (const ListItem_t* item : list->items) {
    // An item matches by its own name or by its first instance's name. The first match decides,
    // and the portal stays closed while that item is not done. No match means open.
    const bool named =
        item->name == closedByLock || (!item->instances.empty() && item->instances.front().name == closedByLock);
    if (named) return !item->done;
  }
  return false;
}

void Portal_t::ToggleHover() {
  if (!hoverPicture) return;
  // Each flag is flipped, which swaps which of the two pictures shows when exactly one was
  // visible.
  hoverPicture->visible = !hoverPicture->visible;
  picture->visible = !picture->visible;
}

bool Portal_t::StartOpening(const PictSmall_t* pict) {
  if (!Owns(pict)) return false;
  // Without an opening effect, the portal counts as opened at once and nothing changes.
  if (openEffect.empty()) return true;
  picture->SetEffect(openEffect, this, nullptr);
  opening = true;
  picture->visible = true;
  if (hoverPicture) hoverPicture->visible = false;
  hovered = false;
  Play(false);
  return true;
}

void Portal_t::OnEffect(PictSmall_t*, const std::string&, bool& keep) {
  opening = false;
  // Clearing opening lets the portal answer mouse moves again; keep is set to false.
  keep = false;
}

bool Portal_t::OnMouseMove(const TPixelPoint& point, bool allItemsFound, const PictSmall_t* pict) {
  // Hover is ignored in these cases: items are still missing and the portal needs them all, there
  // is no hover picture, the portal is opening, or it is done.
  if ((needsAllItems && !allItemsFound) || !hoverPicture || opening || done) return false;
  // The picture under the pointer must be one of the pair, and the point must be inside that
  // picture's screen rectangle.
  const bool over = (pict == picture && picture->screenRect.Contains(point)) ||
                    (pict == hoverPicture && hoverPicture->screenRect.Contains(point));
  if (!over) {
    // The plain picture comes back only if the swap was made. While blinking, the blink drives the
    // pictures instead.
    if (hovered && !blinking) ToggleHover();
    hovered = false;
    return false;
  }
  if (!hovered && !blinking) ToggleHover();
  hovered = true;
  if (CursorManager_t* cursor = GetCursorManager()) {
    // AlignRightEnterCursor chooses whether the enter cursor sits beside the pointer or left of
    // it. Without an enter cursor, the cursor is reset.
    if (!enterCursor.empty())
      cursor->SetCursorByName(TSharedString(enterCursor.c_str()), alignRightCursor ? kCursorLeftOfPointer : kCursorAtPointer,
                              TSharedString(emptyCursor.c_str()));
    else
      cursor->ResetCursor(false);
  }
  return true;
}

void Portal_t::StartBlink(float frequency, float time) {
  blinkFrequency = frequency;
  blinkTime = time;
  blinking = true;
  blinkFadeIn = true;
  blinkElapsed = blinkPhaseTime = 0;
  // Both pictures are shown and the hover one starts fully transparent, so it fades in over the
  // plain one.
  picture->visible = true;
  if (hoverPicture) {
    hoverPicture->visible = true;
    hoverPicture->alpha = 0;
  }
}

void Portal_t::StopBlink() {
  blinkTime = blinkElapsed = blinkPhaseTime = 0;
  blinking = false;
  // The plain picture stays hidden only while a hover shows the hover picture.
  picture->visible = !hovered || !hoverPicture;
  picture->alpha = 1.0f;
  if (hoverPicture) {
    hoverPicture->visible = hovered;
    hoverPicture->alpha = 1.0f;
  }
}

bool Portal_t::UpdateBlink(float dt) {
  if (!blinking) return false;
  blinkElapsed += dt;
  blinkPhaseTime += dt;
  // Once blinkTime has passed, the blink ends with the plain picture shown, and the call still
  // returns true for this frame.
  if (blinkElapsed >= blinkTime) {
    blinking = false;
    picture->visible = true;
    if (hoverPicture) hoverPicture->visible = false;
    return true;
  }
  if (hoverPicture) {
    // The alpha ramps linearly over each phase, up and then down. For example, frequency 0.5 at
    // 0.2 into a fade-in gives alpha 0.4. A frequency of 0 or less gives full alpha at once.
    const float f = blinkFrequency > 0 ? std::min(1.0f, blinkPhaseTime / blinkFrequency) : 1.0f;
    hoverPicture->alpha = blinkFadeIn ? f : 1.0f - f;
  }
  // At each phase end the timer restarts and the direction flips. With a frequency of 0 or less,
  // this happens every frame.
  if (blinkPhaseTime >= blinkFrequency) {
    blinkPhaseTime = 0;
    blinkFadeIn = !blinkFadeIn;
  }
  return true;
}
