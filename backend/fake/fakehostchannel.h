// A host channel for unit tests: every post lands in a record the test owns,
// which joins the 8-byte pieces back into command texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "backend/portal/hostchannel.h"

struct FakeHostRecord {
  std::vector<std::pair<uint32_t, uint32_t>> posts;
  // The texts the host would read: pieces joined up to each terminating zero.
  std::vector<std::string> Commands() const;
};

class FakeHostChannel : public HostChannel {
 public:
  explicit FakeHostChannel(FakeHostRecord& record) : mRecord(record) {}
  void Post(uint32_t wParam, uint32_t lParam) override { mRecord.posts.emplace_back(wParam, lParam); }

 private:
  FakeHostRecord& mRecord;
};
