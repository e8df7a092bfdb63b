// Image decoders: PNG, JPEG and JPEG-2000 files into the square pixel buffer
// that texture data uploads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSharedString;

// An allocator that leaves new elements uninitialised, so that a decoder
// writes each byte of its buffer once.
template <class T>
struct TUninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUninitialisedAllocator<U>;
  };
  TUninitialisedAllocator() = default;
  template <class U>
  TUninitialisedAllocator(const TUninitialisedAllocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using TPixelBuffer = std::vector<uint8_t, TUninitialisedAllocator<uint8_t>>;

// The result of a decoder: a square of side `side` (the smallest power of
// two, at least 1, not below the larger of width and height), 4 bytes per
// pixel in the order blue, green, red, alpha, rows of side * 4 bytes, with
// the picture in its top-left corner.
struct TDecodedImage {
  TPixelBuffer pixels;
  int32_t width = 0;
  int32_t height = 0;
  int32_t side = 0;
  bool hasAlpha = false;

  void Reset() { *this = TDecodedImage(); }
  const uint8_t* Pixel(int32_t x, int32_t y) const { return &pixels[(size_t(y) * side + x) * 4]; }
};

// Bytes the decoders read: a file of the file layer or a block of memory.
class TImageSource {
 public:
  virtual ~TImageSource() = default;
  // Reads up to `count` bytes; fewer (or 0) at the end or on an error.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Moves to an absolute position; false when it lies outside the data.
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  virtual uint64_t Length() const = 0;
};

class TMemoryImageSource : public TImageSource {
 public:
  TMemoryImageSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* buffer, size_t count) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return pos_; }
  uint64_t Length() const override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The largest square side any decoder accepts: a header asking for more is
// refused before anything is allocated for it.
constexpr int32_t kMaxDecodeSide = 8192;

// Sizes the buffer for the picture and zeroes what lies outside it; the
// decoder then writes the picture.
void AllocateSquare(TDecodedImage& image, int32_t width, int32_t height, int32_t side);

// The smallest power of two, at least 1, not below `value` (0 for values
// above 2^30).
int32_t DecodeSquareSide(int32_t value);

// Decoders over a source. On failure they return false with `out` empty and
// `error` (when given) set to the reason.
bool DecodePng(TImageSource& source, TDecodedImage& out, int32_t maxSide = kMaxDecodeSide,
               std::string* error = nullptr);
bool DecodeJpeg(TImageSource& source, TDecodedImage& out, int32_t maxSide = kMaxDecodeSide,
                std::string* error = nullptr);
bool DecodeJpeg2000(TImageSource& source, TDecodedImage& out, int32_t maxSide = kMaxDecodeSide,
                    std::string* error = nullptr);

// Decoders of a file of the file layer (folders, packs, memory files). A
// failure is logged with the file's name and the reason.
bool DecodePngFile(const TSharedString& name, TDecodedImage& out);
bool DecodeJpegFile(const TSharedString& name, TDecodedImage& out);
bool DecodeJpeg2000File(const TSharedString& name, TDecodedImage& out);
