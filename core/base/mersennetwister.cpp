/*
 * Produces 32-bit pseudo-random words from a 624-word state. Seed and SeedArray fill the state and
 * set index_ to kSize, so the next call to Next regenerates every word before tempering one.
 * NextDouble and NextInRange draw on Next.
 */
#include "core/base/mersennetwister.h"

namespace {
constexpr int kMiddle = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
}  // namespace

TMersenneTwister::TMersenneTwister() : state_{}, index_(kSize + 1) {
  static const uint32_t kInit[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
  SeedArray(kInit, 4);
}

void TMersenneTwister::Seed(uint32_t value) {
  state_[0] = value;
  for (int i = 1; i < kSize; ++i)
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<uint32_t>(i);
  index_ = kSize;
}

void TMersenneTwister::SeedArray(const uint32_t* words, int count) {
  Seed(19650218u);
  if (!words || count <= 0) {
    // An empty key: the mixing steps add nothing but the indices.
    static const uint32_t kZero = 0;
    words = &kZero;
    count = 1;
  }
  int i = 1, j = 0;
  // Runs max(count, kSize) times, so every state word and every key word is mixed in at least
  // once; i wraps to 1, copying the last word into slot 0.
  for (int k = count > kSize ? count : kSize; k > 0; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + words[j] + static_cast<uint32_t>(j);
    ++i;
    ++j;
    if (i >= kSize) {
      state_[0] = state_[kSize - 1];
      i = 1;
    }
    if (j >= count) j = 0;
  }
  for (int k = kSize - 1; k > 0; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
    ++i;
    if (i >= kSize) {
      state_[0] = state_[kSize - 1];
      i = 1;
    }
  }
  // Setting bit 31 of the first word means the state is never all zeros.
  state_[0] = 0x80000000u;
}

uint32_t TMersenneTwister::Next() {
  if (index_ >= kSize) {
    for (int k = 0; k < kSize; ++k) {
      const uint32_t y = (state_[k] & kUpper) | (state_[(k + 1) % kSize] & kLower);
      state_[k] = state_[(k + kMiddle) % kSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    index_ = 0;
  }
  uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

double TMersenneTwister::NextDouble() {
  // A 27-bit part and a 26-bit part form a 53-bit integer, which is divided by 2^53, so the result
  // stays below 1.
  const uint32_t a = Next() >> 5;
  const uint32_t b = Next() >> 6;
  return (a * 67108864.0 + b) / 9007199254740992.0;
}

int TMersenneTwister::NextInRange(int lo, int hi) {
  if (hi < lo) return lo;
  // The span is computed in double so hi - lo + 1 cannot overflow int; lo = 1, hi = 6 and a draw
  // of 0.99 give 1 + 5 = 6.
  const double span = static_cast<double>(hi) - lo + 1;
  return static_cast<int>(lo + static_cast<long long>(NextDouble() * span));
}
