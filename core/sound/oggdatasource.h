// Ogg Vorbis decoded on demand, from the file itself (streamed) or from a copy
// of the whole file in memory (preloaded).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/sounddatasource.h"

struct OggVorbis_File;

class TOggDataSource : public TSoundDataSource {
 public:
  TOggDataSource();
  ~TOggDataSource() override;

  // Tries name, then name + ".ogg". A missing file fails without a log line.
  bool Open(const std::string& name, bool streamed);
  // Decodes from bytes already in memory (what a preloaded Open reads).
  bool OpenMemory(std::vector<uint8_t> bytes);

  uint32_t Read(void* buffer, uint32_t offset, uint32_t length) override;
  int64_t GetDataSize() const override { return dataSize_; }
  int32_t GetSampleRate() const override { return sampleRate_; }
  int32_t GetChannels() const override { return channels_; }
  double GetDuration() const override { return duration_; }

  // Holes in the data skipped in one read before the rest counts as ended.
  static constexpr int kMaxHolesPerRead = 16;

 private:
  bool OpenDecoder(void* source, bool memory);
  void Close();

  int32_t sampleRate_ = 0;
  int32_t channels_ = 0;
  double duration_ = 0;
  int64_t dataSize_ = 0;
  std::unique_ptr<OggVorbis_File> decoder_;
  uint32_t position_ = 0;
  bool reportedError_ = false;
};

// Registers the Ogg builder under "ogg".
void RegisterOggDataSourceBuilder();
