#pragma once
// A framework clock the test moves by hand; the real clock returns afterwards.

#include <cstdint>

#include "core/runtime/timesource.h"

class FakeTime {
 public:
  explicit FakeTime(uint32_t start = 10000) : mNow(start) {
    SetFrameworkTimeSource([this] { return mNow; });
    SetFrameworkSleep([this](uint32_t ms) {
      mSlept += ms;
      mNow += ms;
    });
  }
  ~FakeTime() {
    SetFrameworkTimeSource(nullptr);
    SetFrameworkSleep(nullptr);
  }
  void Advance(uint32_t ms) { mNow += ms; }
  void Set(uint32_t now) { mNow = now; }
  uint32_t Now() const { return mNow; }
  uint32_t Slept() const { return mSlept; }

 private:
  uint32_t mNow;
  uint32_t mSlept = 0;
};
