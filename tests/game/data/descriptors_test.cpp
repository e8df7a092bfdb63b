// Rectangles, colours and text descriptors of the game's one-line descriptors.

#include "game/data/descriptors.h"

#include <gtest/gtest.h>

namespace {

// Rectangle text is x, y, width, height, while TPixelRect holds right and bottom, so "10,20,30,40"
// becomes 10, 20, 40, 60.
TEST(Descriptors, RectangleIsXYWidthHeight) {
  struct Case {
    const char* text;
    int read;
    TPixelRect rect;
  } cases[] = {
      {"10,20,30,40", 4, {10, 20, 40, 60}},
      {" 1, 2, 3, 4", 4, {1, 2, 4, 6}},
      {"5,6", 2, {5, 6, 5, 6}},  // missing fields read as 0
      {"x,1,2,3", 0, {9, 9, 9, 9}},
      {"", 0, {9, 9, 9, 9}},
      {"2147483647,0,10,0", 4, {1000000, 0, 1000010, 0}},  // bounded, not overflowed
  };
  for (const Case& c : cases) {
    // Starting at all 9s shows which fields a parse writes; text with an unreadable first number
    // or no text at all writes none.
    TPixelRect r(9, 9, 9, 9);
    EXPECT_EQ(ParseRectText(c.text, r), c.read) << c.text;
    EXPECT_EQ(r, c.rect) << c.text;
  }
}

TEST(Descriptors, ColourBytesBecomeFloatsClamped) {
  TRgbaColor c;
  // Bytes are divided by 255 and clamped to 0..1: 51 gives 0.2 and 300 gives 1.0.
  EXPECT_EQ(ParseColorText("255,0,51,300", c), 4);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.b, 0.2f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // A single field of -4 clamps to 0, and the three missing fields also read as 0.
  EXPECT_EQ(ParseColorText("-4", c), 1);
  EXPECT_EQ(c, TRgbaColor(0, 0, 0, 0));
  TRgbaColor kept(1, 1, 1, 1);
  EXPECT_EQ(ParseColorText("red", kept), 0);
  EXPECT_EQ(kept, TRgbaColor(1, 1, 1, 1));
}

TEST(Descriptors, ButtonFieldsNeedAllFourNumbers) {
  TPixelRect rect(9, 9, 9, 9);
  // With four fields required, a shorter text still returns how many it read but leaves the target
  // unchanged.
  EXPECT_EQ(ParseRectText("5,6", rect, 4), 2);
  EXPECT_EQ(rect, TPixelRect(9, 9, 9, 9));
  EXPECT_EQ(ParseRectText("5,6,7,8", rect, 4), 4);
  EXPECT_EQ(rect, TPixelRect(5, 6, 12, 14));
  TRgbaColor colour(1, 1, 1, 1);
  EXPECT_EQ(ParseColorText("0,0,0", colour, 4), 3);
  EXPECT_EQ(colour, TRgbaColor(1, 1, 1, 1));
}

TEST(Descriptors, TextDescriptor) {
  TPixelRect rect;
  TextDescriptor_t text;
  // The fields are font, size, rectangle and colour, split by ';', with spaces round the size
  // allowed; the align flags come from the caller, and the rectangle is written both to the
  // out-parameter and to the descriptor.
  ParseTextDescriptor("fonts/arialBold.mvec; 18 ;100,50,200,30;255,255,0,255", 9, rect, text);
  EXPECT_EQ(rect, TPixelRect(100, 50, 300, 80));
  EXPECT_EQ(text.rect, rect);
  EXPECT_EQ(std::string(text.font.CStr()), "fonts/arialBold.mvec");
  EXPECT_EQ(text.fontSize, 18);
  EXPECT_EQ(text.alignFlags, 9);
  EXPECT_EQ(text.color, TRgbaColor(1, 1, 0, 1));

  // Short descriptors leave the rest at their start values.
  TPixelRect keep(1, 2, 3, 4);
  TextDescriptor_t partial;
  // A size of "x" reads as 0, and since there is no rectangle field, the rectangle passed in is
  // kept.
  ParseTextDescriptor("font;x", 5, keep, partial);
  EXPECT_EQ(keep, TPixelRect(1, 2, 3, 4));
  EXPECT_EQ(partial.fontSize, 0);
  EXPECT_EQ(partial.color, TRgbaColor(0, 0, 0, 0));
}

TEST(Descriptors, EmptyItemDescriptorChangesNothing) {
  std::shared_ptr<TTexture> texture;
  TPixelRect rect(1, 2, 3, 4);
  // An empty item or one of only blanks loads no texture and leaves the rectangle as it was.
  ParseItemDescriptor("", texture, rect);
  ParseItemDescriptor(" ; ", texture, rect);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(rect, TPixelRect(1, 2, 3, 4));
}

}  // namespace
