#pragma once
// The rules of the rotating-quarters board: a 4 by 4 board of values 1 to 4
// in four 2 by 2 quarters, solved when every row and column sums to 10.

#include <array>
#include <cstdint>

// A 15-bit generator with the classic C library semantics (0 to 32767), so
// the shuffle behaves the same on every platform.
class QuarterRandom_t {
 public:
  explicit QuarterRandom_t(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int32_t Next();

 private:
  uint32_t state_;
};

class QuarterBoard_t {
 public:
  using Board = std::array<std::array<int32_t, 4>, 4>;

  static const Board& SolvedLayout();
  // The top-left cell of quarter k (0 to 3).
  static int32_t QuarterRow(int32_t quarter) { return quarter >= 2 ? 2 : 0; }
  static int32_t QuarterColumn(int32_t quarter) { return (quarter % 2) * 2; }
  // The board cell of cell 1 to 4 of a quarter, in turning order.
  static void CellPosition(int32_t quarter, int32_t cell, int32_t& row, int32_t& column);
  // Radians of a figure by the parity of its value and its cell (1 to 4).
  static float FigureAngle(int32_t value, int32_t cell);
  // Steps for a random draw of 0 to 32767: 1, 2 or 3.
  static int32_t StepsForDraw(int32_t draw);

  QuarterBoard_t();

  // Solved layout, then each quarter turned 1 to 3 random steps; drawn again
  // while the result already satisfies the sums (the player would otherwise
  // see a solved board their first click breaks).
  void Shuffle(QuarterRandom_t& random);
  // One step: cell 1's value moves to cell 2, 2 to 3, 3 to 4, 4 to 1.
  void RotateQuarter(int32_t row, int32_t column, int32_t steps);
  void TurnQuarter(int32_t quarter);
  bool IsSolved() const;
  // Steps that bring quarter k back to the solution (0 to 3).
  int32_t TurnsToSolve(int32_t quarter) const;
  int32_t Value(int32_t quarter, int32_t cell) const;

  Board board{};
  Board solution{};
};
