/*
 * Feeds Ogg Vorbis to the vorbisfile decoder through two sets of callbacks, one over an open sound
 * file (streamed) and one over a byte vector (preloaded), and decodes to 16-bit signed
 * little-endian PCM on demand. Open picks the source and OpenDecoder hands it to
 * ov_open_callbacks, which owns it from then on and frees it through the close callback when
 * ov_clear runs. Read seeks the decoder only when the asked offset differs from where the last
 * read ended. The builder registered under "ogg" decides whether a non-streamed sound is also
 * copied, fully decoded, into a TMemDataSource.
 */
#include "core/sound/oggdatasource.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "core/files/log.h"
#include "core/runtime/settings.h"
#include "core/sound/memdatasource.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundservices.h"

namespace {

// The decoder's view of an open file.
size_t FileRead(void* ptr, size_t size, size_t count, void* source) {
  auto* file = static_cast<TSoundFile*>(source);
  if (size == 0 || count == 0) return 0;
  const size_t want = size * count;
  // An overflowing size times count, or a request above 32 bits, reads nothing, since the file
  // reads at most a uint32 length.
  if (want / size != count || want > 0xFFFFFFFFu) return 0;
  const uint32_t got = file->Read(ptr, static_cast<uint32_t>(want));
  // Whole items only: give back a partial one.
  const size_t rest = got % size;
  // Origin 0 is the current position (see FileSeek): with size 4 and 10 bytes read, 2 bytes are
  // stepped back over, to be read again next call, and 2 items are returned.
  if (rest != 0) file->Seek(-static_cast<int64_t>(rest), 0);
  return got / size;
}

int FileSeek(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<TSoundFile*>(source);
  // C whence mapped to the file's origins: 0 current, 1 start, 2 end; an unknown whence is taken
  // as the start.
  const int origin = whence == SEEK_CUR ? 0 : whence == SEEK_END ? 2 : 1;
  return file->Seek(offset, origin) ? 0 : -1;
}

// Reached from ov_clear or from a failed OpenDecoder; in both cases the file object is deleted
// here.
int FileClose(void* source) {
  delete static_cast<TSoundFile*>(source);
  return 0;
}

long FileTell(void* source) { return static_cast<long>(static_cast<TSoundFile*>(source)->Tell()); }

// The decoder's view of a file held in memory.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryFile*>(source);
  if (size == 0 || count == 0 || m->position >= m->bytes.size()) return 0;
  const size_t left = m->bytes.size() - m->position;
  // Whole items only: 10 bytes left with size 4 gives 2 items, and the last 2 bytes stay unread.
  const size_t items = std::min(count, left / size);
  const size_t bytes = items == 0 ? 0 : items * size;
  if (bytes > 0) std::memcpy(ptr, m->bytes.data() + m->position, bytes);
  m->position += bytes;
  return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(source);
  const auto length = static_cast<ogg_int64_t>(m->bytes.size());
  ogg_int64_t at = 0;
  switch (whence) {
    case SEEK_SET: at = offset; break;
    case SEEK_CUR: at = static_cast<ogg_int64_t>(m->position) + offset; break;
    case SEEK_END: at = length + offset; break;
    default: return -1;
  }
  // Targets outside the data are clamped rather than refused: 10 bytes before the start lands at
  // 0.
  m->position = static_cast<size_t>(std::clamp<ogg_int64_t>(at, 0, length));
  return 0;
}

int MemClose(void* source) {
  delete static_cast<MemoryFile*>(source);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->position); }

class TOggDataSourceBuilder final : public TSoundDataSourceBuilder {
 public:
  std::shared_ptr<TSoundDataSource> Create(const std::string& name, bool streamed) override {
    auto source = std::make_shared<TOggDataSource>();
    if (!source->Open(name, streamed)) return nullptr;
    if (streamed) return source;
    // A non-streamed sound shorter than 2 seconds, or any one when the keepogguncompressed setting
    // is on, is decoded whole into memory if its PCM fits kMaxBytes; the Ogg source is then
    // dropped.
    const bool small = source->GetDuration() < 2.0;
    if ((small || GetSettingFlag("keepogguncompressed")) &&
        source->GetDataSize() <= TMemDataSource::kMaxBytes) {
      return std::make_shared<TMemDataSource>(source);
    }
    return source;
  }
};

}  // namespace

TOggDataSource::TOggDataSource() = default;

TOggDataSource::~TOggDataSource() { Close(); }

void TOggDataSource::Close() {
  if (decoder_) {
    TSoundLock lock;
    ov_clear(decoder_.get());
    decoder_.reset();
  }
}

bool TOggDataSource::Open(const std::string& name, bool streamed) {
  // Reopening releases any earlier decoder first.
  Close();
  std::unique_ptr<TSoundFile> file = OpenSoundFile(name);
  if (!file) file = OpenSoundFile(name + ".ogg");
  if (!file) return false;
  // The file passes to the decoder callbacks here; FileClose deletes it on failure or at ov_clear.
  if (streamed) return OpenDecoder(file.release(), false);
  // Preloaded: the whole file in one block, and the file closed.
  const int64_t length = file->GetLength();
  // The length must fit the 32-bit read below; the seek with origin 1 rewinds to the start.
  if (length < 0 || length > 0x7FFFFFFF || !file->Seek(0, 1)) {
    LogPrintf("OGG file could not be opened");
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  const uint32_t got = bytes.empty() ? 0 : file->Read(bytes.data(), static_cast<uint32_t>(length));
  // A short read keeps only the bytes actually read.
  bytes.resize(got);
  file.reset();
  return OpenMemory(std::move(bytes));
}

bool TOggDataSource::OpenMemory(std::vector<uint8_t> bytes) {
  Close();
  // From here the MemoryFile belongs to the decoder, and MemClose deletes it.
  auto* memory = new MemoryFile{std::move(bytes), 0};
  return OpenDecoder(memory, true);
}

bool TOggDataSource::OpenDecoder(void* source, bool memory) {
  static const ov_callbacks kFile = {&FileRead, &FileSeek, &FileClose, &FileTell};
  static const ov_callbacks kMemory = {&MemRead, &MemSeek, &MemClose, &MemTell};
  TSoundLock lock;
  auto decoder = std::make_unique<OggVorbis_File>();
  std::memset(decoder.get(), 0, sizeof(OggVorbis_File));
  if (ov_open_callbacks(source, decoder.get(), nullptr, 0, memory ? kMemory : kFile) != 0) {
    // On failure the decoder leaves the source to us.
    if (memory) MemClose(source);
    else FileClose(source);
    LogPrintf("OGG file could not be opened");
    return false;
  }
  const vorbis_info* info = ov_info(decoder.get(), -1);
  const ogg_int64_t frames = ov_pcm_total(decoder.get(), -1);
  // After a successful open, ov_clear frees the source through its close callback, so no explicit
  // close is needed on this path.
  if (!info || info->channels <= 0 || info->channels > 255 || info->rate <= 0 || frames < 0) {
    ov_clear(decoder.get());
    LogPrintf("OGG file could not be opened");
    return false;
  }
  sampleRate_ = static_cast<int32_t>(std::min<long>(info->rate, 0x7FFFFFFF));
  channels_ = info->channels;
  duration_ = ov_time_total(decoder.get(), -1);
  if (duration_ < 0) duration_ = 0;
  // Two bytes per sample per channel: 44100 stereo frames are 176400 bytes.
  dataSize_ = static_cast<int64_t>(frames) * channels_ * 2;
  // Rewinds so the decoder's place matches position_ 0.
  ov_pcm_seek(decoder.get(), 0);
  position_ = 0;
  decoder_ = std::move(decoder);
  return true;
}

uint32_t TOggDataSource::Read(void* buffer, uint32_t offset, uint32_t length) {
  TSoundLock lock;
  if (!decoder_ || !buffer || length == 0 || channels_ <= 0) return 0;
  if (offset != position_) {
    position_ = offset;
    // The byte offset is divided by the frame size: offset 10 in stereo (4 bytes a frame) seeks to
    // frame 2.
    const ogg_int64_t frame = offset / (2u * static_cast<uint32_t>(channels_));
    if (ov_pcm_seek(decoder_.get(), frame) != 0) {
      // Failures are logged once per source, however many reads fail.
      if (!reportedError_) LogPrintf("OGG file could not be read: seek failed");
      reportedError_ = true;
      return 0;
    }
  }
  auto* out = static_cast<char*>(buffer);
  uint32_t delivered = 0;
  int holes = 0;
  while (delivered < length) {
    int section = 0;
    // At most 1 MiB per ov_read call; the loop goes on until length is met, the data ends (0) or
    // an error stops it.
    const int want = static_cast<int>(std::min<uint32_t>(length - delivered, 1u << 20));
    const long got = ov_read(decoder_.get(), out + delivered, want, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      // A hole is a gap in the data: skip it a bounded number of times. Anything
      // else ends the data, so a damaged file never keeps the decoder spinning.
      if (got == OV_HOLE && ++holes <= kMaxHolesPerRead) continue;
      if (!reportedError_) LogPrintf("OGG file could not be read: error %ld", got);
      reportedError_ = true;
      break;
    }
    // got is capped at want, so delivered never passes length.
    delivered += static_cast<uint32_t>(std::min<long>(got, want));
  }
  // Advancing by what was delivered lets the next sequential read start without a seek.
  position_ += delivered;
  return delivered;
}

void RegisterOggDataSourceBuilder() {
  // A static builder keeps the registry's raw pointer valid for the life of the process.
  static TOggDataSourceBuilder builder;
  RegisterSoundDataSourceBuilder("ogg", &builder);
}
