/*
 * Supplies what the decoders share: sources over memory or over a file of the file layer, the
 * sizing of the square buffer and its power-of-two side, and per-format file wrappers. Each
 * wrapper opens the file, decodes it under the common side limit and logs why it failed.
 */
#include "core/graphics/imagedecode.h"

#include <algorithm>
#include <cstring>

#include "core/base/sharedstring.h"
#include "core/files/file.h"
#include "core/files/log.h"

size_t TMemoryImageSource::Read(void* buffer, size_t count) {
  // Clamps to what remains, so a read at or past the end returns 0 and leaves the position where
  // it is.
  const size_t n = std::min(count, size_ - pos_);
  if (n > 0) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool TMemoryImageSource::Seek(uint64_t position) {
  // Seeking exactly to the end is allowed; the next Read then returns 0.
  if (position > size_) return false;
  pos_ = size_t(position);
  return true;
}

void AllocateSquare(TDecodedImage& image, int32_t width, int32_t height, int32_t side) {
  image.width = width;
  image.height = height;
  image.side = side;
  const size_t rowBytes = size_t(side) * 4;
  image.pixels.resize(rowBytes * size_t(side));
  uint8_t* p = image.pixels.data();
  // Only the right-hand strip of each picture row and the rows below the picture are zeroed; the
  // picture area is left for the decoder to write.
  if (width < side) {
    for (int32_t y = 0; y < height; ++y) std::memset(p + y * rowBytes + size_t(width) * 4, 0, rowBytes - size_t(width) * 4);
  }
  if (height < side) std::memset(p + size_t(height) * rowBytes, 0, size_t(side - height) * rowBytes);
}

int32_t DecodeSquareSide(int32_t value) {
  int32_t side = 1;
  while (side < value) {
    // Stops before doubling past 2^30: 300 gives 512, 0 gives 1, and any value above 2^30 gives 0.
    if (side > (1 << 29)) return 0;
    side <<= 1;
  }
  return side;
}

namespace {

class TFileImageSource : public TImageSource {
 public:
  explicit TFileImageSource(TFile& file) : file_(file), length_(uint64_t(std::max(file.GetLength(), 0))) {}
  size_t Read(void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      // Reads in chunks that fit the file layer's 32-bit count, and stops early on end or error.
      const int32_t chunk = int32_t(std::min<size_t>(count - done, 1 << 30));
      const int32_t n = file_.Read(static_cast<uint8_t*>(buffer) + done, chunk);
      if (n <= 0) break;
      done += size_t(n);
    }
    return done;
  }
  bool Seek(uint64_t position) override {
    if (position > length_) return false;
    file_.Seek(int32_t(position), kSeekStart);
    // Success is judged by where the file ends up, not by the seek call itself.
    return uint64_t(file_.Tell()) == position;
  }
  uint64_t Tell() const override { return uint64_t(std::max(file_.Tell(), 0)); }
  uint64_t Length() const override { return length_; }

 private:
  TFile& file_;
  uint64_t length_;
};

using TSourceDecoder = bool (*)(TImageSource&, TDecodedImage&, int32_t, std::string*);

bool DecodeFile(const char* what, const TSharedString& name, TDecodedImage& out, TSourceDecoder decode) {
  out.Reset();
  TFile file;
  if (!file.Open(name.CStr(), kFileReadBinary)) {
    LogPrintf("%s: cannot open %s", what, name.CStr());
    return false;
  }
  TFileImageSource source(file);
  std::string error;
  if (!decode(source, out, kMaxDecodeSide, &error)) {
    LogPrintf("%s: cannot decode %s: %s", what, name.CStr(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool DecodePngFile(const TSharedString& name, TDecodedImage& out) {
  return DecodeFile("DecodePngFile", name, out, DecodePng);
}
bool DecodeJpegFile(const TSharedString& name, TDecodedImage& out) {
  return DecodeFile("DecodeJpegFile", name, out, DecodeJpeg);
}
bool DecodeJpeg2000File(const TSharedString& name, TDecodedImage& out) {
  return DecodeFile("DecodeJpeg2000File", name, out, DecodeJpeg2000);
}
