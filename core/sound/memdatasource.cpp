/*
 * Decodes a source once into one byte block; Read then copies from that block under the sound lock
 * at any offset, and the source is not touched again.
 */
#include "core/sound/memdatasource.h"

#include <algorithm>
#include <cstring>

#include "core/sound/soundmanager.h"

TMemDataSource::TMemDataSource(const std::shared_ptr<TSoundDataSource>& source) {
  if (!source) return;
  channels_ = source->GetChannels();
  sampleRate_ = source->GetSampleRate();
  duration_ = source->GetDuration();
  // A negative announced size becomes 0 and anything above kMaxBytes is cut, so only the first
  // kMaxBytes of a larger source are kept.
  const int64_t size = std::clamp<int64_t>(source->GetDataSize(), 0, kMaxBytes);
  data_.resize(static_cast<size_t>(size));
  // A damaged file may decode to less than it announced: keep what is real.
  const uint32_t got = data_.empty() ? 0 : source->Read(data_.data(), 0, static_cast<uint32_t>(size));
  data_.resize(got);
}

uint32_t TMemDataSource::Read(void* buffer, uint32_t offset, uint32_t length) {
  TSoundLock lock;
  if (!buffer || offset >= data_.size()) return 0;
  // Clamped to what remains: 1000 bytes held, offset 900 and length 500 copy 100.
  const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(data_.size() - offset));
  std::memcpy(buffer, data_.data() + offset, n);
  return n;
}
