// A sound decoded completely into memory: playing it costs a copy only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/sound/sounddatasource.h"

class TMemDataSource : public TSoundDataSource {
 public:
  // Decodes source from its start; the source is not kept.
  explicit TMemDataSource(const std::shared_ptr<TSoundDataSource>& source);

  uint32_t Read(void* buffer, uint32_t offset, uint32_t length) override;
  int64_t GetDataSize() const override { return static_cast<int64_t>(data_.size()); }
  int32_t GetSampleRate() const override { return sampleRate_; }
  int32_t GetChannels() const override { return channels_; }
  double GetDuration() const override { return duration_; }

  // The largest source decoded into memory.
  static constexpr int64_t kMaxBytes = 64 * 1024 * 1024;

 private:
  std::vector<uint8_t> data_;
  int32_t channels_ = 0;
  int32_t sampleRate_ = 0;
  double duration_ = 0;
};
