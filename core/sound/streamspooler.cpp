/*
 * Copies PCM bytes from a data source into blocks of a streaming buffer. It keeps its own read
 * position between calls, so consecutive blocks continue the sound where the last one stopped.
 */
#include "core/sound/streamspooler.h"

#include <cstring>

#include "core/sound/sounddatasource.h"

TStreamSpooler::TStreamSpooler(std::shared_ptr<TSoundDataSource> source) : source_(std::move(source)) {}

TStreamSpooler::~TStreamSpooler() = default;

float TStreamSpooler::GetDuration() const {
  return source_ ? static_cast<float>(source_->GetDuration()) : 0.0f;
}

bool TStreamSpooler::FillBuffer(uint32_t length, uint8_t* block, uint32_t* written, bool loop) {
  // The block is zeroed first, so any part that no data reaches stays silent.
  if (block && length > 0) std::memset(block, 0, length);
  if (written) *written = 0;
  if (!source_ || !block || length == 0) return true;
  const int64_t size = source_->GetDataSize();
  // A size outside 0..2^32-1, such as -1, is treated as unknown, and then only a short read ends
  // the data.
  const bool sized = size >= 0 && size < (int64_t{1} << 32);
  uint32_t wanted = length;
  uint32_t done = 0;
  bool ended = false;
  bool readSinceWrap = true;
  while (wanted > 0) {
    if (ended) return false;
    uint32_t chunk = wanted;
    // The chunk is clipped to the bytes left. For example, with size 1000, position 900 and chunk
    // 400, it reads 100 and marks the end.
    if (sized && static_cast<int64_t>(readPosition_) + chunk > size) {
      chunk = static_cast<uint32_t>(size - readPosition_);
      ended = true;
    }
    const uint32_t got = chunk > 0 ? source_->Read(block + done, readPosition_, chunk) : 0;
    if (got < chunk) {
      chunk = got;
      ended = true;
    }
    readPosition_ += chunk;
    done += chunk;
    wanted -= chunk;
    if (written) *written = done;
    if (chunk > 0) readSinceWrap = true;
    // Looping wraps to position 0 and keeps filling the same block. For example, 100 bytes read at
    // the end leave 300 to read from the start.
    if (ended && loop) {
      // A source that gives nothing from its start would wrap for ever:
      // leave the rest of the block silent instead.
      if (!readSinceWrap) return true;
      ended = false;
      readPosition_ = 0;
      readSinceWrap = false;
    }
  }
  // With loop this is always true. Without it, the result is false when the data ended inside this
  // block.
  return !ended;
}
