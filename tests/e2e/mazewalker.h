#pragma once
// The hedge maze's walker as a person sees him on the screen: his blue coat,
// and the point he stands on worked out from where the coat shows, as his
// standing picture has them (each step's picture is drawn in the same box).

#include <algorithm>
#include <gtest/gtest.h>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"

// Blue well above red and green, lit or in the dark.
inline bool WalkerCoat(int r, int g, int b) { return b >= 60 && b - std::max(r, g) >= 30; }

class WalkerPicture {
 public:
  explicit WalkerPicture(const DemoData& demo) {
    TDecodedImage man;
    EXPECT_TRUE(DecodePicture(demo, "mg01/man.png", man)) << "no picture of the walker";
    height_ = man.height;
    for (int y = 0; y < man.height; ++y) {
      for (int x = 0; x < man.width; ++x) {
        const uint8_t* p = man.Pixel(x, y);  // blue first
        if (p[3] == 255 && WalkerCoat(p[2], p[1], p[0])) lowestCoatRow_ = y;
      }
    }
    EXPECT_GE(lowestCoatRow_, 0) << "the walker's picture shows no coat";
  }
  // The height of the point he stands on, from the coat's lowest row seen:
  // his picture's bottom lies 15 pixels below the point.
  double PointY(double coatBottom) const { return coatBottom - lowestCoatRow_ + height_ - 15; }

 private:
  int height_ = 0, lowestCoatRow_ = -1;
};
