// The scan-line fill into one byte of locked pixels.
#include <gtest/gtest.h>

#include <vector>

#include "game/util/curve.h"
#include "game/pictures/polygonfill.h"

namespace {

// A 32 x 32 image of grey B, G, R, A pixels with alpha 0.
struct Image {
  static constexpr int kSide = 32;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kSide * kSide * 4, 0);
  Image() {
    for (int i = 0; i < kSide * kSide; ++i) bytes[i * 4] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = 0x80;
  }
  FillTarget Alpha() {
    return FillTarget{kSide, kSide, bytes.data() + 3, 4, kSide * 4};
  }
  uint8_t AlphaAt(int x, int y) const { return bytes[(y * kSide + x) * 4 + 3]; }
  void Paint(int x, int y, uint8_t c) {
    for (int k = 0; k < 3; ++k) bytes[(y * kSide + x) * 4 + k] = c;
  }
};

Curve_t Polygon(std::vector<TVec2> points) {
  Curve_t c;
  c.points = std::move(points);
  return c;
}

TEST(PolygonFill, TriangleCoversTheLinesBelowItsTopInclusiveOfBothCrossings) {
  Image image;
  FillCurve(image.Alpha(), Polygon({{10, 10}, {20, 10}, {15, 20}}), 255);
  for (int y = 0; y < Image::kSide; ++y) {
    // Line y lies between the crossings of the two slanted edges.
    const int left = y >= 11 && y <= 20 ? static_cast<int>(10 + (y - 10) * 0.5f) : -1;
    const int right = y >= 11 && y <= 20 ? static_cast<int>(20 - (y - 10) * 0.5f) : -2;
    for (int x = 0; x < Image::kSide; ++x)
      EXPECT_EQ(image.AlphaAt(x, y), (x >= left && x <= right) ? 255 : 0) << x << "," << y;
  }
}

TEST(PolygonFill, FewerThanThreePointsDrawNothingAndPureColoursKeepTheirAlpha) {
  Image image;
  FillCurve(image.Alpha(), Polygon({{0, 0}, {30, 30}}), 255);
  image.Paint(15, 15, 0xFF);
  image.Paint(16, 15, 0x00);
  FillCurve(image.Alpha(), Polygon({{0, 0}, {31, 0}, {31, 31}, {0, 31}}), 200);
  EXPECT_EQ(image.AlphaAt(15, 15), 0);
  EXPECT_EQ(image.AlphaAt(16, 15), 0);
  EXPECT_EQ(image.AlphaAt(17, 15), 200);
  EXPECT_EQ(image.AlphaAt(17, 0), 0);  // the top line gets no pixels
}

TEST(PolygonFill, SpansOutsideTheTargetAreClipped) {
  Image image;
  // Far outside on every side: only the target's own pixels change.
  FillCurve(image.Alpha(), Polygon({{-100, -100}, {500, -100}, {500, 500}, {-100, 500}}), 9);
  EXPECT_EQ(image.AlphaAt(0, 0), 9);
  EXPECT_EQ(image.AlphaAt(31, 31), 9);
}

}  // namespace
