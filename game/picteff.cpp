/*
 * The effect state a picture keeps: it loads its time limit and flags from XML, advances a clock
 * until the effect ends, and draws the image centred on its box.
 */
#include "game/picteff.h"

#include "core/base/drawparams.h"
#include "game/xmldocs.h"

bool PictEff_t::Load(const TiXmlElement& element) {
  ReadFloatAttr(&element, "time", time);
  int32_t flag = 0;
  if (ReadIntAttr(&element, "keepZOrder", flag)) keepZOrder = flag == 1;
  if (ReadIntAttr(&element, "drawOverAll", flag)) drawOverAll = flag == 1;
  endTime = 0;
  return true;
}

bool PictEff_t::Update(float dt) {
  clock += dt;
  // A time above -1 is a limit: with time 2, clock 1.9 and dt 0.2 the step is undone and true
  // returned; a time of -1 or less ends once the clock passes endTime.
  if (time > -1 && time < clock) {
    clock -= dt;  // the clock stays below the limit
    return true;
  }
  if (time >= 0) return false;
  return endTime < clock;
}

void PictEff_t::Draw() {
  if (!image.IsValid()) return;
  TDrawParams params(TVec2(curPos.x + size.x / 2, curPos.y + size.y / 2), static_cast<float>(alpha) / 255.0f,
                     scale.x, TDrawParams::kUseOrigin);
  params.origin = TVec2(static_cast<float>(image.GetWidth()) / 2, static_cast<float>(image.GetHeight()) / 2);
  if (angle != 0) params.transform = MakeRotationXform(angle) * params.transform;
  image.Draw(params);
}
