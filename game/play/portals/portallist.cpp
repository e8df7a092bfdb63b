/*
 * Owns a location's Portal_t objects and answers for them as a group. Most queries find the portal
 * that owns the given plain or hover picture and defer to it. The blink methods pick one portal by
 * a rule and start its blink with the list's frequency and time. Load deletes the old portals
 * first, so pointers from GetPortals or PortalOf die with Load, Clear or the destructor. Each
 * Blink method starts the first portal, in document order, that qualifies.
 */
#include "game/play/portals/portallist.h"

#include <cstdlib>

#include <tinyxml.h>

#include "game/data/xmldocs.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmall.h"
#include "game/play/portals/portal.h"

PortalList_t::~PortalList_t() { Clear(); }

void PortalList_t::Clear() {
  for (Portal_t* portal : portals_) delete portal;
  portals_.clear();
}

void PortalList_t::Load(const TiXmlElement* element, const PictMix_t* set) {
  Clear();
  if (!element || !set) return;
  // Each blink value is replaced only when its attribute is present; otherwise the earlier value
  // stays.
  if (const char* time = element->Attribute("blinkingTime")) blinkingTime = static_cast<float>(DataFloat(time));
  if (const char* frequency = element->Attribute("blinkingFrequency"))
    blinkingFrequency = static_cast<float>(DataFloat(frequency));
  for (const TiXmlElement* item = element->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    auto* portal = new Portal_t;
    // A portal that fails to load is deleted at once, so the list holds only portals with a
    // picture and a destination.
    if (portal->Load(*item, *set))
      portals_.push_back(portal);
    else
      delete portal;
  }
}

Portal_t* PortalList_t::PortalOf(const PictSmall_t* pict) const {
  for (Portal_t* portal : portals_)
    if (portal->Owns(pict)) return portal;
  return nullptr;
}

int32_t PortalList_t::CountWaiting(bool consume) {
  int32_t waiting = 0;
  // consume goes to every portal, so each portal whose destination waits in state 2 counts it down
  // once.
  for (Portal_t* portal : portals_)
    if (!portal->IsDestinationDone(consume)) ++waiting;
  return waiting;
}

// True when exactly one portal's destination is not done; nothing is consumed.
bool PortalList_t::IsLastWaiting() { return CountWaiting(false) == 1; }

std::string PortalList_t::FindPortalAt(const PictSmall_t* pict, const TPixelPoint& point, std::string& needTool,
                                       bool& needsToolFreeItems) {
  needTool.clear();
  needsToolFreeItems = false;
  for (Portal_t* portal : portals_) {
    // Portals with a finished destination are skipped, and the first hit among the rest wins.
    if (portal->IsDestinationDone(false)) continue;
    std::string loc;
    // HitTest clears needTool on each miss, so needTool is empty when no portal is hit.
    if (!portal->HitTest(pict, loc, needTool, point)) continue;
    needsToolFreeItems = portal->needsToolFreeItems;
    return loc;
  }
  return {};
}

bool PortalList_t::NeedsAllItems(const PictSmall_t* pict) const {
  const Portal_t* portal = PortalOf(pict);
  return portal && portal->needsAllItems;
}

bool PortalList_t::FirstNeedsAllItems(size_t index) const {
  // An index past the end gives false.
  return index < portals_.size() && portals_[index]->needsAllItems;
}

bool PortalList_t::IsDependencyDone(const PictSmall_t* pict) const {
  const Portal_t* portal = PortalOf(pict);
  // A picture that belongs to no portal counts as having its dependency done.
  return !portal || portal->IsDependencyDone();
}

bool PortalList_t::IsClosedByLock(const PictSmall_t* pict, const ItemList_t* list) const {
  const Portal_t* portal = PortalOf(pict);
  return portal && portal->IsClosedByLock(list);
}

bool PortalList_t::IsDirectAccessForbidden(const std::string& location) const {
  for (const Portal_t* portal : portals_)
    if (portal->ForbidsDirectAccessTo(location)) return true;
  return false;
}

bool PortalList_t::IsPortalHit(const PictSmall_t* pict, const TPixelPoint& point) const {
  if (!pict) return false;
  for (const Portal_t* portal : portals_) {
    // Unlike FindPortalAt, this ignores whether the destination is done.
    if (portal->picture == pict) return true;
    if (portal->hoverPicture == pict && portal->picture->HitTest(point.x, point.y)) return true;
  }
  return false;
}

bool PortalList_t::StartOpening(const PictSmall_t* pict) {
  for (Portal_t* portal : portals_)
    if (portal->StartOpening(pict)) return true;
  return false;
}

bool PortalList_t::IsAnyOpening() const {
  for (const Portal_t* portal : portals_)
    if (portal->opening) return true;
  return false;
}

bool PortalList_t::OnMouseMove(const TPixelPoint& point, bool allItemsFound, const PictSmall_t* pict) {
  for (Portal_t* portal : portals_)
    if (portal->OnMouseMove(point, allItemsFound, pict)) return true;
  return false;
}

void PortalList_t::Update(float dt) {
  // Only the first blinking portal advances.
  for (Portal_t* portal : portals_)
    if (portal->UpdateBlink(dt)) return;
}

void PortalList_t::StartBlink(Portal_t* portal) const { portal->StartBlink(blinkingFrequency, blinkingTime); }

Portal_t* PortalList_t::BlinkPortalOf(const PictSmall_t* pict) {
  Portal_t* portal = PortalOf(pict);
  if (portal) StartBlink(portal);
  return portal;
}

bool PortalList_t::BlinkAfterAllItems() {
  for (Portal_t* portal : portals_) {
    // Picks the first portal that needs all items and whose destination is not done.
    if (!portal->needsAllItems || portal->IsDestinationDone(false)) continue;
    StartBlink(portal);
    return true;
  }
  return false;
}

bool PortalList_t::BlinkForTool(const std::string& toolId) {
  if (toolId.empty()) return false;
  for (Portal_t* portal : portals_) {
    // A portal blinks if it needs this tool. It also blinks if it names the tool for blinking and
    // its destination has no accessible items left.
    if (portal->needTool == toolId || (portal->blinkTool == toolId && !portal->HasItemsLeftAtDestination())) {
      StartBlink(portal);
      return true;
    }
  }
  return false;
}

bool PortalList_t::BlinkFreeOfTool(const ItemList_t* list) {
  for (Portal_t* portal : portals_) {
    // Needs a portal marked for tool-free items, with items left at its destination and not closed
    // by its lock item.
    if (!portal->needsToolFreeItems || !portal->HasItemsLeftAtDestination() || portal->IsClosedByLock(list)) continue;
    StartBlink(portal);
    return true;
  }
  return false;
}

// First choice is a portal with items left at its destination and no tool required. Failing that,
// any portal whose destination is not done.
bool PortalList_t::BlinkAny() {
  for (Portal_t* portal : portals_) {
    if (!portal->HasItemsLeftAtDestination() || !portal->needTool.empty()) continue;
    StartBlink(portal);
    return true;
  }
  for (Portal_t* portal : portals_) {
    if (portal->IsDestinationDone(false)) continue;
    StartBlink(portal);
    return true;
  }
  return false;
}

void PortalList_t::StopBlink(const PictSmall_t* pict) {
  // Pictures that belong to no portal are ignored.
  if (Portal_t* portal = PortalOf(pict)) portal->StopBlink();
}
