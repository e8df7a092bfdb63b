/*
 * Drives the hint that points the player at a close-up still hiding items. Load reads the timings
 * and effect name and must come first, since Update does nothing until an element was loaded.
 * Update then alternates two phases. While idle on the scene it counts up to testTime, then resets
 * and searches the hot spots; while the effect shows it counts to infoTime and Reset stops it. The
 * screen set answers whether a target screen has items, and the item list and picture mix tell
 * which items are still open there.
 */
#include "game/play/screens/hotspotinformer.h"

#include <tinyxml.h>

#include "game/data/xmldocs.h"
#include "game/particles/particlessystem.h"
#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/play/screens/gamescreenset.h"

void HotSpotInformer_t::Load(const TiXmlElement* element, GameScreenSet_t* screens, PictMix_t* picts) {
  screens_ = screens;
  picts_ = picts;
  // loaded_ follows the element, so a later Load without one turns the informer off again.
  loaded_ = element != nullptr;
  if (!element) return;
  ReadFloatAttr(element, "testTime", testTime_);
  ReadFloatAttr(element, "infoTime", infoTime_);
  if (const char* name = element->Attribute("EffectName")) effectName_ = name;
}

void HotSpotInformer_t::Update(float dt, int32_t currentScreen, ItemList_t* list, ParticlesSystem_t* particles) {
  if (!loaded_) return;
  // While active the timer runs on every screen, so the effect ends after infoTime even if a
  // close-up was opened meanwhile.
  if (active_) {
    infoTimer_ += dt;
    if (infoTimer_ >= infoTime_) Reset(particles);
    return;
  }
  if (currentScreen != 1) return;
  testTimer_ += dt;
  if (testTimer_ < testTime_) return;
  // Reset comes before the search, so the test timer restarts whether or not a hot spot is found:
  // with testTime 60 the next search comes 60 seconds later.
  Reset(particles);
  PointAtHotSpot(list, particles);
}

void HotSpotInformer_t::Reset(ParticlesSystem_t* particles) {
  testTimer_ = infoTimer_ = 0;
  active_ = false;
  if (particles && !effectName_.empty()) particles->StopEmitter(effectName_.c_str(), true);
}

bool HotSpotInformer_t::PointAtHotSpot(ItemList_t* list, ParticlesSystem_t* particles) {
  if (!screens_ || !picts_ || !list) return false;
  for (const PictSmall_t* hotSpot : picts_->pictures) {
    const int32_t target = hotSpot->switchToScreen;
    // A hot spot counts only if it is visible, switches to a close-up (2 or above) other than its
    // own screen, and that target still has items.
    if (!hotSpot->visible || target < 2 || target == hotSpot->screen || !screens_->HasItems(target)) continue;
    for (const ListItem_t* entry : list->items) {
      if (entry->done || entry->questType != ListItem_t::kOrdinary) continue;
      for (const ListInstance_t& instance : entry->instances) {
        if (instance.found) continue;
        const PictSmall_t* pict = picts_->FindPict(instance.name);
        if (!pict || !pict->visible || pict->screen != target) continue;
        const TPixelRect& r = hotSpot->screenRect;
        // Integer halves: a rect from 10 to 21 gives the centre x 15; y sits one pixel above the
        // middle.
        const float x = static_cast<float>((r.left + r.right) / 2), y = static_cast<float>((r.top + r.bottom) / 2 - 1);
        if (particles) particles->StartAt(effectName_.c_str(), x, y, 1, 1);
        // active_ is set even without a particle system, so the info timer still runs out and
        // calls Reset.
        active_ = true;
        return true;
      }
    }
  }
  return false;
}
