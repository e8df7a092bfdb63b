#pragma once
// A passage from the current location to another one, drawn as a scene
// picture: it highlights under the pointer (a hover picture replaces the
// plain one), can blink when a hint points at it, plays an opening effect
// when entered, and tells the main game what must hold before it opens.
// Main thread only.

#include <cstdint>
#include <string>

#include "core/base/rect.h"
#include "game/pictures/effholder.h"
#include "game/sound/gamesound.h"

class ItemList_t;
class PictMix_t;
class PictSmall_t;
class TiXmlElement;
struct LocInfo_t;

class Portal_t : public TEffHolder_t, public GameSound_t {
 public:
  Portal_t() = default;
  virtual ~Portal_t() = default;

  // False (the portal is dropped) when the picture or the destination is missing.
  bool Load(const TiXmlElement& element, const PictMix_t& set);
  bool HitTest(const PictSmall_t* pict, std::string& outLoc, std::string& outNeedTool, const TPixelPoint& point) const;
  // The destination is completed; `consume` counts down a completion
  // that waits for this location's portals.
  bool IsDestinationDone(bool consume);
  bool HasItemsLeftAtDestination() const;
  bool IsDependencyDone() const;
  bool IsClosedByLock(const ItemList_t* list) const;
  bool StartOpening(const PictSmall_t* pict);
  bool OnMouseMove(const TPixelPoint& point, bool allItemsFound, const PictSmall_t* pict);
  bool UpdateBlink(float dt);
  void StartBlink(float frequency, float time);
  void StopBlink();
  bool ForbidsDirectAccessTo(const std::string& location) const { return loc == location && forbidDirectAccess; }
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) override;
  // The portal picture or its hover picture.
  bool Owns(const PictSmall_t* pict) const { return pict && (pict == picture || pict == hoverPicture); }

  PictSmall_t* hoverPicture = nullptr;
  PictSmall_t* picture = nullptr;
  std::string loc;
  std::string needTool;
  std::string blinkTool;
  std::string openEffect;
  bool opening = false;
  bool hovered = false;
  bool done = false;
  bool needsAllItems = false;
  bool needsToolFreeItems = false;
  std::string dependOnFinishLoc;
  std::string closedByLock;
  bool blinking = false;
  float blinkFrequency = 1.0f;
  float blinkTime = 360000.0f;
  float blinkElapsed = 0;
  float blinkPhaseTime = 0;
  bool blinkFadeIn = true;
  std::string enterCursor;
  std::string emptyCursor;
  bool alignRightCursor = false;
  bool forbidDirectAccess = false;

 private:
  void ToggleHover();
  LocInfo_t& Destination() const;
};
