/*
 * Implements TFileData for disk files over a C stdio stream. Open maps the six framework modes
 * onto the stdio modes "rb", "wb" and "ab", so the stream always opens binary and text handling
 * happens here: in text mode, Read drops CR bytes. lastByte_ keeps the last byte that Read
 * returned, so Unget can push exactly one byte back; Close clears it.
 */
#include "core/files/filedata.h"

#include <cstring>
#include <string>

#include "backend/posix/posixfiles.h"
#include "core/files/log.h"

void TDiskFileData::Close() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  lastByte_ = -1;
}

bool TDiskFileData::Open(const TFileTarget& target, int32_t mode) {
  Close();
  if (target.kind != TFileTarget::kDisk || target.path.empty()) return false;
  const char* m = "rb";
  switch (mode) {
    case kFileWriteBinary: case kFileWriteText: m = "wb"; break;
    case kFileAppendBinary: case kFileAppendText: m = "ab"; break;
    // Both read modes, and any unknown mode, open with "rb".
    default: m = "rb"; break;
  }
  // Modes other than the six named ones read as text, like an unknown mode string would.
  text_ = IsTextMode(mode) || mode < 0 || mode > kFileAppendText;
  std::string why;
  stream_ = posixfs::OpenRegularFile(target.path, m, &why);
  // Only a refusal that OpenRegularFile gives a reason for is logged.
  if (!stream_ && !why.empty()) LogPrintf("ERROR: %s is %s: refused", target.path.c_str(), why.c_str());
  return stream_ != nullptr;
}

void TDiskFileData::Unget() {
  // At most one byte goes back: clearing lastByte_ makes a second Unget without a Read in between
  // do nothing.
  if (stream_ && lastByte_ >= 0) std::ungetc(lastByte_, stream_);
  lastByte_ = -1;
}

void TDiskFileData::Seek(int32_t offset, int32_t origin) {
  if (!stream_) return;
  // Framework origins map to stdio (0 current, 2 end); every other value means start.
  int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
  std::fseek(stream_, offset, whence);
}

int32_t TDiskFileData::GetLength() {
  if (!stream_) return 0;
  // The position is saved and restored around the seek to the end. A failed ftell gives 0, and
  // lengths above INT32_MAX are clamped.
  long pos = std::ftell(stream_);
  std::fseek(stream_, 0, SEEK_END);
  long len = std::ftell(stream_);
  std::fseek(stream_, pos, SEEK_SET);
  return len < 0 ? 0 : len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
}

int32_t TDiskFileData::Tell() {
  if (!stream_) return -1;
  long pos = std::ftell(stream_);
  return pos > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pos);
}

int32_t TDiskFileData::Read(void* buffer, int32_t count) {
  if (!stream_ || count <= 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  size_t got = std::fread(out, 1, static_cast<size_t>(count), stream_);
  if (text_) {
    // Drop CRs and top up until the request is met or the file ends.
    size_t kept = 0;
    // Compacts the buffer, then refills the freed space. Count 4 with "a\r\nbc" keeps "a\nb" (3
    // bytes), then reads "c" to fill 4. Stops when full, at end of file, on error, or when a read
    // adds nothing.
    for (;;) {
      for (size_t i = kept; i < got; ++i)
        if (out[i] != '\r') out[kept++] = out[i];
      got = kept;
      if (got == static_cast<size_t>(count) || std::feof(stream_) || std::ferror(stream_)) break;
      got += std::fread(out + got, 1, static_cast<size_t>(count) - got, stream_);
      if (got == kept) break;
    }
  }
  // A read that returns nothing keeps the earlier lastByte_.
  if (got > 0) lastByte_ = out[got - 1];
  return static_cast<int32_t>(got);
}

int32_t TDiskFileData::Write(const void* buffer, int32_t count) {
  if (!stream_ || count <= 0) return 0;
  return static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), stream_));
}

bool TDiskFileData::IsEof() { return !stream_ || std::feof(stream_); }
