/*
 * Loads a particle emitter's settings from one ini section and runs it. FireAt places and restarts
 * the emitter. Each Update first ages and culls particles and emits new ones (Emit, then EmitOne),
 * then integrates motion and colour (MoveParticles). Render draws each live particle as a lit,
 * textured quad. Every random choice comes from one fixed table shared by all systems through a
 * 16-bit cursor, so a run repeats exactly if the cursor is saved and restored. The in-turn
 * texture-rectangle counter is shared by all systems in the same way.
 */
#include "game/pictures/iniparticlesystem.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "backend/angles.h"
#include "backend/gfxdevice.h"
#include "core/base/mersennetwister.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/base/xform.h"
#include "core/files/log.h"
#include "core/graphics/displayhandler.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/texturedata.h"
#include "core/graphics/vertexset.h"
#include "game/data/descriptors.h"
#include "game/data/xmldocs.h"
#include "game/data/inifile.h"

namespace {

constexpr int32_t kTableSize = 65536;
constexpr float kRandMax = 32767.0f;
constexpr int32_t kAdditive = 2;
constexpr float kMinAlpha = 0.005f;

// The cursor is 16 bits and the table has 65536 entries, so incrementing past the last entry wraps
// to index 0 and a read never leaves the table.
struct RandomTable {
  int32_t values[kTableSize];
  uint16_t cursor = 0;
  // A fixed-seed generator: the same table in every run, whatever else
  // seeds the program's own generator.
  RandomTable() {
    TMersenneTwister generator;
    // Shifting right by 17 keeps the top 15 bits, which gives the 0..32767 range that kRandMax
    // divides by.
    for (int32_t& v : values) v = static_cast<int32_t>(generator.Next() >> 17);
  }
};

// Built on first use, so the table costs nothing until a particle system draws from it.
RandomTable& Table() {
  static RandomTable table;
  return table;
}

// One counter for every system, so systems that pick rectangles in turn advance each other's
// sequence.
int32_t& RectCounter() {
  static int32_t counter = 0;
  return counter;
}

// The "x,y,w,h" texture rectangles: exactly three places where a digit is
// directly followed by a comma.
bool HasThreeNumberCommas(const char* text) {
  int commas = 0;
  // The test looks at a character and the one after it, so the loop stops one character before the
  // terminator. A trailing "5," still counts.
  for (const char* p = text; p[0] && p[1]; ++p) {
    if (std::isdigit(static_cast<unsigned char>(p[0])) && p[1] == ',') {
      if (++commas > 3) return false;
    }
  }
  return commas == 3;
}

// Seconds from the file as whole hundredths, truncated; out-of-range values
// are held at the int32 limits.
int32_t ToHundredths(float seconds) {
  // Example: 1.5 seconds gives 150, and 0.019 gives 1 after truncation.
  const float v = seconds * 100.0f;
  // NaN is the only value that compares unequal to itself. It becomes 0 rather than going through
  // an undefined float-to-int conversion.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

float RandomBetween(float start, float end, float variation) {
  // Picks from a band that starts at start and covers the fraction variation of the way to end.
  // Example: start 1, end 3, variation 0.5 gives a value from 1 to 2.
  return TableRandomFloat(start, start + (end - start) * variation);
}

}  // namespace

// Reads the entry under the cursor and then advances it, so every call uses up one table slot.
int32_t TableRandomDraw() {
  RandomTable& t = Table();
  return t.values[t.cursor++];
}

// A draw of 0 gives a and a draw of 32767 gives b. Draws in between scale linearly.
float TableRandomFloat(float a, float b) { return a + (b - a) / kRandMax * static_cast<float>(TableRandomDraw()); }

int32_t TableRandomValue(uint16_t index) { return Table().values[index]; }
uint16_t GetTableRandomCursor() { return Table().cursor; }
void SetTableRandomCursor(uint16_t cursor) { Table().cursor = cursor; }
void SetIniParticleRectCounter(int32_t value) { RectCounter() = value; }

IniParticleSystem_t::IniParticleSystem_t(const IniFile_t& ini, const char* section,
                                         const std::shared_ptr<TTexture>& texture)
    : name_(section ? section : "") {
  info_.texture = texture;
  Load(ini, section, texture);
}

IniParticleSystem_t::~IniParticleSystem_t() = default;

bool IniParticleSystem_t::Load(const IniFile_t& ini, const char* section, const std::shared_ptr<TTexture>& texture) {
  // A null section name is treated the same as a missing section.
  const IniSection* s = section ? ini.FindSection(section) : nullptr;
  if (!s) {
    LogPrintf("ERROR: No particle section [%s] in the ini file", section ? section : "");
    info_.texture.reset();
    return false;
  }
  IniParticleInfo& i = info_;
  // Every key falls back to the value already held, so a second Load over the same object keeps
  // settings the section leaves out.
  i.emission = s->GetInt("nEmission", i.emission);
  const float lifetime = s->GetFloat("fLifetime", -1.0f);
  // Only an explicit or absent -1 means endless. Any other value, including 0, becomes a finite
  // lifetime in hundredths.
  i.lifetime = lifetime == -1.0f ? -1 : ToHundredths(lifetime);
  // The default goes through seconds and back. Example: 100 hundredths becomes 1.0 s, then 100
  // again.
  i.particleLifeMin = ToHundredths(s->GetFloat("fParticleLifeMin", static_cast<float>(i.particleLifeMin) / 100.0f));
  i.particleLifeMax = ToHundredths(s->GetFloat("fParticleLifeMax", static_cast<float>(i.particleLifeMax) / 100.0f));
  i.direction = s->GetFloat("fDirection", i.direction);
  i.spread = s->GetFloat("fSpread", i.spread);
  i.relative = s->GetInt("bRelative", 0) == 1;
  i.speedMin = s->GetFloat("fSpeedMin", i.speedMin);
  i.speedMax = s->GetFloat("fSpeedMax", i.speedMax);
  i.gravityMin = s->GetFloat("fGravityMin", i.gravityMin);
  i.gravityMax = s->GetFloat("fGravityMax", i.gravityMax);
  i.radialAccelMin = s->GetFloat("fRadialAccelMin", i.radialAccelMin);
  i.radialAccelMax = s->GetFloat("fRadialAccelMax", i.radialAccelMax);
  i.tangentialAccelMin = s->GetFloat("fTangentialAccelMin", i.tangentialAccelMin);
  i.tangentialAccelMax = s->GetFloat("fTangentialAccelMax", i.tangentialAccelMax);
  i.sizeStart = s->GetFloat("fSizeStart", i.sizeStart);
  i.sizeEnd = s->GetFloat("fSizeEnd", i.sizeEnd);
  i.sizeVar = s->GetFloat("fSizeVar", i.sizeVar);
  i.spinStart = s->GetFloat("fSpinStart", i.spinStart);
  i.spinEnd = s->GetFloat("fSpinEnd", i.spinEnd);
  i.spinVar = s->GetFloat("fSpinVar", i.spinVar);
  i.colorStart.r = s->GetFloat("colColorStartR", i.colorStart.r);
  i.colorStart.g = s->GetFloat("colColorStartG", i.colorStart.g);
  i.colorStart.b = s->GetFloat("colColorStartB", i.colorStart.b);
  i.colorStart.a = s->GetFloat("colColorStartA", i.colorStart.a);
  i.colorEnd.r = s->GetFloat("colColorEndR", i.colorEnd.r);
  i.colorEnd.g = s->GetFloat("colColorEndG", i.colorEnd.g);
  i.colorEnd.b = s->GetFloat("colColorEndB", i.colorEnd.b);
  i.colorEnd.a = s->GetFloat("colColorEndA", i.colorEnd.a);
  i.colorVar = s->GetFloat("fColorVar", i.colorVar);
  i.alphaVar = s->GetFloat("fAlphaVar", i.alphaVar);
  // Any nonzero draw mode selects additive blending. There is no third mode.
  i.blendMode = s->GetInt("iDrawMode", 0) != 0 ? kAdditive : 0;
  i.texture = texture;
  i.randomRect = s->GetInt("bUseRandomRect", 1) == 1;

  const int32_t width = texture ? texture->GetWidth() : 0;
  const int32_t height = texture ? texture->GetHeight() : 0;
  i.textureRects.clear();
  // The rectangles' bounded numbers are told as the ini file's.
  const datanumber::FileScope numbers(s->file.c_str());
  // Rectangles are read as TextureRect0, TextureRect1 and so on until the first key that is
  // missing or empty. A gap in the numbering ends the list, while a malformed or out-of-range
  // entry is skipped and reading goes on.
  for (int n = 0;; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "TextureRect%d", n);
    TSharedString value;
    s->GetString(key, "", value);
    if (value.IsEmpty()) break;
    TPixelRect r;
    if (!HasThreeNumberCommas(value.CStr()) || !ParseRectText(value.CStr(), r)) {
      LogPrintf("ERROR: Particle section [%s]: %s \"%s\" is not x,y,w,h", name_.c_str(), key, value.CStr());
      continue;
    }
    // Checked against the texture size at load time. With no texture, width and height are 0, so
    // only an empty rectangle at the origin passes.
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) {
      LogPrintf("ERROR: Particle section [%s]: %s \"%s\" lies outside the texture", name_.c_str(), key,
                value.CStr());
      continue;
    }
    i.textureRects.push_back({r.left, r.top, r.right, r.bottom});
  }
  sourceAreaSize_.x = s->GetFloat("SrcAreaSizeX", 0);
  sourceAreaSize_.y = s->GetFloat("SrcAreaSizeY", 0);
  sourceAreaType_ = s->GetInt("SrcAreaType", 0);
  return true;
}

void IniParticleSystem_t::FireAt(float x, float y) {
  location_ = previousLocation_ = TVec2(x, y);
  stopped_ = false;
  // An endless system keeps age_ at -1, which Emit reads as "never stop".
  age_ = info_.lifetime == -1 ? -1.0f : 0.0f;
}

void IniParticleSystem_t::Update(int32_t ms) {
  Emit(ms);
  MoveParticles(ms);
}

void IniParticleSystem_t::Emit(int32_t ms) {
  // Ages count in hundredths of a second. Example: 16 ms is 1.6.
  const float step = static_cast<float>(ms) * 0.1f;
  if (age_ >= 0) {
    age_ += step;
    // Once stopped, emission ends but live particles keep ageing until they die.
    if (static_cast<float>(info_.lifetime) <= age_) stopped_ = true;
  }
  for (int32_t n = 0; n < count_;) {
    IniParticle& p = particles_[n];
    p.age += step;
    if (static_cast<float>(p.terminalAge) <= p.age) {
      // Swap-remove: the last particle fills the slot, and n is not advanced, so the particle
      // moved into this slot is checked on the next pass.
      p = particles_[--count_];  // the moved particle is examined next
    } else {
      ++n;
    }
  }
  if (!stopped_) {
    // Fractional particles carry over between frames. Example: 50 per second at 16 ms gives 0.8,
    // so nothing is emitted. The next frame gives 1.6, so one particle is emitted and 0.6 is
    // carried.
    const float wanted = static_cast<float>(info_.emission) * static_cast<float>(ms) * 0.001f + residue_;
    const float whole = std::trunc(wanted);
    residue_ = wanted - whole;
    // Never more than the slots: a huge rate must not overflow the count.
    const int32_t k = whole >= kMaxParticles ? kMaxParticles : whole > 0 ? static_cast<int32_t>(whole) : 0;
    for (int32_t n = 0; n < k && count_ < kMaxParticles; ++n) EmitOne();
  }
  // The next batch is spread from this position, so a moved emitter lays particles along its path.
  previousLocation_ = location_;
}

void IniParticleSystem_t::EmitOne() {
  IniParticleInfo& i = info_;
  // Writes the first free slot. Callers keep count_ below kMaxParticles.
  IniParticle& p = particles_[count_];
  p.age = 0;
  if (i.particleLifeMin == i.particleLifeMax) {
    p.terminalAge = i.particleLifeMin;
  } else {
    // In 64 bits: the range of two extreme lives does not fit 32.
    const int64_t range = int64_t{i.particleLifeMax} - i.particleLifeMin;
    // Example: min 100, max 300 and a draw of 1234 give 100 + 1234 % 200 = 134 hundredths.
    const int64_t age = i.particleLifeMin + TableRandomDraw() % range;
    p.terminalAge = static_cast<int32_t>(std::clamp<int64_t>(age, INT32_MIN, INT32_MAX));
  }

  // A random point on the segment between last frame's position and this one.
  p.location = previousLocation_ + (location_ - previousLocation_) * (static_cast<float>(TableRandomDraw()) / kRandMax);
  const float halfX = sourceAreaSize_.x / 2, halfY = sourceAreaSize_.y / 2;
  if (sourceAreaType_ == 0) {
    // Type 0 jitters each axis by up to 2 pixels either way.
    p.location.x += static_cast<float>(TableRandomDraw()) * 4 / kRandMax - 2;
    p.location.y += static_cast<float>(TableRandomDraw()) * 4 / kRandMax - 2;
  } else if (sourceAreaType_ == 1) {
    p.location.x += TableRandomFloat(-halfX, halfX);
    p.location.y += TableRandomFloat(-halfY, halfY);
  } else if (sourceAreaType_ == 2 && halfX > 0 && halfY > 0) {
    // An empty ellipse would never accept a point: it adds nothing.
    float ox, oy;
    // Rejection sampling inside the bounding rectangle gives points spread evenly over the
    // ellipse.
    do {
      ox = TableRandomFloat(-halfX, halfX);
      oy = TableRandomFloat(-halfY, halfY);
    } while (ox * ox / (halfX * halfX) + oy * oy / (halfY * halfY) > 1);
    p.location.x += ox;
    p.location.y += oy;
  }

  // The direction is shifted back a quarter turn, and the spread is centred on it: a spread of pi
  // adds up to pi/2 either way.
  const float angle = i.direction - kPi / 2 + TableRandomFloat(0, i.spread) - i.spread / 2;
  p.velocity = TVec2(std::cos(angle), std::sin(angle)) * TableRandomFloat(i.speedMin, i.speedMax);
  p.gravity = TableRandomFloat(i.gravityMin, i.gravityMax);
  p.radialAccel = TableRandomFloat(i.radialAccelMin, i.radialAccelMax);
  p.tangentialAccel = TableRandomFloat(i.tangentialAccelMin, i.tangentialAccelMax);

  // A particle without a lifetime dies at the next update: it gets no change.
  const float seconds = static_cast<float>(p.terminalAge) * 0.01f;
  // Rates are per second and are chosen so the value reaches end exactly at terminalAge. Example:
  // size 2 toward end 4 over 200 hundredths gives +1 per second.
  auto delta = [seconds](float end, float value) { return seconds > 0 ? (end - value) / seconds : 0.0f; };
  p.size = RandomBetween(i.sizeStart, i.sizeEnd, i.sizeVar);
  p.sizeDelta = delta(i.sizeEnd, p.size);
  p.spin = RandomBetween(i.spinStart, i.spinEnd, i.spinVar);
  p.spinDelta = delta(i.spinEnd, p.spin);
  p.color.r = RandomBetween(i.colorStart.r, i.colorEnd.r, i.colorVar);
  p.color.g = RandomBetween(i.colorStart.g, i.colorEnd.g, i.colorVar);
  p.color.b = RandomBetween(i.colorStart.b, i.colorEnd.b, i.colorVar);
  // The floor is written into info_, so it persists for the rest of this system's particles.
  if (i.colorStart.a < kMinAlpha) i.colorStart.a = kMinAlpha;
  if (i.colorEnd.a < kMinAlpha) i.colorEnd.a = kMinAlpha;
  p.color.a = RandomBetween(i.colorStart.a, i.colorEnd.a, i.alphaVar);
  p.colorDelta = TRgbaColor(delta(i.colorEnd.r, p.color.r), delta(i.colorEnd.g, p.color.g),
                            delta(i.colorEnd.b, p.color.b), delta(i.colorEnd.a, p.color.a));

  const int32_t rects = static_cast<int32_t>(i.textureRects.size());
  if (rects == 0) {
    // With no rectangles listed, each particle shows the whole texture.
    p.rect = {0, 0, i.texture ? i.texture->GetWidth() : 0, i.texture ? i.texture->GetHeight() : 0};
  } else if (i.randomRect) {
    p.rect = i.textureRects[TableRandomDraw() % rects];
  } else {
    int32_t& counter = RectCounter();
    // The counter is advanced before use and wraps to 0. With 3 rectangles, the sequence goes 1,
    // 2, 0, 1 and so on, starting from a counter of 0.
    counter = counter + 1 >= rects || counter < 0 ? 0 : counter + 1;
    p.rect = i.textureRects[counter];
  }
  ++count_;
}

void IniParticleSystem_t::MoveParticles(int32_t ms) {
  // Accelerations and per-second rates use seconds (s), while velocity is in pixels per hundredth,
  // so location advances by step.
  const float s = static_cast<float>(ms) * 0.001f;
  const float step = static_cast<float>(ms) * 0.1f;
  for (int32_t n = 0; n < count_; ++n) {
    IniParticle& p = particles_[n];
    // Radial and tangential directions are taken relative to the emitter's current position, not
    // each particle's birthplace.
    TVec2 radial = p.location - location_;
    radial.Normalize();
    const TVec2 tangential(-radial.y, radial.x);
    p.velocity += (radial * p.radialAccel + tangential * p.tangentialAccel) * s;
    p.velocity.y += p.gravity * s;
    p.location += p.velocity * step;
    p.spin += p.spinDelta * s;
    p.size += p.sizeDelta * s;
    p.color.r += p.colorDelta.r * s;
    p.color.g += p.colorDelta.g * s;
    p.color.b += p.colorDelta.b * s;
    p.color.a += p.colorDelta.a * s;
    // Only the lower bound is held. Colour channels and alpha above 1 are left as they are.
    if (p.color.a < 0) p.color.a = 0;
  }
}

void IniParticleSystem_t::Render(TVec2 offset) {
  TRenderer* renderer = PeekRenderer();
  const std::shared_ptr<TTexture>& texture = info_.texture;
  if (!renderer || !texture) return;
  const int32_t width = texture->GetWidth(), height = texture->GetHeight();
  if (width <= 0 || height <= 0) return;
  // Texture coordinates of the picture, scaled to the surface that holds it.
  float su = 1.0f / static_cast<float>(width), sv = 1.0f / static_cast<float>(height);
  if (const TTextureData* data = texture->GetData(); data && data->surfaceWidth > 0 && data->surfaceHeight > 0) {
    su *= static_cast<float>(data->imageWidth) / static_cast<float>(data->surfaceWidth);
    sv *= static_cast<float>(data->imageHeight) / static_cast<float>(data->surfaceHeight);
  }

  renderer->SetBlendMode(info_.blendMode);
  renderer->SetRenderTexture(texture);
  TLightDesc light;
  // Diffuse and specular are black, so each quad's colour comes only from the ambient term, which
  // is set to the particle's colour.
  light.diffuse = TRgbaColor(0, 0, 0, 1);
  light.specular = TRgbaColor(0, 0, 0, 1);
  light.position = TVec3(0, 0, 1);
  light.direction = TVec3(0, 0, -1);
  for (int32_t n = 0; n < count_; ++n) {
    const IniParticle& p = particles_[n];
    TXform3x3 xform;
    xform.Scale(p.size, p.size);
    const float turn = p.spin * p.age;
    // Spin is multiplied by age in hundredths and divided by 100, so spin acts per second.
    if (turn != 0) xform.Rotate(-turn / 100.0f);
    // The third row carries the translation to the particle's location.
    xform.row[2] = TVec3(p.location.x, p.location.y, 1);

    renderer->SetAmbientLight(p.color);
    light.ambient = p.color;
    renderer->SetLight(0, &light);

    const IniParticleRect& r = p.rect;
    // Guards rectangles against the texture as it is now, which may differ in size from the
    // texture checked at load.
    if (r.right > width || r.bottom > height) continue;
    const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    // The corners are ordered for a triangle strip: left column top and bottom, then right column
    // top and bottom. This is why us uses c / 2 and vs uses c % 2.
    const TVec2 corners[4] = {{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
    const float us[2] = {static_cast<float>(r.left) * su, static_cast<float>(r.right) * su};
    const float vs[2] = {static_cast<float>(r.top) * sv, static_cast<float>(r.bottom) * sv};
    TVertex vertices[4];
    for (int c = 0; c < 4; ++c) {
      const TVec2 at = corners[c] * xform + offset;
      vertices[c] = TVertex{at.x, at.y, 0, 0, 0, 1, us[c / 2], vs[c % 2]};
    }
    TVertexSet set;
    set.InitFormat0(reinterpret_cast<float*>(vertices), 4);
    renderer->DrawVertices(GfxPrim::TriangleStrip, set);
  }
  // Blending is put back to the default so later drawing is not left additive.
  renderer->SetBlendMode(0);
}
