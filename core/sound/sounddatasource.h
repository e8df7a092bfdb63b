// Sources of 16-bit PCM (channels interleaved) that streams read by byte
// offset, and the registry of builders by file extension.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TSoundDataSource {
 public:
  virtual ~TSoundDataSource() = default;
  // Bytes delivered; fewer than asked means the data ended.
  virtual uint32_t Read(void* buffer, uint32_t offset, uint32_t length) = 0;
  virtual int64_t GetDataSize() const = 0;
  virtual int32_t GetSampleRate() const = 0;
  virtual int32_t GetChannels() const = 0;
  virtual double GetDuration() const = 0;
};

class TSoundDataSourceBuilder {
 public:
  virtual ~TSoundDataSourceBuilder() = default;
  virtual std::shared_ptr<TSoundDataSource> Create(const std::string& name, bool streamed) = 0;
};

// Registers builder (not owned; it must outlive the registry) under the
// extension without its dot, replacing an earlier entry.
void RegisterSoundDataSourceBuilder(const std::string& extension, TSoundDataSourceBuilder* builder);
void ClearSoundDataSourceBuilders();

// By the name's extension when it has a registered one, else the first
// registered extension in key order for which name + "." + extension exists.
std::shared_ptr<TSoundDataSource> CreateSoundDataSource(const std::string& name, bool streamed);
