#pragma once

#include <cstdint>

// MT19937 with the reference seeding and tempering. An unseeded generator
// always yields the same sequence.
class TMersenneTwister {
 public:
  TMersenneTwister();

  void Seed(uint32_t value);
  void SeedArray(const uint32_t* words, int count);
  uint32_t Next();
  // [0, 1) with 53-bit resolution.
  double NextDouble();
  // An integer in [lo, hi].
  int NextInRange(int lo, int hi);

 private:
  static constexpr int kSize = 624;
  uint32_t state_[kSize];
  int index_;
};
