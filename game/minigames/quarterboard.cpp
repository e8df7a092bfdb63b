/*
 * Holds the rotating-quarters puzzle: board is the current layout and solution the solved one.
 * Shuffle turns each 2 by 2 quarter of the solved layout a random 1 to 3 steps. Cells 1 to 4 run
 * clockwise from a quarter's top-left corner, and RotateQuarter, Value, FigureAngle and
 * TurnsToSolve all count cells in that order.
 */
#include "game/minigames/quarterboard.h"

int32_t QuarterRandom_t::Next() {
  // uint32_t arithmetic wraps modulo 2^32, and bits 16 to 30 give the 0 to 32767 result.
  state_ = state_ * 214013u + 2531011u;
  return int32_t((state_ >> 16) & 0x7fff);
}

const QuarterBoard_t::Board& QuarterBoard_t::SolvedLayout() {
  static const Board solved = {{{1, 3, 4, 2}, {2, 4, 1, 3}, {3, 1, 2, 4}, {4, 2, 3, 1}}};
  return solved;
}

void QuarterBoard_t::CellPosition(int32_t quarter, int32_t cell, int32_t& row, int32_t& column) {
  static const int32_t kRowOffset[4] = {0, 0, 1, 1};
  static const int32_t kColumnOffset[4] = {0, 1, 1, 0};
  // Example: quarter 3, cell 3 (bottom-right) gives row 3, column 3.
  const int32_t index = (cell - 1) & 3;
  row = QuarterRow(quarter & 3) + kRowOffset[index];
  column = QuarterColumn(quarter & 3) + kColumnOffset[index];
}

float QuarterBoard_t::FigureAngle(int32_t value, int32_t cell) {
  static const float kOdd[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
  static const float kEven[4] = {4.712389f, 0.0f, 1.5707964f, 3.1415927f};
  const int32_t index = (cell - 1) & 3;
  // Even values sit a quarter turn behind odd ones: at cell 2 an even value gets 0 and an odd
  // value gets pi/2.
  return (value % 2 != 0) ? kOdd[index] : kEven[index];
}

int32_t QuarterBoard_t::StepsForDraw(int32_t draw) {
  // Example: a draw of 30000 gives r = 0.92 and 3 steps, and a draw of 5000 gives r = 0.15 and 1
  // step.
  const float r = float(draw) * (1.0f / 32768.0f);
  if (r > 0.66f) return 3;
  if (r > 0.33f) return 2;
  return 1;
}

QuarterBoard_t::QuarterBoard_t() : board(SolvedLayout()), solution(SolvedLayout()) {}

void QuarterBoard_t::Shuffle(QuarterRandom_t& random) {
  solution = SolvedLayout();
  // IsSolved compares sums, not the solution, so a turned board can still pass it; the loop draws
  // again until the board fails.
  do {
    board = SolvedLayout();
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      RotateQuarter(QuarterRow(quarter), QuarterColumn(quarter), StepsForDraw(random.Next()));
    }
  } while (IsSolved());
}

void QuarterBoard_t::RotateQuarter(int32_t row, int32_t column, int32_t steps) {
  if (row < 0 || row > 2 || column < 0 || column > 2) return;
  for (int32_t step = 0; step < steps; ++step) {
    // Saves the bottom-left value and shifts the other three one place clockwise. Four steps
    // restore the quarter, and zero or negative steps change nothing.
    const int32_t last = board[row + 1][column];
    board[row + 1][column] = board[row + 1][column + 1];
    board[row + 1][column + 1] = board[row][column + 1];
    board[row][column + 1] = board[row][column];
    board[row][column] = last;
  }
}

void QuarterBoard_t::TurnQuarter(int32_t quarter) {
  if (quarter < 0 || quarter > 3) return;
  RotateQuarter(QuarterRow(quarter), QuarterColumn(quarter), 1);
}

bool QuarterBoard_t::IsSolved() const {
  for (int32_t i = 0; i < 4; ++i) {
    int32_t row = 0;
    int32_t column = 0;
    for (int32_t j = 0; j < 4; ++j) {
      row += board[i][j];
      column += board[j][i];
    }
    if (row != 10 || column != 10) return false;
  }
  return true;
}

int32_t QuarterBoard_t::TurnsToSolve(int32_t quarter) const {
  if (quarter < 0 || quarter > 3) return 0;
  const int32_t target = solution[QuarterRow(quarter)][QuarterColumn(quarter)];
  // Each step moves a value one cell on, so a target found at cell 2 needs 3 steps (2 to 3 to 4 to
  // 1). Values inside a quarter are distinct and never leave it, so matching the top-left cell
  // restores the whole quarter.
  static const int32_t kTurns[4] = {0, 3, 2, 1};
  for (int32_t cell = 1; cell <= 4; ++cell) {
    if (Value(quarter, cell) == target) return kTurns[cell - 1];
  }
  return 0;
}

int32_t QuarterBoard_t::Value(int32_t quarter, int32_t cell) const {
  int32_t row = 0;
  int32_t column = 0;
  CellPosition(quarter, cell, row, column);
  return board[row][column];
}
