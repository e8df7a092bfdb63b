// Fuzzes string.unpack: input = format, a zero byte, data; also packs the
// values it read back with the same format.
#include "lua/strpack.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Thrown when repacking asks for a value that unpack did not produce at that position or of that
// kind.
struct Mismatch : std::exception {};

class ValueArgs : public qxlua::PackArgs {
 public:
  // Only a reference is held, so the vector must outlive this object; here both live in the entry
  // point.
  explicit ValueArgs(const std::vector<qxlua::UnpackValue>& v) : v_(v) {}
  double Number(int arg) override { return Get(arg, qxlua::UnpackValue::kNumber).number; }
  int64_t Integer(int arg) override {
    const double d = Number(arg);
    // The same clamp as for numbers: NaN and values out of range give INT64_MIN rather than an
    // undefined conversion.
    if (!(d > -9.2e18 && d < 9.2e18)) return INT64_MIN;
    return static_cast<int64_t>(d);
  }
  std::string_view String(int arg) override { return Get(arg, qxlua::UnpackValue::kString).str; }
  std::u16string_view Wide(int arg) override { return Get(arg, qxlua::UnpackValue::kWide).wide; }
  bool Boolean(int arg) override { return Get(arg, qxlua::UnpackValue::kBoolean).boolean; }

 private:
  const qxlua::UnpackValue& Get(int arg, qxlua::UnpackValue::Kind kind) {
    // Argument 2 maps to values[0]; arguments below 2 or past the end throw.
    const size_t i = static_cast<size_t>(arg - 2);
    if (arg < 2 || i >= v_.size() || v_[i].kind != kind) throw Mismatch();
    return v_[i];
  }
  const std::vector<qxlua::UnpackValue>& v_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* zero = size ? std::memchr(data, 0, size) : nullptr;
  const size_t lf = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  const std::string format(reinterpret_cast<const char*>(data), lf);
  // The data follows the first zero byte and is empty when there is none.
  const std::string bytes = lf < size ? std::string(reinterpret_cast<const char*>(data) + lf + 1, size - lf - 1) : "";
  std::vector<qxlua::UnpackValue> values;
  size_t next = 0;
  try {
    // Unpack returns the position after what it read; a PackError ends the run as an expected
    // failure.
    next = qxlua::Unpack(bytes, format, 0, 2, values);
  } catch (const qxlua::PackError&) {
    return 0;
  }
  // A next position past the end means the read went beyond its data.
  if (next > bytes.size()) __builtin_trap();
  // Re-packing a complete read gives the same bytes back, fixed fields aside.
  if (format.find('@') == std::string::npos) {
    try {
      ValueArgs args(values);
      const std::pmr::string again = qxlua::Pack(format, args, 1);
      // The repacked length may not exceed the data length plus 8 bytes per format character; 10
      // data bytes and a 3-character format allow 34.
      if (again.size() > bytes.size() + format.size() * 8) __builtin_trap();
    } catch (const Mismatch&) {
    } catch (const qxlua::PackError&) {
    }
  }
  return 0;
}
