// The light mask's levels and texture, and the flash light's cut of its
// light to a round window.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/graphics/texture.h"
#include "game/play/screens/lightmask.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

TEST(LightMaskLevel, LitCentreRampAndDarkEdge) {
  struct Case {
    int32_t x, y, level;
  } cases[] = {
      {90, 90, 0},    {140, 90, 0},   // up to 50 px fully lit
      {90, 39, 6},    {160, 90, 127},  // (d - 50) x 255 / 40, integers
      {179, 90, 248}, {0, 90, 255},    // 89 px is still on the ramp, 90 px is dark
      {0, 0, 255},    {179, 179, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(LightMaskLevel(c.x, c.y), c.level) << c.x << "," << c.y;
}

using LightMaskTexture = ScenePictTest;

TEST_F(LightMaskTexture, BlackWithTheOverlaysAlphaAndTheSameSavedTable) {
  std::vector<int32_t> saved;
  std::shared_ptr<TTexture> mask = CreateLightMask(0.5f, &saved);
  ASSERT_NE(mask, nullptr);
  ASSERT_EQ(saved.size(), size_t(kLightMaskSize) * kLightMaskSize);
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(mask->Lock(pixels, pitch));
  for (int32_t y = 0; y < kLightMaskSize; y += 7) {
    for (int32_t x = 0; x < kLightMaskSize; x += 5) {
      const int32_t alpha = static_cast<int32_t>(0.5f * static_cast<float>(LightMaskLevel(x, y)));
      EXPECT_EQ(pixels[y * pitch + x], uint32_t(alpha) << 24) << x << "," << y;
      EXPECT_EQ(saved[size_t(y) * kLightMaskSize + size_t(x)], alpha);
    }
  }
  mask->Unlock();
  // Without a table asked for, only the texture is made.
  EXPECT_NE(CreateLightMask(1.0f, nullptr), nullptr);
}

TEST(CutLightToCircle, ClearsBeyondTheRadiusAndRestoresWithin) {
  // A 4 x 1 light at x 10..13 of a circle of radius 11.5 around (0, 0).
  std::vector<uint32_t> pixels = {0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u};
  const std::vector<int32_t> saved = {0, 200, 200, 200};
  CutLightToCircle(pixels.data(), 4, 4, 1, saved, 10, 0, 0.0f, 0.0f, 11.5f);
  // Saved 0 stays as it is; 11 lies within, 12 and 13 beyond.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x11223344u, 0xC8223344u, 0x00223344u, 0x00223344u}));
  // Within the circle again everything takes its saved alpha back.
  CutLightToCircle(pixels.data(), 4, 4, 1, saved, 0, 0, 0.0f, 0.0f, 11.5f);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x11223344u, 0xC8223344u, 0xC8223344u, 0xC8223344u}));
  // A table too small for the texture changes nothing.
  CutLightToCircle(pixels.data(), 4, 4, 1, std::vector<int32_t>{1}, 100, 0, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(pixels[3], 0xC8223344u);
}

}  // namespace
