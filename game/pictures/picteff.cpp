/*
 * Runs a picture's timed animation built from an XML element whose children each become one
 * elementary effect. PictEff_t holds the shared state: a clock, alpha, scale, angle, base and
 * current position, and a move target. Update advances the clock and steps every effect, and each
 * effect writes interpolated values back into that state; Draw then renders the picture with them.
 * A rotate3D child takes the image over, after which Draw leaves drawing to the effects, which
 * render a lit mesh. Update's result tells the caller when the whole animation is done.
 */
#include "game/pictures/picteff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/base/drawparams.h"
#include "core/base/xform.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "game/data/xmldocs.h"

namespace {

// The data's turn unit: 360 is half a turn.
constexpr float kTurnScale = 3.1415925f / 360.0f;

// A missing attribute and any value other than exactly 1 both read as false.
bool ReadFlagIsOne(const TiXmlElement& element, const char* name) {
  int32_t value = 0;
  return ReadIntAttr(&element, name, value) && value == 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Elementary effects

void PictEff_t::Eff_t::Step() {
  const float clock = owner->clock;
  // Start fires on the first step after the clock passes t1. Apply then runs until t1 + dur, and
  // the next step after that marks the effect finished.
  if (t1 < clock && !started && !finished) {
    started = true;
    Start();
  } else if ((clock <= t1 + dur && started && !finished) || (needCycle && started)) {
    // A cycling effect is left alone until it has captured its start values.
    Apply();
  } else if (started && !finished) {
    finished = true;
    started = false;
  }
}

// Example: t1 1, dur 2 and a clock of 2 give 0.5. A zero duration jumps straight to the end value.
float PictEff_t::Eff_t::Fraction() const { return dur > 0 ? (owner->clock - t1) / dur : 1.0f; }

void PictEff_t::Eff_t::LoadTimes(const TiXmlElement& element) {
  ReadFloatAttr(&element, "t1", t1);
  // A missing t2 defaults to t1, so the duration is 0.
  float t2 = t1;
  ReadFloatAttr(&element, "t2", t2);
  dur = t2 - t1;
}

void PictEff_t::AlphaEff_t::Load(const TiXmlElement& element) {
  ReadFloatAttr(&element, "t1", t1);
  float t2 = 0;
  ReadFloatAttr(&element, "t2", t2);
  // Without an "al" attribute, the target is the picture's current alpha.
  targetAlpha = owner->alpha;
  ReadIntAttr(&element, "al", targetAlpha);
  ReadFloatAttr(&element, "tIdle", tIdle);
  int32_t cycle = 0;
  ReadIntAttr(&element, "needCycle", cycle);
  needCycle = cycle != 0;
  startAlpha = owner->alpha;
  // A t2 of 0 (or a missing t2) applies the target at load time instead of fading.
  if (t2 == 0) {
    owner->alpha = targetAlpha;
  } else {
    dur = t2 - t1;
  }
}

void PictEff_t::AlphaEff_t::Start() {
  startAlpha = owner->alpha;
  owner->curPos = owner->basePos;
}

void PictEff_t::AlphaEff_t::Apply() {
  // The fade finishes tIdle before the effect's end. Example: dur 2 and tIdle 0.5 fade over 1.5
  // and then hold for 0.5.
  const float d = dur - tIdle;
  if (d == 0) return;
  float f = (owner->clock - t1) / d;
  // The turn of a cycle comes before the end test: past the end the value
  // would otherwise hold for good.
  if (needCycle && owner->clock - t1 >= dur) {
    // Each cycle fades back the other way, starting from the current clock.
    std::swap(startAlpha, targetAlpha);
    t1 = owner->clock;
    f = 0;
  }
  if (f > 1) return;
  // The result is truncated to an integer and may leave 0..255. Draw clamps it.
  owner->alpha = startAlpha + static_cast<int32_t>(f * static_cast<float>(targetAlpha - startAlpha));
}

void PictEff_t::SizeEff_t::Load(const TiXmlElement& element) {
  LoadTimes(element);
  ReadFloatAttr(&element, "kx", kx);
  ReadFloatAttr(&element, "ky", ky);
  const float zoom = owner->zoomFactor;
  // A non-unit zoom factor replaces the data's factor: growth uses zoom and shrinking uses its
  // inverse. Only kx decides the direction, and a kx of exactly 1 is left as it is.
  if (zoom != 1 && zoom != 0) {
    if (kx > 1) kx = ky = zoom;
    else if (kx < 1) kx = ky = 1 / zoom;
  }
}

void PictEff_t::SizeEff_t::Start() {
  startScale = owner->scale;
  // Relative to the scale at start time. Example: scale 1 and kx 2 give 1.5 halfway through.
  targetScale = TVec2(kx * startScale.x, ky * startScale.y);
  Apply();
}

void PictEff_t::SizeEff_t::Apply() {
  const float f = Fraction();
  owner->scale = TVec2(startScale.x + f * (targetScale.x - startScale.x),
                       startScale.y + f * (targetScale.y - startScale.y));
  owner->curPos = owner->basePos;
}

void PictEff_t::SizeAbsEff_t::Load(const TiXmlElement& element) {
  LoadTimes(element);
  ReadFloatAttr(&element, "sizeW", sizeW);
  ReadFloatAttr(&element, "sizeH", sizeH);
}

void PictEff_t::SizeAbsEff_t::Start() {
  startScale = owner->scale;
  // An empty axis of the displayed size gives no factor.
  const TVec2& shown = owner->size;
  float k = 1;
  // Fits the picture inside sizeW by sizeH while keeping its proportions. Example: shown 200x100
  // into 100x100 gives min(0.5, 1) = 0.5.
  if (shown.x > 0 && shown.y > 0) k = std::min(sizeW / shown.x, sizeH / shown.y);
  else if (shown.x > 0) k = sizeW / shown.x;
  else if (shown.y > 0) k = sizeH / shown.y;
  kx = ky = k;
  targetScale = TVec2(k * startScale.x, k * startScale.y);
  Apply();
}

void PictEff_t::ShiftEff_t::Load(const TiXmlElement& element) {
  LoadTimes(element);
  if (const char* text = element.Attribute("shiftXY")) {
    float sx = 0, sy = 0;
    // The shift is only changed when both numbers parse.
    if (ScanFloats(text, {&sx, &sy}) == 2) shift = TVec2(sx, sy);
  }
  int32_t cycle = 0;
  ReadIntAttr(&element, "needCycle", cycle);
  needCycle = cycle != 0;
  // Taken again in Start, since other effects may move the picture before this one begins.
  startPos = owner->basePos;
}

void PictEff_t::ShiftEff_t::Start() {
  startPos = owner->basePos;
  Apply();
}

void PictEff_t::ShiftEff_t::Apply() {
  if (dur == 0) return;
  // Each cycle reverses the shift and restarts the clock from the current time.
  if (needCycle && owner->clock - t1 >= dur) {
    // Back from where it stopped.
    shift = TVec2(-shift.x, -shift.y);
    t1 = owner->clock;
    // startPos becomes the point just reached. Example: from (0,0) with shift (10,0), the way back
    // starts near (10,0) with shift (-10,0).
    std::swap(startPos, owner->basePos);
  }
  const float f = (owner->clock - t1) / dur;
  owner->basePos = TVec2(startPos.x + f * shift.x, startPos.y + f * shift.y);
  owner->curPos = owner->basePos;
}

void PictEff_t::RotEff_t::Load(const TiXmlElement& element) {
  LoadTimes(element);
  float value = 0;
  // Example: an angle of 180 in the data gives about pi/2 radians.
  if (ReadFloatAttr(&element, "angle", value)) turn = value * kTurnScale;
}

void PictEff_t::RotEff_t::Start() {
  startAngle = owner->angle;
  targetAngle = startAngle + turn;
  Apply();
}

void PictEff_t::RotEff_t::Apply() {
  owner->angle = startAngle + Fraction() * (targetAngle - startAngle);
  owner->curPos = owner->basePos;
}

// A fixed duration, so a move counts toward the end time computed in Load. The move itself ends on
// arrival, not on a timer.
PictEff_t::MoveEff_t::MoveEff_t(PictEff_t* owner) : Eff_t(owner) { dur = 0.5f; }

void PictEff_t::MoveEff_t::Load(const TiXmlElement& element) {
  ReadFloatAttr(&element, "t1", t1);
  ReadFloatAttr(&element, "speed", speed);
  breakAll = ReadFlagIsOne(element, "break_all_eff");
  ReadFloatAttr(&element, "shiftDstX", shiftDst.x);
  ReadFloatAttr(&element, "shiftDstY", shiftDst.y);
}

void PictEff_t::MoveEff_t::Step() {
  // There is no time limit here: Apply runs until it sets finished, and the next step clears
  // started.
  if (owner->clock > t1 && !started && !finished) {
    started = true;
    Start();
  } else if (started && !finished) {
    Apply();
  } else if (started) {
    started = false;
  }
}

void PictEff_t::MoveEff_t::Start() {
  startPos = owner->basePos;
  // The target accumulates, so successive moves chain from each other's destination.
  owner->moveTarget += shiftDst;
  direction = owner->moveTarget - startPos;
  // Kept squared so Apply can compare against a squared distance without a square root.
  distance = direction.LengthSquared();
  direction.Normalize();
  Apply();
}

void PictEff_t::MoveEff_t::Apply() {
  const float e = owner->clock - t1;
  // Speed is in pixels per clock unit, measured along the unit direction.
  owner->basePos = startPos + direction * (e * speed);
  // A picture already at its target has arrived.
  if (distance == 0 || (owner->basePos - startPos).LengthSquared() > distance) {
    owner->basePos = owner->moveTarget;
    finished = true;
  }
  owner->curPos = owner->basePos;
}

// ---------------------------------------------------------------------------
// The turning mesh

PictEff_t::Rot3DEff_t::Rot3DEff_t(PictEff_t* owner, const AtlasImage_t& picture, const TVec2& position)
    : RotEff_t(owner), image(picture) {
  // The quad is placed at the picture's position at load time and sized to the image.
  const float w = static_cast<float>(image.GetWidth()), h = static_cast<float>(image.GetHeight());
  corners[0] = position;
  corners[1] = TVec2(position.x + w, position.y);
  corners[2] = TVec2(position.x + w, position.y + h);
  corners[3] = TVec2(position.x, position.y + h);
}

void PictEff_t::Rot3DEff_t::Load(const TiXmlElement& element) {
  RotEff_t::Load(element);
  ReadFloatAttr(&element, "tIdle", tIdle);
  ReadIntAttr(&element, "lastColumnShiftOfTexture", lastColumnShiftOfTexture);
  char key[32];
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      TVec2& offset = offsets[c * kRows + r];
      offset = TVec2();
      // Column 3 folds onto column 2 unless the right-hand strip unrolls.
      const bool copiesColumn2 = c == 3 && lastColumnShiftOfTexture > 0;
      std::snprintf(key, sizeof key, "dx%d%d", c, r);
      if (!ReadFloatAttr(&element, key, offset.x) && copiesColumn2) offset.x = offsets[2 * kRows + r].x;
      std::snprintf(key, sizeof key, "dy%d%d", c, r);
      if (!ReadFloatAttr(&element, key, offset.y) && copiesColumn2) offset.y = offsets[2 * kRows + r].y;
    }
  }
  // The mesh is built at load, so it can be drawn before the effect's start time.
  Start();
}

void PictEff_t::Rot3DEff_t::Start() {
  startAngle = 0;
  targetAngle = turn;
  currentAngle = 0;
  BuildGrid();
}

void PictEff_t::Rot3DEff_t::BuildGrid() {
  // The quad's corners map into the texture that holds the image.
  float u0 = texRect[0].x, v0 = texRect[0].y, u1 = texRect[1].x, v1 = texRect[1].y;
  image.MapTexCoord(u0, v0);
  image.MapTexCoord(u1, v1);
  const float x0 = corners[0].x, y0 = corners[0].y;
  const float stepX = (corners[1].x - corners[0].x) / 2, stepY = (corners[3].y - corners[0].y) / 2;
  const float stepU = (u1 - u0) / 2, stepV = (v1 - v0) / 2;
  const int32_t s = lastColumnShiftOfTexture;
  const int32_t textureWidth = image.GetTextureSize().first;
  // The strip width in pixels converted to texture coordinates. A zero texture width gives 0.
  const float strip = textureWidth > 0 ? static_cast<float>(s) / static_cast<float>(textureWidth) : 0.0f;

  float xs[kColumns], us[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    // Columns 2 and above all sit on the right edge until the strip shift moves them.
    const float k = static_cast<float>(std::min(c, 2));
    xs[c] = x0 + k * stepX;
    us[c] = u0 + k * stepU;
  }
  if (s > 0) {
    // A positive shift pulls columns 2 and 3 in from the right by s pixels, with texture
    // coordinates to match.
    xs[2] = xs[3] = x0 + 2 * stepX - static_cast<float>(s);
    us[2] = u0 + 2 * stepU - strip;
  } else if (s < 0) {
    // A negative shift moves the left-hand columns right by -s pixels and spreads the rest evenly
    // to the right edge.
    xs[0] = xs[1] = x0 - static_cast<float>(s);
    us[1] = u0 - strip;
    xs[2] = x0 + stepX;
    us[2] = u0 + stepU;
    xs[3] = x0 + 2 * stepX;
    us[3] = u0 + 2 * stepU;
  }
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      const float k = static_cast<float>(r);
      grid[c * kRows + r] = TVertex{xs[c], y0 + k * stepY, 0, 0, 0, 1, us[c], v0 + k * stepV};
    }
  }
  BuildMesh();
}

void PictEff_t::Rot3DEff_t::BuildMesh() {
  auto at = [this](int c, int r) { return grid[c * kRows + r]; };
  for (int r = 0; r < kRows - 1; ++r) {
    for (int c = 0; c < kColumns - 1; ++c) {
      // Each cell takes two triangles, which is 6 vertices. Cells are laid out row by row.
      TVertex* v = mesh + 24 * r + 6 * c;
      v[0] = at(c, r);
      v[1] = at(c + 1, r);
      v[2] = at(c, r + 1);
      v[3] = at(c + 1, r);
      v[4] = at(c + 1, r + 1);
      v[5] = at(c, r + 1);
    }
  }
}

void PictEff_t::Rot3DEff_t::Apply() {
  const float d = dur - tIdle;
  if (d == 0) return;
  const float f = (owner->clock - t1) / d;
  if (f > 1) return;
  currentAngle = startAngle + f * (targetAngle - startAngle);
  // At angle 0 the normal faces the light along -z, giving full diffuse light. A quarter turn
  // makes it edge-on and dark.
  TVec3 normal(-std::sin(currentAngle), 0, std::cos(currentAngle));
  normal.Normalize();
  for (int i = 0; i < kColumns * kRows; ++i) {
    grid[i].nx = normal.x;
    grid[i].ny = normal.y;
    grid[i].nz = normal.z;
    // Offsets are added on every Apply, so they act as a per-step displacement that accumulates,
    // not as a fixed shape.
    grid[i].x += offsets[i].x;
    grid[i].y += offsets[i].y;
  }
  BuildMesh();
}

void PictEff_t::Rot3DEff_t::Draw() { DrawLitMesh(image, mesh, kMeshVertices, 0); }

void DrawLitMesh(const AtlasImage_t& image, TVertex* vertices, uint32_t count, int32_t blendMode) {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  TLightDesc light;
  light.position = TVec3(0, 0, 1);
  light.direction = TVec3(0, 0, -1);
  // White diffuse light along -z, so each vertex's brightness follows its normal.
  light.diffuse = TRgbaColor(1, 1, 1, 1);
  light.ambient = TRgbaColor(0, 0, 0, 1);
  renderer->SetLight(0, &light);
  renderer->SetAmbientLight(TRgbaColor(1, 1, 1, 1));
  image.ApplyTexture(*renderer);
  renderer->SetBlendMode(blendMode);
  TVertexSet set;
  set.InitFormat0(reinterpret_cast<float*>(vertices), count);
  renderer->DrawVertices(4, set);
  // Blending is put back to the default afterward.
  renderer->SetBlendMode(0);
}

// ---------------------------------------------------------------------------
// The picture state

PictEff_t::PictEff_t() = default;
PictEff_t::~PictEff_t() = default;

bool PictEff_t::Load(const TiXmlElement& element) {
  // A time above -1 sets a hard limit for Update.
  ReadFloatAttr(&element, "time", time);
  if (ReadFlagIsOne(element, "keepZOrder")) keepZOrder = true;
  if (ReadFlagIsOne(element, "drawOverAll")) drawOverAll = true;
  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string kind = child->Value();
    std::unique_ptr<Eff_t> effect;
    if (kind == "alpha") {
      effect = std::make_unique<AlphaEff_t>(this);
    } else if (kind == "size") {
      effect = std::make_unique<SizeEff_t>(this);
    } else if (kind == "shift") {
      effect = std::make_unique<ShiftEff_t>(this);
    } else if (kind == "move") {
      effect = std::make_unique<MoveEff_t>(this);
    } else if (kind == "rotate3D") {
      // The effect takes the image, and clearing it makes Draw hand drawing to the effects.
      effect = std::make_unique<Rot3DEff_t>(this, image, curPos);
      image = AtlasImage_t();
    } else if (kind == "rotate") {
      effect = std::make_unique<RotEff_t>(this);
    } else if (kind == "sizeAbs") {
      effect = std::make_unique<SizeAbsEff_t>(this);
    } else {
      // Unknown child kinds are skipped without a message.
      continue;
    }
    effect->Load(*child);
    effects.push_back(std::move(effect));
  }
  endTime = 0;
  // The latest t1 + dur over all effects. Update uses it to decide when the animation is over.
  for (const auto& effect : effects) endTime = std::max(endTime, effect->t1 + effect->dur);
  return true;
}

bool PictEff_t::Update(float dt) {
  clock += dt;
  // Passing the time limit undoes this step's advance and reports the animation as done without
  // stepping any effect.
  if (time > -1 && time < clock) {
    // The clock stays below the limit.
    clock -= dt;
    return true;
  }
  for (const auto& effect : effects) effect->Step();
  // With a time limit set, only that limit ends the animation.
  if (time >= 0) return false;
  if (endTime < clock) {
    // After the last end time, the animation is done once no effect is still running.
    return std::none_of(effects.begin(), effects.end(), [](const auto& e) { return e->started; });
  }
  // Before the end time, a finished move flagged break_all_eff ends everything early.
  return std::any_of(effects.begin(), effects.end(), [](const auto& e) { return e->finished && e->breakAll; });
}

bool PictEff_t::SkipWait() {
  float first = -1;
  for (const auto& effect : effects)
    if (!effect->started && !effect->finished && effect->t1 > clock && (first < 0 || effect->t1 < first))
      first = effect->t1;
  // False when nothing is waiting, and the clock is then left unchanged.
  if (first < 0) return false;
  clock = first;
  return true;
}

void PictEff_t::Draw() {
  if (!image.IsValid()) {
    for (const auto& effect : effects) effect->Draw();
    return;
  }
  // Alpha is not limited while effects run; drawing keeps it in range.
  const float opacity = static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f;
  // The picture is drawn about its centre, so scaling and rotation keep it in place.
  TDrawParams params(TVec2(curPos.x + size.x / 2, curPos.y + size.y / 2), opacity, scale.x, TDrawParams::kUseOrigin);
  params.origin = TVec2(static_cast<float>(image.GetWidth()) / 2, static_cast<float>(image.GetHeight()) / 2);
  if (angle != 0) params.transform = MakeRotationXform(angle) * params.transform;
  if (scale.x != scale.y) {
    // With unequal axes, the parameters are rebuilt at curPos with the two scales, so the rotation
    // and centring set above are not used.
    params = TDrawParams(curPos, opacity, 1, TDrawParams::kUseOrigin);
    params.transform.Scale(scale.x, scale.y);
  }
  image.Draw(params);
}
