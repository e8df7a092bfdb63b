/*
 * Tests the quarter-turn puzzle model: the 15-bit random source, how a draw maps to 1 to 3 steps,
 * how turning one quarter cycles its four cells, how cells map to grid positions, the solved rule
 * and turns-to-solve count, shuffling across many seeds, and the figure angle table. Each test
 * builds its own fresh board, and a fresh board equals SolvedLayout, so no state carries over
 * between tests.
 */
#include <gtest/gtest.h>

#include "game/minigames/quarterboard.h"

namespace {

TEST(QuarterRandom, FifteenBitSequenceFromASeed) {
  QuarterRandom_t random(1);
  // The first three draws from seed 1 are fixed, so any change to the generator's arithmetic fails
  // here at once.
  EXPECT_EQ(random.Next(), 41);
  EXPECT_EQ(random.Next(), 18467);
  EXPECT_EQ(random.Next(), 6334);
  // A seed with every bit set checks that 1000 draws stay within 0..32767, so the result never
  // carries a sign or a sixteenth bit.
  QuarterRandom_t high(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = high.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(QuarterBoard, StepsForDrawBoundaries) {
  struct Case {
    int32_t draw;
    int32_t steps;
  };
  // 0.33 * 32768 = 10813.4, 0.66 * 32768 = 21626.9
  const Case cases[] = {{0, 1}, {10813, 1}, {10814, 2}, {21626, 2}, {21627, 3}, {32767, 3}};
  // Each pair sits on either side of a cut, so an off-by-one in either comparison fails exactly
  // one case.
  for (const Case& c : cases) EXPECT_EQ(QuarterBoard_t::StepsForDraw(c.draw), c.steps) << c.draw;
}

TEST(QuarterBoard, TurnMovesEachValueOneCellOn) {
  QuarterBoard_t b;
  for (int32_t quarter = 0; quarter < 4; ++quarter) {
    int32_t before[5];
    for (int32_t cell = 1; cell <= 4; ++cell) before[cell] = b.Value(quarter, cell);
    b.TurnQuarter(quarter);
    for (int32_t cell = 1; cell <= 4; ++cell) {
      // The value from cell k lands in cell k % 4 + 1, so cell 4 wraps to cell 1: before[4] must
      // now be in cell 1.
      EXPECT_EQ(b.Value(quarter, cell % 4 + 1), before[cell]) << quarter << " " << cell;
    }
    for (int i = 0; i < 3; ++i) b.TurnQuarter(quarter);  // four steps: back where it was
    for (int32_t cell = 1; cell <= 4; ++cell) EXPECT_EQ(b.Value(quarter, cell), before[cell]);
  }
  // The other quarters stay.
  b.TurnQuarter(0);
  // By now every quarter has had four turns, so these cells in quarters 1, 2 and 3 hold their
  // starting values, and turning quarter 0 must leave them alone.
  EXPECT_EQ(b.board[0][2], 4);
  EXPECT_EQ(b.board[2][0], 3);
  EXPECT_EQ(b.board[3][3], 1);
  // Out of range does nothing.
  QuarterBoard_t same;
  same.TurnQuarter(4);
  same.TurnQuarter(-1);
  EXPECT_EQ(same.board, QuarterBoard_t::SolvedLayout());
}

TEST(QuarterBoard, QuarterCellsFollowTheTurningCycle) {
  struct Case {
    int32_t quarter, cell, row, column;
  };
  // Cells run clockwise around each 2x2 block: 1 top-left, 2 top-right, 3 bottom-right, 4
  // bottom-left. Quarter 1 is offset by two columns, quarter 2 by two rows, and quarter 3 by both.
  const Case cases[] = {{0, 1, 0, 0}, {0, 2, 0, 1}, {0, 3, 1, 1}, {0, 4, 1, 0},
                        {1, 1, 0, 2}, {2, 1, 2, 0}, {3, 3, 3, 3}, {3, 4, 3, 2}};
  for (const Case& c : cases) {
    int32_t row = -1, column = -1;
    QuarterBoard_t::CellPosition(c.quarter, c.cell, row, column);
    EXPECT_EQ(row, c.row) << c.quarter << " " << c.cell;
    EXPECT_EQ(column, c.column) << c.quarter << " " << c.cell;
  }
}

TEST(QuarterBoard, SolvedAndTurnsToSolve) {
  QuarterBoard_t b;
  EXPECT_TRUE(b.IsSolved());
  for (int32_t quarter = 0; quarter < 4; ++quarter) EXPECT_EQ(b.TurnsToSolve(quarter), 0);
  for (int32_t steps = 1; steps <= 3; ++steps) {
    QuarterBoard_t t;
    t.TurnQuarter(1);
    for (int i = 1; i < steps; ++i) t.TurnQuarter(1);
    EXPECT_FALSE(t.IsSolved()) << steps;
    // Four turns make a full cycle, so after `steps` turns the quarter needs 4 - steps more; one
    // turn leaves 3.
    EXPECT_EQ(t.TurnsToSolve(1), 4 - steps) << steps;
    const int32_t turns = t.TurnsToSolve(1);
    for (int i = 0; i < turns; ++i) t.TurnQuarter(1);
    EXPECT_EQ(t.board, QuarterBoard_t::SolvedLayout());
  }
  // All quarters turned twice also sums to 10 everywhere: solved by the rule
  // though no quarter is in place.
  QuarterBoard_t twice;
  for (int32_t quarter = 0; quarter < 4; ++quarter) {
    twice.TurnQuarter(quarter);
    twice.TurnQuarter(quarter);
  }
  EXPECT_TRUE(twice.IsSolved());
  // TurnsToSolve counts back to the solved layout for each quarter rather than using the sum rule,
  // so quarter 0 still reports 2.
  EXPECT_EQ(twice.TurnsToSolve(0), 2);
}

TEST(QuarterBoard, ShuffleNeverStartsSolvedOrWithAQuarterInPlace) {
  for (uint32_t seed = 0; seed < 10000; ++seed) {
    QuarterRandom_t random(seed);
    QuarterBoard_t b;
    b.Shuffle(random);
    ASSERT_FALSE(b.IsSolved()) << seed;
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      const int32_t turns = b.TurnsToSolve(quarter);
      ASSERT_GE(turns, 1) << seed;
      ASSERT_LE(turns, 3) << seed;
    }
    // Shuffling moves only board; solution must stay the solved layout. ASSERT stops at the first
    // seed that fails.
    ASSERT_EQ(b.solution, QuarterBoard_t::SolvedLayout());
  }
}

TEST(QuarterBoard, FigureAngleTable) {
  struct Case {
    int32_t value, cell;
    float angle;
  };
  // For one value, each cell further on adds a quarter turn in radians: value 1 goes from 0 at
  // cell 1 to pi at cell 3, and value 3 from pi/2 at cell 2 to 3pi/2 at cell 4.
  const Case cases[] = {{1, 1, 0.0f},        {3, 2, 1.5707964f}, {1, 3, 3.1415927f}, {3, 4, 4.712389f},
                        {2, 1, 4.712389f},   {4, 2, 0.0f},       {2, 3, 1.5707964f}, {4, 4, 3.1415927f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(QuarterBoard_t::FigureAngle(c.value, c.cell), c.angle);
}

}  // namespace
