/*
 * Helpers for the diary window that keep no state beyond their arguments or the effect object. One
 * is an effect that moves alpha and scale linearly over time and shifts the page with it. Another
 * builds the vertex list of a page being turned. The last copies a photo into the see-through
 * pixels of a page.
 */
#include "game/menus/diarypages.h"

#include <algorithm>
#include <cmath>

#include <tinyxml.h>

#include "game/data/xmldocs.h"

namespace {

// A missing, unreadable, infinite or NaN attribute yields the default.
float Attr(const TiXmlElement& e, const char* name, float def) {
  float value = def;
  return ReadFloatAttr(&e, name, value) && std::isfinite(value) ? value : def;
}

}  // namespace

DiaryEffect_t::DiaryEffect_t(const TiXmlElement& e) {
  scaleStart = Attr(e, "scaleStart", 1.0f);
  scaleEnd = Attr(e, "scaleEnd", 1.0f);
  alphaStart = Attr(e, "alphaStart", 1.0f);
  alphaEnd = Attr(e, "alphaEnd", 1.0f);
  time = Attr(e, "time", 0.0f);
  coefTextMoveSpeed = {Attr(e, "coefTextMoveSpeedX", 1.0f), Attr(e, "coefTextMoveSpeedY", 1.0f)};
  coefImageMoveSpeed = {Attr(e, "coefImageMoveSpeedX", 1.0f), Attr(e, "coefImageMoveSpeedY", 1.0f)};
  pageMoveSpeed = {Attr(e, "PageMoveSpeedX", 0.0f), Attr(e, "PageMoveSpeedY", 0.0f)};
  int32_t conversely = 0;
  // Any non-zero integer makes the page shift count down from time instead of up from zero.
  converselyCountTime = ReadIntAttr(&e, "ConverselyCountTime", conversely) && conversely != 0;
  scale = scaleStart;
  alpha = alphaStart;
}

// Example: time 2, elapsed 1.5, dt 1: elapsed is clamped to 2 and running cleared, so k = 1 and
// alpha and scale land exactly on their end values. With time 0, k is 1.
void DiaryEffect_t::Update(float dt) {
  if (!running) return;
  elapsed += dt;
  if (time <= elapsed) {
    running = false;
    elapsed = time;
  }
  const float k = time > 0 ? elapsed / time : 1.0f;
  alpha = alphaStart + (alphaEnd - alphaStart) * k;
  scale = scaleStart + k * (scaleEnd - scaleStart);
}

TVec2 DiaryEffect_t::PageOffset() const {
  // Example: pageMoveSpeed (10, 0), time 2, elapsed 0.5 gives (5, 0), or (15, 0) when counting
  // conversely.
  const float d = converselyCountTime ? time - elapsed : elapsed;
  return {pageMoveSpeed.x * d, pageMoveSpeed.y * d};
}

void BuildDiaryTurnMesh(DiaryVertex_t out[kDiaryTurnVertices], bool firstHalf, float t, float w, float h,
                        float surfaceW, float surfaceH, float left, float top) {
  // p is the fold progress. Each column blends p with its square root by its weight c, and each
  // row blends that with p by its height r; x moves by sign * w * c * s and y by 20 * c * s.
  // Example: p 0.25, c 1, r 1: a = s = 0.5, so x moves half the width and y moves 10.
  const float p = firstHalf ? t : 1.0f - t;
  const float sign = firstHalf ? -1.0f : 1.0f;
  // max keeps sqrt from a negative p when t lies above 1.
  const float rootP = std::sqrt(std::max(p, 0.0f));
  DiaryVertex_t grid[4][5];
  for (int i = 0; i < 4; ++i) {
    const float r = float(i) / 3.0f;
    for (int j = 0; j < 5; ++j) {
      const float c = firstHalf ? float(j) / 4.0f : 1.0f - float(j) / 4.0f;
      const float a = (1.0f - c) * p + c * rootP;
      const float s = r * a + (1.0f - r) * p;
      DiaryVertex_t& v = grid[i][j];
      v.x = left + float(j) * w / 4.0f + sign * w * c * s;
      v.y = top + float(i) * h / 3.0f + 20.0f * c * s;
      v.z = 1.0f;
      v.nx = 0;
      v.ny = 0;
      v.nz = 1;
      // Texture coordinates cover only w / surfaceW of a larger surface; a zero surface size gives
      // 0.
      v.u = surfaceW > 0 ? float(j) / 4.0f * (w / surfaceW) : 0.0f;
      v.v = surfaceH > 0 ? float(i) / 3.0f * (h / surfaceH) : 0.0f;
    }
  }
  // Each of the 3 x 4 cells becomes two triangles of 3 vertices: 12 * 6 = 72, filling
  // kDiaryTurnVertices exactly.
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      out[n++] = grid[i][j];
      out[n++] = grid[i][j + 1];
      out[n++] = grid[i + 1][j];
      out[n++] = grid[i][j + 1];
      out[n++] = grid[i + 1][j + 1];
      out[n++] = grid[i + 1][j];
    }
  }
}

void PastePhotoPixels(const uint32_t* photo, int32_t photoW, int32_t photoH, int32_t photoPitch, uint32_t* page,
                      int32_t pageW, int32_t pageH, int32_t pagePitch, int32_t ox, int32_t oy) {
  if (!photo || !page) return;
  for (int32_t j = 0; j < photoH; ++j) {
    const int32_t y = j + oy;
    if (y < 0 || y >= pageH) continue;
    for (int32_t i = 0; i < photoW; ++i) {
      const int32_t x = i + ox;
      if (x < 0 || x >= pageW) continue;
      // Rows are addressed by pitch, so any padding past the width is stepped over.
      uint32_t& target = page[size_t(y) * size_t(pagePitch) + size_t(x)];
      if ((target >> 24) < 100) target = photo[size_t(j) * size_t(photoPitch) + size_t(i)];
    }
  }
}
