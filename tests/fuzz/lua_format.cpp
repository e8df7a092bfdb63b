// Fuzzes string.format: input = format, a zero byte, then argument bytes
// (each argument takes a kind byte and a few value bytes).
#include "lua/strformat.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Thrown when an argument is missing or of another kind; the entry point catches it, so a short
// input ends the call instead of being a failure.
struct Missing : std::exception {};

class BytesArgs : public qxlua::FormatArgs {
 public:
  BytesArgs(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  double Number(int arg) override {
    const uint8_t* v = Slot(arg, 0);
    if (!v) throw Missing();
    double d;
    // The copy reads 8 bytes that may be unaligned, and any bit pattern is accepted, NaN and
    // infinities included.
    std::memcpy(&d, v + 1, sizeof d);
    return d;
  }
  int64_t Integer(int arg) override {
    const double d = Number(arg);
    // NaN and values outside the int64 range give INT64_MIN, because converting them would be
    // undefined behaviour.
    if (!(d > -9.2e18 && d < 9.2e18)) return INT64_MIN;
    return static_cast<int64_t>(d);
  }
  std::string_view String(int arg) override {
    const uint8_t* v = Slot(arg, 1);
    if (!v) throw Missing();
    // A string is always exactly the 8 value bytes, zero bytes included.
    return std::string_view(reinterpret_cast<const char*>(v + 1), 8);
  }
  bool Boolean(int arg) override {
    const uint8_t* v = Slot(arg, 2);
    if (!v) throw Missing();
    return v[1] & 1;
  }
  bool IsWide(int arg) override { return Slot(arg, 3) != nullptr; }
  std::u16string_view Wide(int arg) override {
    const uint8_t* v = Slot(arg, 3);
    if (!v) throw Missing();
    // Four little-endian UTF-16 units; they are kept in wide_ so the view stays valid until the
    // next call.
    for (int i = 0; i < 4; i++) wide_[i] = static_cast<char16_t>(v[1 + 2 * i] | (v[2 + 2 * i] << 8));
    return std::u16string_view(wide_, 4);
  }

 private:
  // Argument slots of 9 bytes: kind % 4, then 8 value bytes.
  const uint8_t* Slot(int arg, int kind) {
    // Argument 2 is slot 0; argument 4 begins at byte 18 and needs at least 27 bytes and p_[18] %
    // 4 equal to the kind. When arg < 2 the wrapped offset is never used, because that check comes
    // first.
    const size_t at = static_cast<size_t>(arg - 2) * 9;
    if (arg < 2 || at + 9 > n_ || p_[at] % 4 != kind) return nullptr;
    return p_ + at;
  }
  const uint8_t* p_;
  size_t n_;
  char16_t wide_[4];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* zero = size ? std::memchr(data, 0, size) : nullptr;
  // The format runs up to the first zero byte, or over the whole input when there is none.
  const size_t lf = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  const std::string format(reinterpret_cast<const char*>(data), lf);
  // With no zero byte the argument range is empty, so every lookup throws Missing.
  BytesArgs args(lf < size ? data + lf + 1 : data + size, lf < size ? size - lf - 1 : 0);
  try {
    // Only FormatError and Missing are expected; any other exception escapes and shows up as a
    // failure.
    const std::pmr::string out = qxlua::FormatString(format, args);
    (void)out;
  } catch (const qxlua::FormatError&) {
  } catch (const Missing&) {
  }
  return 0;
}
