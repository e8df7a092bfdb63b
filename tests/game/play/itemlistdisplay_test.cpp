// The list cells fill columns of the list's rows.
#include <gtest/gtest.h>

#include "game/play/itemlistdisplay.h"

namespace {

TEST(ItemListDisplay, CellsFillColumnsOfRows) {
  const TPixelRect list(600, 450, 760, 474);
  struct Case {
    int32_t index, numRows;
    TPixelRect want;
  } cases[] = {
      {0, 3, {600, 450, 760, 474}},  {1, 3, {600, 478, 760, 502}}, {2, 3, {600, 506, 760, 530}},
      {3, 3, {770, 450, 930, 474}},  {4, 3, {770, 478, 930, 502}}, {0, 1, {600, 450, 760, 474}},
      {2, 1, {940, 450, 1100, 474}},
      // No rows given: one column, never a division by zero.
      {2, 0, {600, 506, 760, 530}},
  };
  for (const Case& c : cases) {
    const TPixelRect r = ListCellRect(c.index, list, c.numRows, 170, 28);
    EXPECT_EQ(r.left, c.want.left) << c.index << "/" << c.numRows;
    EXPECT_EQ(r.top, c.want.top) << c.index << "/" << c.numRows;
    EXPECT_EQ(r.right, c.want.right) << c.index << "/" << c.numRows;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.index << "/" << c.numRows;
  }
}

}  // namespace
