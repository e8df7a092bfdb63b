/*
 * Builds and runs scene pictures. PictSmallDesc_t::Load fills a description from an "Item"
 * element, the constructor copies it, Load fetches the atlas image and sets the scene rectangle,
 * and PlaceAt sets the screen rectangle that drawing and hit tests use. Effects are looked up by
 * name under "PictEffects" in main.xml and held in the raw, owned `effect` pointer. SetEffect
 * seeds an effect from the picture's rectangles, scale and angle, and UpdateEffect then advances
 * it each frame. When it ends, UpdateEffect starts the next chained effect or tells the listener.
 * An effect named before the image exists waits in pendingEffect until Load.
 */
#include "game/pictures/pictsmall.h"

#include <cmath>
#include <cstdio>

#include "core/base/drawparams.h"
#include "core/base/xform.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "game/data/gamedata.h"
#include "game/pictures/effholder.h"
#include "game/pictures/picteff.h"
#include "game/pictures/pictsmallanim.h"
#include "game/data/xmldocs.h"

namespace {

// Any nonzero integer sets the flag and 0 clears it; an absent or unreadable key leaves the flag
// as it was.
void ReadFlag(const TiXmlElement& e, const char* key, bool& flag) {
  int32_t value = 0;
  if (ReadIntAttr(&e, key, value)) flag = value != 0;
}

// An absent attribute leaves the text unchanged; a present but empty one clears it.
void ReadText(const TiXmlElement& e, const char* key, std::string& text) {
  if (const char* value = e.Attribute(key)) text = value;
}

// "pos" as "x,y" (its numbers logged with the element's file), else "x" and "y".
void ReadPosition(const TiXmlElement& e, int32_t& x, int32_t& y) {
  // "pos" wins only when both numbers parse. Otherwise x and y are read separately, and each keeps
  // its old value when absent.
  int32_t a = 0, b = 0;
  if (ScanInts(&e, "pos", {&a, &b}) == 2) {
    x = a;
    y = b;
    return;
  }
  ReadIntAttr(&e, "x", x);
  ReadIntAttr(&e, "y", y);
}

// Null when main.xml has no root, no "PictEffects" section or no child of that name; with
// duplicate names the first child wins.
const TiXmlElement* FindEffectDescription(const std::string& effectName) {
  const TiXmlElement* root = GetMainXml().RootElement();
  const TiXmlElement* effects = root ? root->FirstChildElement("PictEffects") : nullptr;
  return effects ? effects->FirstChildElement(effectName.c_str()) : nullptr;
}

// Ratio(128, 64) is 2. A zero divisor gives 1, so an empty source rectangle yields unit scale.
float Ratio(int32_t a, int32_t b) { return b != 0 ? static_cast<float>(a) / static_cast<float>(b) : 1.0f; }

}  // namespace

void PictSmallDesc_t::Load(const TiXmlElement& item) {
  ReadText(item, "name", name);
  ReadPosition(item, x, y);
  int32_t vis = 1;
  // Only 0 hides: any other value, or none, counts as 1.
  if (ReadIntAttr(&item, "vis", vis)) visible = vis != 0;
  ReadIntAttr(&item, "id", id);
  ReadFloatAttr(&item, "effscale", effectScale);
  ReadText(item, "Tool", tool);
  ReadText(item, "ForTool", forTool);
  ReadText(item, "DependOn", dependOn);
  ReadIntAttr(&item, "screen", screen);
  // switch_to_screen defaults to the screen just read, so this copy must follow the "screen" read:
  // screen="3" with no switch_to_screen gives 3.
  switchToScreen = screen;
  ReadIntAttr(&item, "switch_to_screen", switchToScreen);
  ReadFlag(item, "animation", animated);
  ReadIntAttr(&item, "visibleTypeDepend", visibleTypeDepend);
  ReadText(item, "UseIfActiveTool", useIfActiveTool);
  ReadFloatAttr(&item, "startAlpha", startAlpha);
  ReadIntAttr(&item, "typeDraw", typeDraw);
  ReadFlag(item, "CanSelect", canSelect);
  ReadFlag(item, "hide_hotspot", hideHotspot);
  ReadFlag(item, "HitByRect", hitByRect);
  ReadFlag(item, "PortalPict", portalPict);
  ReadFlag(item, "HideAfterEndEffect_IfTakingPartEffectOnly", hideAfterEndEffectPartOnly);
  ReadFlag(item, "NeedTutorExplanation", needTutorExplanation);
  ReadText(item, "ShowPictOnEndAnimation", showPictOnEndAnimation);
  ReadFlag(item, "HideOnEndAnimation", hideOnEndAnimation);
  ReadFlag(item, "NeedCaptureClick", needCaptureClick);
  int32_t threshold = 0;
  // Only the low 8 bits are kept, so 300 becomes 44.
  if (ReadIntAttr(&item, "SensitiveAlpha", threshold)) sensitiveAlpha = static_cast<uint8_t>(threshold & 0xFF);
}

PictSmall_t::PictSmall_t(const PictSmallDesc_t& d, bool loadMask)
    : name(d.name),
      alpha(d.startAlpha),
      visible(d.visible),
      id(d.id),
      effectScale(d.effectScale),
      tool(d.tool),
      forTool(d.forTool),
      dependOn(d.dependOn),
      visibleTypeDepend(d.visibleTypeDepend),
      screen(d.screen),
      switchToScreen(d.switchToScreen),
      useIfActiveTool(d.useIfActiveTool),
      typeDraw(d.typeDraw),
      canSelect(d.canSelect),
      hideHotspot(d.hideHotspot),
      hitByRect(d.hitByRect),
      hideAfterEndEffectPartOnly(d.hideAfterEndEffectPartOnly),
      portalPict(d.portalPict),
      needTutorExplanation(d.needTutorExplanation),
      showPictOnEndAnimation(d.showPictOnEndAnimation),
      hideOnEndAnimation(d.hideOnEndAnimation),
      needCaptureClick(d.needCaptureClick),
      sensitiveAlpha(d.sensitiveAlpha) {
  if (loadMask) maskImage = GetAtlasImage(GetAtlasSet(), name.c_str(), false, true);
}

PictSmall_t::~PictSmall_t() { delete effect; }

bool PictSmall_t::Load(const std::string&, int32_t x, int32_t y, bool useMask) {
  image = GetAtlasImage(GetAtlasSet(), name.c_str(), useMask, false);
  if (!image.IsValid()) {
    LogPrintf("Invalid texture name %s", name.c_str());
    return false;
  }
  // A 64 x 32 image at (10, 20) gives the scene rectangle (10, 20, 74, 52).
  sceneRect = TPixelRect(x, y, x + image.GetWidth(), y + image.GetHeight());
  if (!pendingEffect.empty()) {
    // The screen rectangle keeps its top-left but takes the image's size, so the waiting effect's
    // scale ratios see the real size.
    screenRect.right = screenRect.left + image.GetWidth();
    screenRect.bottom = screenRect.top + image.GetHeight();
    // The name is copied and cleared before SetEffect runs, so a waiting effect is tried only
    // once, whatever SetEffect returns.
    const std::string pending = pendingEffect;
    pendingEffect.clear();
    SetEffect(pending, nullptr, nullptr);
  }
  return true;
}

void PictSmall_t::PlaceAt(int32_t x, int32_t y) {
  if (image.IsValid())
    screenRect = TPixelRect(x, y, x + image.GetWidth(), y + image.GetHeight());
  else
    screenRect = TPixelRect(x, y, x + 1, y + 1);
}

// Coordinates truncate toward zero. If Load fails, the picture is still returned, with a 1 x 1
// screen rectangle. The caller owns the result; DeletePictSmall frees it.
PictSmall_t* PictSmall_t::CreateAt(const std::string& name, float x, float y) {
  PictSmallDesc_t desc;
  desc.name = name;
  desc.x = static_cast<int32_t>(x);
  desc.y = static_cast<int32_t>(y);
  auto* pict = new PictSmall_t(desc, false);
  pict->Load(name, desc.x, desc.y, false);
  pict->PlaceAt(desc.x, desc.y);
  return pict;
}

PictSmall_t* PictSmall_t::CreateFromXml(const TiXmlElement& element, bool load) {
  PictSmallDesc_t desc;
  ReadText(element, "name", desc.name);
  ReadFlag(element, "animation", desc.animated);
  ReadPosition(element, desc.x, desc.y);
  int32_t degrees = 0;
  ReadIntAttr(&element, "angle", degrees);
  std::string effectName;
  ReadText(element, "effect", effectName);
  // The "animation" flag picks the animated subclass, whose Load reads an animation XML file
  // instead of an atlas image.
  PictSmall_t* pict = desc.animated ? new PictSmallAnim_t(desc, false) : new PictSmall_t(desc, false);
  // Degrees to radians: 90 becomes about 1.5708.
  pict->angle = static_cast<float>(degrees) * 3.1415927410125732f / 180.0f;
  // With load false the image stays invalid, so PlaceAt gives a 1 x 1 rectangle and the effect
  // waits in pendingEffect.
  if (load) pict->Load(desc.name, desc.x, desc.y, false);
  pict->PlaceAt(desc.x, desc.y);
  // The effect starts from the placed picture; an image that comes later
  // (a later Load) takes the waiting effect then.
  pict->pendingEffect = effectName;
  if (!pict->pendingEffect.empty() && pict->image.IsValid()) {
    const std::string pending = pict->pendingEffect;
    pict->pendingEffect.clear();
    pict->SetEffect(pending, nullptr, nullptr);
  }
  return pict;
}

void PictSmall_t::Draw(float dx, float dy) {
  // A hidden or imageless picture draws nothing, even while an effect runs; with an effect, the
  // effect draws instead of the picture.
  if (!image.IsValid() || !visible) return;
  if (effect) {
    effect->Draw();
    return;
  }
  const float w = static_cast<float>(image.GetWidth()), h = static_cast<float>(image.GetHeight());
  TVec2 origin(w * 0.5f, h * 0.5f);
  // typeDraw 2 pivots at the bottom-right corner, 1 at the bottom centre, and any other value at
  // the centre.
  if (typeDraw == 2)
    origin = TVec2(w, h);
  else if (typeDraw == 1)
    origin = TVec2(w * 0.5f, h);
  // The anchor is only the pivot of scale and rotation: the drawing covers
  // exactly the rectangle that the hit tests use. Atlas frames are always
  // drawn about their centre.
  if (image.GetFrame()) origin = TVec2(w * 0.5f, h * 0.5f);
  // The scaled pivot is added to the top-left of the screen rectangle. For a 100-wide image at
  // left 10, scale 2 and a centre pivot, x is 10 + 50 * 2 = 110.
  const TVec2 position(static_cast<float>(screenRect.left) + dx + origin.x * scaleX,
                       static_cast<float>(screenRect.top) + dy + origin.y * scaleY);
  TDrawParams params(position, alpha, 1.0f, TDrawParams::kUseOrigin);
  params.transform.Scale(scaleX, scaleY);
  // Rotation is combined with the linear part only, after the scale.
  if (angle != 0) params.transform = MultiplyLinearPart(params.transform, MakeRotationXform(angle));
  params.origin = origin;
  image.Draw(params);
  // The next animation frame is laid over at half alpha, with the same placement.
  if (blendImage) {
    params.alpha = 0.5f;
    blendImage->Draw(params);
  }
}

bool PictSmall_t::HitTest(int32_t x, int32_t y) const {
  // Right and bottom edges are exclusive; inside the rectangle, the pixel test decides.
  if (x < screenRect.left || x >= screenRect.right || y < screenRect.top || y >= screenRect.bottom) return false;
  return HitsOpaquePixel(x, y);
}

bool PictSmall_t::HitsOpaquePixel(int32_t x, int32_t y) const {
  if (!image.IsValid()) return false;
  // The mask, when loaded, decides hits instead of the drawn image.
  const AtlasImage_t& tested = maskImage.IsValid() ? maskImage : image;
  // A scaled picture covers its screen rectangle: its own pixel lies at the
  // offset divided by the scale.
  const float sx = scaleX > 0 ? scaleX : 1.0f, sy = scaleY > 0 ? scaleY : 1.0f;
  // With scale 2, a point 21 pixels right of the left edge tests image column 10; scales of 0 or
  // below count as 1.
  const auto ix = static_cast<int32_t>(std::floor(static_cast<float>(x - screenRect.left) / sx));
  const auto iy = static_cast<int32_t>(std::floor(static_cast<float>(y - screenRect.top) / sy));
  return tested.IsOpaqueAt(ix, iy, sensitiveAlpha);
}

bool PictSmall_t::SetEffect(const std::string& effectName, TEffHolder_t* holder, const TVec2* target) {
  // Fails without changes while an effect runs or when no description has this name.
  if (effect) return false;
  const TiXmlElement* description = FindEffectDescription(effectName);
  if (!description) return false;
  auto* e = new PictEff_t();
  e->name = effectName.c_str();
  e->basePos = TVec2(static_cast<float>(screenRect.left), static_cast<float>(screenRect.top));
  e->srcHeight = sceneRect.bottom - sceneRect.top;
  e->srcWidth = sceneRect.right - sceneRect.left;
  // A hidden picture becomes visible, but its effect starts at alpha 0.
  if (!visible) {
    e->SetAlpha(0);
    visible = true;
  }
  if (effectScale != 1.0f) e->zoomFactor = effectScale;
  e->image = image;
  const int32_t screenW = screenRect.right - screenRect.left, screenH = screenRect.bottom - screenRect.top;
  // Scale is screen size over scene size: a 64-wide source shown 128 wide gives x scale 2.
  e->scale = TVec2(Ratio(screenW, e->srcWidth), Ratio(screenH, e->srcHeight));
  e->size = TVec2(static_cast<float>(screenW), static_cast<float>(screenH));
  e->angle = angle;
  // Copies basePos into curPos, so basePos must already be set.
  e->ResetOffset();
  e->Load(*description);
  e->listener = holder;
  if (target) e->moveTarget = *target;
  effect = e;
  return true;
}

// Replaces any earlier chain and starts its first entry at once.
bool PictSmall_t::SetEffectChain(const std::vector<std::pair<std::string, TVec2>>& chain, TEffHolder_t* holder) {
  effectChain = chain;
  effectChainHolder = holder;
  return StartNextChainedEffect();
}

bool PictSmall_t::StartNextChainedEffect() {
  if (effectChain.empty() || !effectChainHolder) return false;
  // A copy, because the erase below destroys the front entry. The entry is consumed even if
  // starting it then fails.
  const auto [effectName, target] = effectChain.front();
  effectChain.erase(effectChain.begin());
  // Without a running effect the entry goes through SetEffect. Otherwise the new effect inherits
  // position, size, scale, alpha and angle, so it carries on from where the old one stopped. The
  // old effect is deleted without its listener being told.
  if (!effect) return SetEffect(effectName, effectChainHolder, &target);
  const TiXmlElement* description = FindEffectDescription(effectName);
  if (!description) return false;
  auto* next = new PictEff_t();
  next->name = effectName.c_str();
  next->basePos = effect->basePos;
  next->srcHeight = effect->srcHeight;
  next->srcWidth = effect->srcWidth;
  next->scale = effect->scale;
  next->zoomFactor = effect->zoomFactor;
  next->curPos = effect->curPos;
  next->size = effect->size;
  next->image = effect->image;
  next->alpha = effect->alpha;
  next->angle = effect->angle;
  next->listener = effectChainHolder;
  next->moveTarget = target;
  next->Load(*description);
  delete effect;
  effect = next;
  return true;
}

void PictSmall_t::UpdateEffect(float dt) {
  // An effect kept after finishing is never updated again; only ReleaseEffect frees it.
  if (!effect || effect->finishedKept) return;
  if (!effect->Update(dt)) return;
  if (StartNextChainedEffect()) return;
  PictEff_t* ended = effect;
  bool keep = true;
  if (TEffHolder_t* listener = ended->listener) {
    // Cleared before the call, so each listener is told at most once per effect.
    ended->listener = nullptr;
    listener->OnEffect(this, ended->name.CStr(), keep);
    // The listener may have released the effect itself.
    if (effect != ended) return;
  }
  // With keep left true the ended effect is deleted. A listener that sets it false keeps the
  // effect, marked finished, so it goes on drawing.
  if (keep) {
    delete effect;
    effect = nullptr;
  } else {
    effect->finishedKept = true;
  }
}

void PictSmall_t::ReleaseEffect() {
  delete effect;
  effect = nullptr;
}

// Records the stop flag and stops the inherited sound; the frame index is ignored here.
void PictSmall_t::ShowFrame(bool stop, int32_t) {
  stopAnimation = stop;
  Stop();
}

// Deletes through the virtual destructor, so animated pictures free their frames too.
void DeletePictSmall(PictSmall_t* pict) { delete pict; }
