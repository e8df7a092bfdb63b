#pragma once
// A person at the hedge maze. He knows the maze, where the key lies and that
// each lantern moves its light clockwise round the four blocks of its
// quarter; he does not know how long a light stays. Looking at the field he
// sees which block of each quarter is lit and where the walker stands, and
// he leads the walker along the way to the key and on to the gate as far as
// the blocks there are dark and not the next to be lit. When the walker's
// own block is the next to be lit he leads him out of it, on when he can and
// back when he cannot. Otherwise he waits and watches.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/minigames/mg01window.h"

class MazePerson {
 public:
  static constexpr MG01Cell_t kStart{6, 13};
  static constexpr MG01Cell_t kGate{8, 1};

  explicit MazePerson(const MG01Cell_t& key) : toKey_(Way(kStart, key)), toGate_(Way(key, kGate)) {}

  // The cell to click on seeing the lit blocks (lattice points, one per
  // quarter) and the walker at `walker`; none to wait.
  std::optional<MG01Cell_t> Decide(const std::vector<MG01Cell_t>& lit, const MG01Cell_t& walker, bool keyTaken) const {
    const std::vector<MG01Cell_t>& way = keyTaken ? toGate_ : toKey_;
    const size_t at = Find(way, walker);
    // Off the way he leads him, he looks again.
    if (at == way.size()) return std::nullopt;
    const MG01Cell_t here = BlockOf(walker);
    auto passable = [&](const MG01Cell_t& cell) {
      const MG01Cell_t block = BlockOf(cell);
      return See(lit, block) == Sight::kSafe || block == here;
    };
    auto safe = [&](const MG01Cell_t& cell) { return See(lit, BlockOf(cell)) == Sight::kSafe; };
    std::optional<MG01Cell_t> on;
    for (size_t i = at + 1; i < way.size() && passable(way[i]); ++i) {
      if (safe(way[i])) on = way[i];
    }
    if (on || safe(walker)) return on;
    for (size_t i = at; i-- > 0 && passable(way[i]);) {
      if (safe(way[i])) return way[i];
    }
    return std::nullopt;
  }

  // The cell the walker is taken to stand on when he is seen at a point:
  // the free cell whose centre lies nearest (between two cells, nearer one).
  static MG01Cell_t NearestFreeCell(const TPixelPoint& at) {
    MG01Cell_t best{-1, -1};
    int64_t nearest = -1;
    for (int32_t r = 0; r < MG01Maze::kSize; ++r) {
      for (int32_t c = 0; c < MG01Maze::kSize; ++c) {
        if (!MG01Maze::IsFree({c, r})) continue;
        const TPixelPoint p = MG01Maze::CellCentre({c, r});
        const int64_t d = int64_t(p.x - at.x) * (p.x - at.x) + int64_t(p.y - at.y) * (p.y - at.y);
        if (nearest < 0 || d < nearest) best = {c, r}, nearest = d;
      }
    }
    return best;
  }

  // The lattice point of the block that holds the cell.
  static MG01Cell_t BlockOf(const MG01Cell_t& cell) {
    for (int32_t i = 0; i < 4; ++i) {
      for (int32_t j = 0; j < 4; ++j) {
        if (MG01Maze::BlockHolds({i, j}, cell)) return {i, j};
      }
    }
    return {-1, -1};
  }

 private:
  enum class Sight { kLit, kNext, kSafe };

  // The walker's way from one cell to another, first cell first.
  static std::vector<MG01Cell_t> Way(const MG01Cell_t& from, const MG01Cell_t& to) {
    std::vector<MG01Cell_t> path = MG01Maze::FindPath(from, to);
    return {path.rbegin(), path.rend()};
  }

  // The walker's place on the way; the way's size when he is not on it.
  static size_t Find(const std::vector<MG01Cell_t>& way, const MG01Cell_t& cell) {
    size_t at = 0;
    while (at < way.size() && !(way[at] == cell)) ++at;
    return at;
  }

  // Clockwise round a quarter: top left, top right, bottom right, bottom left.
  static MG01Cell_t NextClockwise(const MG01Cell_t& point) {
    const int32_t a = point.column % 2, b = point.row % 2;
    const MG01Cell_t corner{point.column - a, point.row - b};
    if (b == 0) {
      return a == 0 ? MG01Cell_t{corner.column + 1, corner.row} : MG01Cell_t{corner.column + 1, corner.row + 1};
    }
    return a == 1 ? MG01Cell_t{corner.column, corner.row + 1} : corner;
  }

  static Sight See(const std::vector<MG01Cell_t>& lit, const MG01Cell_t& block) {
    for (const MG01Cell_t& point : lit) {
      if (point.column / 2 != block.column / 2 || point.row / 2 != block.row / 2) continue;
      if (point == block) return Sight::kLit;
      if (NextClockwise(point) == block) return Sight::kNext;
    }
    return Sight::kSafe;
  }

  std::vector<MG01Cell_t> toKey_, toGate_;
};
