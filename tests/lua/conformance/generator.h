// A bounded generator of random programs in the subset of the language and
// libraries where Lua 5.0 and 5.1 agree. Each case is a small chunk run
// through loadstring and pcall; the file prints "ok <results>" or "err" per
// case, so error wording (which differs between the two) never matters.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace qxtest {

class ProgramGenerator {
 public:
  explicit ProgramGenerator(uint32_t seed) : rng_(seed) {}

  // One file holding `cases` generated cases.
  std::string File(int cases);
  // One case's source text.
  std::string Case();

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<uint32_t>(percent); }
  template <size_t N>
  const char* Pick(const char* const (&options)[N]) {
    return options[Below(N)];
  }

  std::string Num(int depth);
  std::string Str(int depth);
  std::string Bool(int depth);
  std::string Any(int depth);
  std::string SmallInt();

  std::mt19937 rng_;
  const char* loop_var_ = nullptr;  // extra variable usable as a number leaf
};

}  // namespace qxtest
