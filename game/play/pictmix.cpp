/*
 * Turns a mix description read from XML into the scene's pictures, places them on screen and tells
 * which one a point hits. PictMixDesc_t owns the item descriptions. PictMix_t builds one picture
 * per item and loads all but the first deferredCount at once; LoadDeferred loads the rest later
 * and sets loaded. ApplyScale derives each picture's screen rectangle from its scene rectangle and
 * destRect, which the constructor computes from a reference picture. PictAt searches topmost
 * first, and the hotspots list holds the pictures that open close-ups until TakeHotspotScreen
 * removes them.
 */
#include "game/play/pictmix.h"

#include <algorithm>
#include <cstdint>

#include "game/pictures/atlasimage.h"
#include "game/pictures/pictsmallanim.h"
#include "game/play/picturedetectors.h"
#include "game/data/xmldocs.h"

namespace {

// Places and sizes come from data files, bounded but scaled: the results
// saturate at the ends of 32 bits instead of overflowing.
int32_t Trunc(float v) {
  // A NaN fails both comparisons and becomes 0. Anything at or below -2^31 gives INT32_MIN, and
  // 3e9 gives INT32_MAX.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

int32_t Add(int32_t a, int32_t b) {
  // Sums in 64 bits, so INT32_MAX + 5 clamps to INT32_MAX instead of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

bool IsHotspot(const PictSmall_t& p) {
  // Screen 1 is the scene itself, so a hotspot switches to another close-up or hides itself as a
  // hotspot.
  return (p.switchToScreen > 1 && p.switchToScreen != p.screen) || p.hideHotspot;
}

}  // namespace

PictMixDesc_t::~PictMixDesc_t() {
  for (PictSmallDesc_t* item : items) delete item;
  items.clear();
}

void PictMixDesc_t::Load(const TiXmlElement& e) {
  element = &e;
  if (const char* value = e.Attribute("name")) name = value;
  if (const char* value = e.Attribute("needStartEffectForLastPict")) startEffectForLastPict = value;
  int32_t mask = 0;
  // useMask is true only when the attribute reads and equals exactly 1. Absence or any other value
  // leaves it false.
  useMask = ReadIntAttr(&e, "useMask", mask) && mask == 1;
  LoadAtlases(GetAtlasSet(), ReadTextAttr(&e, "atlas_xml"));
  for (const TiXmlElement* item = e.FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    auto* desc = new PictSmallDesc_t();
    desc->Load(*item);
    // The destructor deletes every entry of items, so each new description passes to the mix
    // description here.
    AddItem(desc);
  }
}

PictMix_t::PictMix_t(const PictMixDesc_t* desc, int32_t originX, int32_t originY, float scale_, int32_t deferredCount,
                     PictAnimationListener_t* listener)
    : description(desc), scale(scale_) {
  if (desc) {
    name = desc->name;
    useMask = desc->useMask;
  }
  // With no deferred pictures the mix counts as loaded now. Otherwise LoadDeferred sets it.
  loaded = deferredCount <= 0;
  const int32_t count = desc ? static_cast<int32_t>(desc->items.size()) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const PictSmallDesc_t& item = *desc->items[static_cast<size_t>(i)];
    PictSmall_t* pict = nullptr;
    if (item.animated) {
      pict = new PictSmallAnim_t(item, false);
      pict->animationListener = listener;
    } else {
      pict = new PictSmall_t(item, false);
    }
    // A deferred picture keeps only its place, as an empty rectangle at (x, y). LoadDeferred reads
    // that left and top back as its position.
    if (i < deferredCount)
      pict->sceneRect = TPixelRect(item.x, item.y, item.x, item.y);
    else
      pict->Load(item.name, item.x, item.y, useMask);
    pictures.push_back(pict);
    if (IsHotspot(*pict)) hotspots.push_back(pict);
  }
  if (!pictures.empty()) {
    // The first picture loaded at once gives the scene's size.
    const int32_t reference = std::clamp(deferredCount, 0, count - 1);
    const TPixelRect& r = pictures[static_cast<size_t>(reference)]->sceneRect;
    sourceRect = TPixelRect(0, 0, r.right, r.bottom);
    // With reference right 800, scale 0.5 and origin x 100, destRect right is 100 + 400 = 500.
    destRect = TPixelRect(originX, originY, Add(originX, Trunc(scale * static_cast<float>(r.right))),
                          Add(originY, Trunc(scale * static_cast<float>(r.bottom))));
    destRectAtStart = destRect;
    ApplyScale(scale);
  }
  for (PictSmall_t* pict : pictures) {
    // Only visible portal pictures get a detector. Each is inserted at the front, so detectors end
    // up in reverse picture order.
    if (!pict->portalPict || !pict->visible) continue;
    auto* detector = new PortalDetector_t();
    portalDetectors.insert(portalDetectors.begin(), detector);
    detector->Init(pict, pictures);
  }
}

PictMix_t::~PictMix_t() {
  ClearQuestDetectors();
  for (SpecPictDetector_t* detector : portalDetectors) delete detector;
  portalDetectors.clear();
  for (PictSmall_t* pict : pictures) {
    pict->ReleaseEffect();
    DeletePictSmall(pict);
  }
  pictures.clear();
  hotspots.clear();
}

void PictMix_t::LoadDeferred(int32_t lastIndex, float scale_) {
  // With 3 pictures, lastIndex 5 loads 0..2. A negative lastIndex loads none but still rescales
  // and marks the mix loaded.
  const int32_t last = std::min(lastIndex, Count() - 1);
  for (int32_t i = 0; i <= last; ++i) {
    PictSmall_t* pict = pictures[static_cast<size_t>(i)];
    pict->Load(pict->name, pict->sceneRect.left, pict->sceneRect.top, useMask);
  }
  ApplyScale(scale_);
  loaded = true;
}

void PictMix_t::ApplyScale(float scale_) {
  for (PictSmall_t* pict : pictures) {
    const TPixelRect& s = pict->sceneRect;
    // Left and top scale from the mix's origin, and width and height scale separately. Scale 0.5,
    // left 101 and width 51 give dest left + 50 and width 25.
    const int32_t left = Add(Trunc(static_cast<float>(s.left) * scale_), destRect.left);
    const int32_t top = Add(Trunc(static_cast<float>(s.top) * scale_), destRect.top);
    pict->screenRect = TPixelRect(left, top, Add(left, Trunc(static_cast<float>(s.right - s.left) * scale_)),
                                  Add(top, Trunc(static_cast<float>(s.bottom - s.top) * scale_)));
    pict->scaleX = pict->scaleY = scale_;
  }
}

PictSmall_t* PictMix_t::FindPict(const std::string& pictName) const { return GetPict(IndexOfPict(pictName)); }

PictSmall_t* PictMix_t::GetPict(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return pictures[static_cast<size_t>(index)];
}

int32_t PictMix_t::IndexOfPict(const std::string& pictName) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (pictures[static_cast<size_t>(i)]->name == pictName) return i;
  return -1;
}

bool PictMix_t::PointHitsPict(int32_t x, int32_t y, const PictSmall_t& pict) const {
  // An inactive picture, or a point outside the screen rectangle, never hits. Inside it, a
  // rect-hit picture hits anywhere and the others hit only on opaque pixels.
  if (!pict.active || !pict.screenRect.Contains({x, y})) return false;
  return pict.hitByRect || pict.HitsOpaquePixel(x, y);
}

bool PictMix_t::PictAt(int32_t x, int32_t y, int32_t& index, int32_t& screen, const TPixelRect* cover) const {
  index = -1;
  if (pictures.empty()) return false;
  const int32_t sourceW = sourceRect.right - sourceRect.left, sourceH = sourceRect.bottom - sourceRect.top;
  const int32_t destW = destRect.right - destRect.left, destH = destRect.bottom - destRect.top;
  // Source 800x600 drawn at 400x300 gives sx = sy = 0.5. Each picture's rectangle is then rescaled
  // here instead of using its screenRect. A zero-size source never counts as resized.
  const bool resized = (destW != sourceW || destH != sourceH) && sourceW > 0 && sourceH > 0;
  const float sx = resized ? static_cast<float>(destW) / static_cast<float>(sourceW) : 1.0f;
  const float sy = resized ? static_cast<float>(destH) / static_cast<float>(sourceH) : 1.0f;
  // Pictures of other close-up screens, unselectable ones and those waiting
  // for the picture they depend on are never hit.
  const bool covered = cover && cover->Contains({x, y});
  auto eligible = [&](const PictSmall_t& p) {
    if (p.screen > 1 && p.screen != screen) return false;
    // A point inside the cover rectangle skips pictures of the scene itself and can only hit
    // close-up pictures.
    if (covered && p.screen <= 1) return false;
    if (!p.canSelect) return false;
    // On a close-up, a dependent picture that switches to this same screen is skipped unless it
    // must capture the click.
    if (!p.dependOn.empty() && !p.needCaptureClick && p.switchToScreen == screen && screen > 1) return false;
    return true;
  };
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const PictSmall_t* p = pictures[static_cast<size_t>(i)];
    if (!p || !p->visible || !eligible(*p)) continue;
    if (resized) {
      if (!p->active || sx <= 0 || sy <= 0) continue;
      const TPixelRect& s = p->sceneRect;
      const int32_t left = Trunc(static_cast<float>(s.left) * sx) + destRect.left;
      const int32_t top = Trunc(static_cast<float>(s.top) * sy) + destRect.top;
      const TPixelRect r(left, top, left + Trunc(sx * static_cast<float>(s.right - s.left)),
                         top + Trunc(sy * static_cast<float>(s.bottom - s.top)));
      if (!r.Contains({x, y})) continue;
      const AtlasImage_t& image = p->maskImage.IsValid() ? p->maskImage : p->image;
      if (!image.IsValid() || image.GetWidth() <= 0 || image.GetHeight() <= 0) continue;
      // With sx 0.5, a point 60 px right of dest left maps to scene x 120. Minus a picture left of
      // 100, that gives pixel 20, clamped into the image.
      const int32_t lx = std::clamp(Trunc(static_cast<float>(x - destRect.left) / sx) - s.left, 0, image.GetWidth() - 1);
      const int32_t ly = std::clamp(Trunc(static_cast<float>(y - destRect.top) / sy) - s.top, 0, image.GetHeight() - 1);
      if (!image.IsOpaqueAt(lx, ly, 0)) continue;
      // This path leaves screen as it was passed in.
      index = i;
      return true;
    }
    if (!PointHitsPict(x, y, *p)) continue;
    index = i;
    // On a close-up, the hit reports the picture's own screen. On the scene, it reports the screen
    // the picture switches to.
    screen = screen > 1 ? p->screen : p->switchToScreen;
    return true;
  }
  return false;
}

int32_t PictMix_t::TakeHotspotScreen(PictSmall_t* pict) {
  auto it = std::find(hotspots.begin(), hotspots.end(), pict);
  // Only a listed picture that hides its hotspot is taken out, once. A repeat call, or a picture
  // that only switches screens, gives -1.
  if (it == hotspots.end() || !pict->hideHotspot) return -1;
  hotspots.erase(it);
  return pict->switchToScreen;
}

void PictMix_t::Draw() {
  // Still pictures draw first and pictures playing an effect after them, each group in list order,
  // so effects lie on top.
  for (PictSmall_t* pict : pictures)
    if (!pict->GetEffect()) pict->Draw(0, 0);
  for (PictSmall_t* pict : pictures)
    if (pict->GetEffect()) pict->Draw(0, 0);
}

void PictMix_t::Update(float dt) {
  for (PictSmall_t* pict : pictures) pict->UpdateEffect(dt);
}

void PictMix_t::ClearQuestDetectors() {
  for (SpecPictDetector_t* detector : questDetectors) {
    // Quest detectors are released before deletion; other detector kinds are only deleted.
    if (auto* quest = dynamic_cast<QuestDetector_t*>(detector)) quest->Release();
    delete detector;
  }
  questDetectors.clear();
}
