// Native pixel formats: the expansion rules the display code relies on.
#include <gtest/gtest.h>

#include "backend/gfxdevice.h"

namespace {

TEST(GfxFormat, ExpansionPutsTheTopBitOnBitSevenWithoutReplication) {
  EXPECT_EQ(GfxUnpackColor(GfxFormat::A4R4G4B4, 0xF000), 0xF0000000u);
  // Five red bits 11111 land on bits 7..3 of the red byte, giving 0xF8 with the low three bits
  // zero; alpha reads 0xFF when the format has no alpha bits.
  EXPECT_EQ(GfxUnpackColor(GfxFormat::R5G6B5, 0xF800), 0xFFF80000u);
  EXPECT_EQ(GfxUnpackColor(GfxFormat::R5G6B5, 0x07E0), 0xFF00FC00u);
  EXPECT_EQ(GfxUnpackColor(GfxFormat::A1R5G5B5, 0x801F), 0x800000F8u);
  EXPECT_EQ(GfxUnpackColor(GfxFormat::X8R8G8B8, 0x00123456), 0xFF123456u);
  EXPECT_EQ(GfxUnpackColor(GfxFormat::A8R8G8B8, 0x80123456), 0x80123456u);
}

TEST(GfxFormat, EveryNativeValuePacksBackToItself) {
  for (GfxFormat f : {GfxFormat::R5G6B5, GfxFormat::X1R5G5B5, GfxFormat::A1R5G5B5, GfxFormat::A4R4G4B4}) {
    SCOPED_TRACE(static_cast<int>(f));
    const GfxPixelFormat pf = GfxFormatInfo(f);
    const uint32_t used = pf.red | pf.green | pf.blue | pf.alpha;
    // Stepping by 7 samples the 16-bit range; masking by the used bits drops the spare X bit,
    // which the round trip is not expected to keep.
    for (uint32_t v = 0; v < 0x10000; v += 7) EXPECT_EQ(GfxPackExpanded(f, GfxUnpackColor(f, v)), v & used);
  }
  EXPECT_EQ(GfxPackExpanded(GfxFormat::A8R8G8B8, 0x80123456), 0x80123456u);
}

TEST(GfxFormat, PackingFloatsTruncatesByTheMask) {
  EXPECT_EQ(GfxPackColor(GfxFormat::R5G6B5, 1, 1, 1, 1), 0xFFFFu);
  // Red 0.5 times 31 gives 15.5, which truncates to 15, and 15 shifted left by 11 is 0x7800.
  EXPECT_EQ(GfxPackColor(GfxFormat::R5G6B5, 0.5f, 0, 0, 1), 0x7800u);
  EXPECT_EQ(GfxPackColor(GfxFormat::A8R8G8B8, 1, 0, 0, 0.5f), 0x7FFF0000u);
  // Out-of-range inputs clamp: 2 becomes the full nibble 0xF and -1 becomes 0.
  EXPECT_EQ(GfxPackColor(GfxFormat::A4R4G4B4, 2, -1, 0, 1), 0xFF00u);
  EXPECT_EQ(GfxBytesPerPixel(GfxFormat::R5G6B5), 2);
  EXPECT_EQ(GfxBytesPerPixel(GfxFormat::X8R8G8B8), 4);
}

}  // namespace
