// Reads PCM from a data source into blocks of a streaming buffer.
#pragma once

#include <cstdint>
#include <memory>

class TSoundDataSource;

class TStreamSpooler {
 public:
  explicit TStreamSpooler(std::shared_ptr<TSoundDataSource> source);
  virtual ~TStreamSpooler();

  // Fills length bytes at block (silence where there is no data). False when
  // the data ended in this block; with loop it continues from its start.
  virtual bool FillBuffer(uint32_t length, uint8_t* block, uint32_t* written, bool loop);
  virtual float GetDuration() const;
  uint32_t GetReadPosition() const { return readPosition_; }

 private:
  std::shared_ptr<TSoundDataSource> source_;
  uint32_t readPosition_ = 0;
};
