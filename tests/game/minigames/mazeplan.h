#pragma once
// A way through the hedge maze that a player with slow hands can follow:
// each step waits until one lantern's light has just moved onto a block and
// then clicks a cell of the way to the key (later the gate). Every delay
// from 0 to `latency` updates between the light's move and the click keeps
// the walker out of the light. The game's own maze, towers and update order
// decide: the walk moves first in an update, then the towers turn, then a
// walker in a lit block is caught.

#include <algorithm>
#include <array>
#include <cstdint>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

#include "game/minigames/mg01window.h"

struct MazeStep {
  size_t tower = 0;       // index in the level's list
  MG01Cell_t light;       // the lattice point its light has just reached
  int32_t update = 0;     // when, counted in updates from the start
  MG01Cell_t target;      // the cell clicked then
};

namespace mazeplan {

constexpr int32_t kHorizon = 8000;
const MG01Cell_t kStart{6, 13};
const MG01Cell_t kGate{8, 1};

// The towers' lights after each update from the start (index 0: as loaded).
inline std::vector<std::vector<MG01Cell_t>> LightsByUpdate(std::vector<MG01Tower_t> towers) {
  std::vector<std::vector<MG01Cell_t>> lights;
  for (int32_t t = 0; t <= kHorizon; ++t) {
    if (t > 0) {
      for (MG01Tower_t& tower : towers) tower.Update(0.016f);
    }
    std::vector<MG01Cell_t> now;
    for (const MG01Tower_t& tower : towers) now.push_back(tower.LightPoint());
    lights.push_back(now);
  }
  return lights;
}

// The update in which a walk clicked after update `click` ends, or -1 when
// the walker is caught on the way (the arrival update counts).
inline int32_t WalkSafely(const std::vector<std::vector<MG01Cell_t>>& lights, const MG01Cell_t& from,
                          const MG01Cell_t& to, int32_t click) {
  std::vector<MG01Cell_t> path = MG01Maze::FindPath(from, to);
  float timer = path.size() > 1 ? 0.2f : 0.0f;
  for (int32_t t = click + 1; t <= kHorizon; ++t) {
    if (timer > 0) {
      timer -= 0.016f;
      if (timer <= 0) {
        timer = 0;
        if (path.size() > 1) path.pop_back();
        if (path.size() > 1) timer = 0.2f;
      }
    }
    for (const MG01Cell_t& light : lights[size_t(t)]) {
      if (MG01Maze::BlockHolds(light, path.back())) return -1;
    }
    if (path.size() == 1) return t;
  }
  return -1;
}

}  // namespace mazeplan

// Empty when no such way is found within the horizon.
inline std::vector<MazeStep> PlanMazeWalk(const std::vector<MG01Tower_t>& towers, const MG01Cell_t& key,
                                          int32_t latency) {
  using namespace mazeplan;
  const std::vector<std::vector<MG01Cell_t>> lights = LightsByUpdate(towers);
  struct Turn {
    int32_t update;
    size_t tower;
    int32_t count;  // the how-many-th turn of that tower
  };
  std::vector<Turn> turns;
  std::vector<int32_t> counts(towers.size(), 0);
  for (int32_t t = 1; t <= kHorizon; ++t) {
    for (size_t k = 0; k < towers.size(); ++k) {
      if (!(lights[size_t(t)][k] == lights[size_t(t - 1)][k])) turns.push_back({t, k, ++counts[k]});
    }
  }
  auto lit = [&](const MG01Cell_t& cell, int32_t t) {
    for (const MG01Cell_t& light : lights[size_t(t)]) {
      if (MG01Maze::BlockHolds(light, cell)) return true;
    }
    return false;
  };
  auto shines = [&](size_t tower, const MG01Cell_t& light, int32_t t) { return lights[size_t(t)][tower] == light; };

  struct State {
    int32_t latestArrival = 0;
    int32_t earliestArrival = 0;
    int32_t lastTurn = -1;  // the update of the turn the last step waited for; -1 before the first
    MG01Cell_t cell;
    bool hasKey = false;
    std::vector<MazeStep> steps;
  };
  auto later = [](const State& a, const State& b) { return a.latestArrival > b.latestArrival; };
  std::priority_queue<State, std::vector<State>, decltype(later)> open(later);
  open.push({0, 0, -1, kStart, false, {}});
  std::set<std::tuple<int32_t, int32_t, bool, int32_t>> seen;
  while (!open.empty()) {
    const State s = open.top();
    open.pop();
    if (!seen.insert({s.cell.column, s.cell.row, s.hasKey, s.latestArrival}).second) continue;
    const MG01Cell_t goal = s.hasKey ? kGate : key;
    // Stops on the shortest way on, the goal last.
    std::vector<MG01Cell_t> stops = MG01Maze::FindPath(s.cell, goal);
    stops.pop_back();
    for (const Turn& turn : turns) {
      if (turn.update < s.latestArrival || turn.update < s.lastTurn + latency) continue;
      if (turn.update > s.latestArrival + 1200 || turn.update + latency > kHorizon) break;
      const MG01Cell_t light = lights[size_t(turn.update)][turn.tower];
      // The player waits for the light to come; it must not shine there already.
      bool stale = false;
      if (s.lastTurn < 0) {
        stale = turn.count > 3;
      } else {
        for (int32_t t = s.lastTurn; t < turn.update && !stale; ++t) stale = shines(turn.tower, light, t);
      }
      if (stale) continue;
      bool standing = true;
      for (int32_t t = std::max(1, s.earliestArrival); t <= turn.update + latency && standing; ++t) {
        standing = !lit(s.cell, t);
      }
      if (!standing) continue;
      for (const MG01Cell_t& stop : stops) {
        int32_t earliest = kHorizon, latest = -1;
        bool safe = true;
        for (int32_t click = turn.update; click <= turn.update + latency && safe; ++click) {
          const int32_t arrival = WalkSafely(lights, s.cell, stop, click);
          safe = arrival >= 0;
          earliest = std::min(earliest, arrival);
          latest = std::max(latest, arrival);
        }
        if (!safe) continue;
        State next{latest, earliest, turn.update, stop, s.hasKey || stop == key, s.steps};
        next.steps.push_back({turn.tower, light, turn.update, stop});
        if (s.hasKey && stop == kGate) return next.steps;
        open.push(next);
      }
    }
  }
  return {};
}
