#pragma once
// Where a player sees a thing of a picture: on its drawn pixels, and on a
// see-through spot the thing encloses (a ring's hole, a crescent's hollow, a
// hook's curve, the gap under a note's beam), which has drawn pixels of the
// thing on three of its four sides along its row and column. A spot open on
// two sides (under a flag's cloth, beside its pole) is beside the thing.

#include <cstdint>
#include <vector>

#include "core/graphics/imagedecode.h"

namespace seen {

// A pixel at least this opaque is drawn for the eye.
constexpr uint8_t kDrawnAlpha = 128;

inline bool Drawn(const TDecodedImage& picture, int x, int y) { return picture.Pixel(x, y)[3] >= kDrawnAlpha; }

// Row by row, 1 where a player sees the thing.
inline std::vector<uint8_t> OnThing(const TDecodedImage& picture) {
  const int w = picture.width, h = picture.height;
  std::vector<uint8_t> left(size_t(w) * h), right(left.size()), up(left.size()), down(left.size());
  auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0, seenLeft = 0; x < w; ++x) left[at(x, y)] = seenLeft, seenLeft |= Drawn(picture, x, y);
    for (int x = w - 1, seenRight = 0; x >= 0; --x) right[at(x, y)] = seenRight, seenRight |= Drawn(picture, x, y);
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0, seenUp = 0; y < h; ++y) up[at(x, y)] = seenUp, seenUp |= Drawn(picture, x, y);
    for (int y = h - 1, seenDown = 0; y >= 0; --y) down[at(x, y)] = seenDown, seenDown |= Drawn(picture, x, y);
  }
  std::vector<uint8_t> on(left.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = at(x, y);
      on[i] = Drawn(picture, x, y) || left[i] + right[i] + up[i] + down[i] >= 3;
    }
  return on;
}

// The see-through spot the thing encloses that lies nearest the middle of
// all such spots (the middle of a hook's curve); false when it encloses none.
inline bool EnclosedSpotNearItsMiddle(const TDecodedImage& picture, int& outX, int& outY) {
  const std::vector<uint8_t> on = OnThing(picture);
  long sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (on[size_t(y) * size_t(picture.width) + size_t(x)] && !Drawn(picture, x, y)) sumX += x, sumY += y, ++count;
  if (count == 0) return false;
  const double middleX = double(sumX) / double(count), middleY = double(sumY) / double(count);
  double best = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      if (!on[size_t(y) * size_t(picture.width) + size_t(x)] || Drawn(picture, x, y)) continue;
      const double d = (x - middleX) * (x - middleX) + (y - middleY) * (y - middleY);
      if (best < 0 || d < best) best = d, outX = x, outY = y;
    }
  return true;
}

}  // namespace seen
