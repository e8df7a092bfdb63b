/*
 * PortalList_t owns its Portal_t objects by raw pointer and deletes them in Clear, which runs on
 * Load and in the destructor. Copying is deleted so that two lists never delete the same portals.
 */
#pragma once
// The portals of a location, in document order, with the blink settings
// the hints use.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/rect.h"

class ItemList_t;
class PictMix_t;
class PictSmall_t;
class Portal_t;
class TiXmlElement;

class PortalList_t {
 public:
  PortalList_t() = default;
  ~PortalList_t();
  PortalList_t(const PortalList_t&) = delete;
  PortalList_t& operator=(const PortalList_t&) = delete;

  // Replaces the portals; a null element or set leaves none.
  void Load(const TiXmlElement* element, const PictMix_t* set);
  // Counts portals whose destination is not done. With consume, it also counts down destinations
  // that wait for these portals.
  int32_t CountWaiting(bool consume);
  bool IsLastWaiting();
  bool Empty() const { return portals_.empty(); }
  std::string FindPortalAt(const PictSmall_t* pict, const TPixelPoint& point, std::string& needTool,
                           bool& needsToolFreeItems);
  bool NeedsAllItems(const PictSmall_t* pict) const;
  // index is a position in document order.
  bool FirstNeedsAllItems(size_t index) const;
  bool IsDependencyDone(const PictSmall_t* pict) const;
  bool IsClosedByLock(const PictSmall_t* pict, const ItemList_t* list) const;
  bool IsDirectAccessForbidden(const std::string& location) const;
  bool IsPortalHit(const PictSmall_t* pict, const TPixelPoint& point) const;
  bool StartOpening(const PictSmall_t* pict);
  bool IsAnyOpening() const;
  bool OnMouseMove(const TPixelPoint& point, bool allItemsFound, const PictSmall_t* pict);
  void Update(float dt);
  Portal_t* BlinkPortalOf(const PictSmall_t* pict);
  bool BlinkAfterAllItems();
  bool BlinkForTool(const std::string& toolId);
  bool BlinkFreeOfTool(const ItemList_t* list);
  bool BlinkAny();
  void StopBlink(const PictSmall_t* pict);

  // The first portal whose plain or hover picture is pict, or null.
  Portal_t* PortalOf(const PictSmall_t* pict) const;
  const std::vector<Portal_t*>& GetPortals() const { return portals_; }

  // Used until Load reads the attributes. The frequency is the length of one fade phase and the
  // time is the whole blink, both in the units of Update's dt.
  float blinkingFrequency = 1.0f;
  float blinkingTime = 360000.0f;

 private:
  void Clear();
  void StartBlink(Portal_t* portal) const;

  std::vector<Portal_t*> portals_;
};
