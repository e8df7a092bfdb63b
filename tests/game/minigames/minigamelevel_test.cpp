/*
 * Checks how a mini-game level comes from the player's selection, the progress level id and the
 * window name, and that taking a level records it as current and clears the selection.
 */
#include <gtest/gtest.h>

#include "game/minigames/minigamelevel.h"

namespace {

TEST(MiniGameLevel, ChoiceTable) {
  struct Case {
    int32_t selected;
    int32_t levelId;
    const char* window;
    int32_t level;
  };
  const Case cases[] = {
      {2, 1, "MG01Window", 2},   {2, 99, "MG08Window", 2}, {1, 12, "MG01Window", 1},
      {3, 12, "MG01Window", 1},  {7, 1, "Sudoku", 1},      {0, 11, "MG01Window", 1},
      {0, 12, "MG01Window", 2},  {-1, 12, "MG02Window", 2}, {0, 15, "MG08Window", 1},
      {0, 16, "MG08Window", 2},  {0, 1, "Sudoku", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseMiniGameLevel(c.selected, c.levelId, c.window), c.level)
        << c.selected << " " << c.levelId << " " << c.window;
  }
}

TEST(MiniGameLevel, TheSelectionIsConsumed) {
  // A nonzero selection decides the first take; once it is cleared to 0, the same call falls back
  // to the progress rule.
  SelectedMiniGameLevel = 2;
  EXPECT_EQ(TakeMiniGameLevel("MG01Window", 1), 2);
  EXPECT_EQ(CurrentMiniGameLevel, 2);
  EXPECT_EQ(SelectedMiniGameLevel, 0);
  EXPECT_EQ(TakeMiniGameLevel("MG01Window", 1), 1);  // the progress rule again
  EXPECT_EQ(CurrentMiniGameLevel, 1);
}

}  // namespace
