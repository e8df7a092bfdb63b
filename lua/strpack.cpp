/*
 * Serialises script values into a byte string and reads them back, driven by a format of
 * one-letter codes, each optionally followed by a decimal count. Pack and Unpack walk the format
 * the same way. Byte order ('<', '=', '>') stays set until changed. The wide flag ('w') stays set
 * until the next string code uses it and clears it. Integers and float bit patterns pass through
 * PutInt and GetInt, which lay out 1 to 8 bytes in either order. Pack can also pad a span of
 * output to a fixed width between paired '@' codes. Unpack stops quietly at the first value whose
 * bytes run past the data.
 */
#include "lua/strpack.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace qxlua {

namespace {

// Counts beyond this are clamped: no format needs more, and it keeps the
// arithmetic below in range.
constexpr uint64_t kMaxCount = 0x7FFFFFFF;

// Reads a run of decimal digits at f[i] and leaves i on the first non-digit, so "12x" returns 12
// with i at 'x'. `given` is set when at least one digit was read.
uint64_t ReadCount(std::string_view f, size_t& i, bool& given) {
  uint64_t n = 0;
  given = false;
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
    given = true;
    n = n * 10 + static_cast<uint64_t>(f[i] - '0');
    // Clamping at every digit keeps n at most kMaxCount before the next multiply, so n * 10 + 9
    // always fits in 64 bits.
    if (n > kMaxCount) n = kMaxCount;
    i++;
  }
  return n;
}

std::string BadCode(char c) { return std::string("bad code `") + c + "'"; }

// Converting a double outside float's range with static_cast is undefined behaviour in C++. Finite
// values beyond the largest finite float are therefore mapped to ±infinity here, and NaN passes
// through unchanged.
float ToFloat(double d) {
  if (std::isnan(d)) return static_cast<float>(d);
  if (d > 3.4028234663852886e38) return INFINITY;
  if (d < -3.4028234663852886e38) return -INFINITY;
  return static_cast<float>(d);
}

// Appends the low `size` bytes of v, most significant first when big is set. For v = 0x1234 and
// size 2, little-endian gives 34 12 and big-endian gives 12 34. Higher bits are dropped, so a
// negative integer cast to uint64_t comes out in two's complement: -1 at size 2 gives FF FF.
void PutInt(std::pmr::string& out, uint64_t v, int size, bool big) {
  for (int k = 0; k < size; k++) {
    const int shift = big ? (size - 1 - k) * 8 : k * 8;
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
  }
}

// Inverse of PutInt: assembles `size` bytes from p into a zero-extended value, with the first byte
// most significant when big is set.
uint64_t GetInt(const unsigned char* p, int size, bool big) {
  uint64_t v = 0;
  for (int k = 0; k < size; k++) {
    const int shift = big ? (size - 1 - k) * 8 : k * 8;
    v |= static_cast<uint64_t>(p[k]) << shift;
  }
  return v;
}

// Byte width of a string's length prefix: 'p' uses 1 byte, 'P' uses 2, and anything else ('a')
// uses 4.
int LengthSize(char c) { return c == 'p' ? 1 : c == 'P' ? 2 : 4; }

}  // namespace

// Consumes one argument per packed value, numbering them from format_arg + 1. An unknown code
// throws PackError naming the format argument. A string too long for its prefix throws PackError
// naming that string's argument.
std::pmr::string Pack(std::string_view f, PackArgs& args, int format_arg, std::pmr::memory_resource* memory) {
  std::pmr::string out(memory);
  int arg = format_arg;
  bool big = false;
  bool wide = false;
  bool field_open = false;
  size_t field_start = 0;
  uint64_t field_width = 0;
  unsigned char field_fill = 0;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i++];
    bool given;
    switch (c) {
      case ' ': case ',': continue;
      // '<' and '=' both select little-endian. A count after these codes, after '>' or after 'w'
      // is read only to skip it.
      case '<': case '=': big = false; ReadCount(f, i, given); continue;
      case '>': big = true; ReadCount(f, i, given); continue;
      case 'w': wide = true; ReadCount(f, i, given); continue;
      // The first '@' opens a field: it records where the output stands, the width, and the fill
      // byte given after ':'. The next '@' closes the field and appends fill bytes until the field
      // is `width` bytes long; the width and fill on the closing '@' are ignored. Packing "ab"
      // with "@6z@" gives a, b, 0, then three fill bytes. A field already wider is left as is, and
      // only the low 8 bits of the fill count.
      case '@': {
        const uint64_t width = ReadCount(f, i, given);
        uint64_t fill = 0;
        if (i < f.size() && f[i] == ':') {
          i++;
          fill = ReadCount(f, i, given);
        }
        if (!field_open) {
          field_open = true;
          field_start = out.size();
          field_width = width;
          field_fill = static_cast<unsigned char>(fill);
        } else {
          field_open = false;
          const uint64_t have = out.size() - field_start;
          if (have < field_width) out.append(static_cast<size_t>(field_width - have), static_cast<char>(field_fill));
        }
        continue;
      }
      default: break;
    }
    uint64_t count = ReadCount(f, i, given);
    // No count, or a count of 0, means one value. For 'A' the count is ignored when packing, so
    // exactly one string is written whole; Unpack instead reads the count as the string's length.
    if (count == 0 || c == 'A') count = 1;
    for (uint64_t rep = 0; rep < count; rep++) {
      // Incremented before each use, so with format_arg 1 the format "i2" packs arguments 2 and 3.
      ++arg;
      switch (c) {
        case 'A': case 'z': case 'p': case 'P': case 'a': {
          // The wide flag is consumed here, so "wzz" packs a wide string followed by a narrow one.
          const bool w = wide;
          wide = false;
          std::u16string_view ws;
          std::string_view ns;
          size_t len;
          if (w) {
            ws = args.Wide(arg);
            len = ws.size();
          } else {
            ns = args.String(arg);
            len = ns.size();
          }
          if (c == 'p' || c == 'P' || c == 'a') {
            const int ls = LengthSize(c);
            // Gives the largest length each prefix can hold: 255 for 'p', 65535 for 'P', and
            // 0xFFFFFFFF for 'a'. For wide strings, len counts UTF-16 units, not bytes.
            const uint64_t limit = ls == 4 ? 0xFFFFFFFFull : (1ull << (8 * ls)) - 1;
            if (len > limit) throw PackError(arg, "string too long for length prefix");
            PutInt(out, len, ls, big);
          }
          if (w) {
            for (char16_t u : ws) PutInt(out, u, 2, big);
          } else {
            out.append(ns);
          }
          // The 'z' terminator is one zero unit: 1 byte, or 2 bytes for a wide string.
          if (c == 'z') PutInt(out, 0, w ? 2 : 1, big);
          break;
        }
        case 'B': out.push_back(args.Boolean(arg) ? 1 : 0); break;
        // Only the low byte is kept and there is no range check, so 300 packs as 44.
        case 'b': case 'c': PutInt(out, static_cast<uint64_t>(args.Integer(arg)), 1, big); break;
        case 'h': case 'H': PutInt(out, static_cast<uint64_t>(args.Integer(arg)), 2, big); break;
        // 'l' and 'L' pack exactly as 'i' and 'I' do: four bytes each.
        case 'i': case 'l': case 'I': case 'L': PutInt(out, static_cast<uint64_t>(args.Integer(arg)), 4, big); break;
        case 'f': {
          // The float's bit pattern is copied through memcpy and written as a 4-byte integer, so
          // it takes the current byte order.
          const float v = ToFloat(args.Number(arg));
          uint32_t bits;
          std::memcpy(&bits, &v, 4);
          PutInt(out, bits, 4, big);
          break;
        }
        case 'd': case 'n': {
          const double v = args.Number(arg);
          uint64_t bits;
          std::memcpy(&bits, &v, 8);
          PutInt(out, bits, 8, big);
          break;
        }
        default: throw PackError(format_arg, BadCode(c));
      }
    }
  }
  return out;
}

// Returns the offset just past the last complete value. Values decoded before an early stop stay
// in `values`. A value that does not fit leaves pos unchanged, so a partial prefix or number is
// not consumed.
size_t Unpack(std::string_view data, std::string_view f, size_t pos, int format_arg,
              std::vector<UnpackValue>& values) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const size_t size = data.size();
  // Guarantees that `size - pos` below cannot wrap around.
  if (pos > size) return pos;
  bool big = false;
  bool wide = false;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i++];
    bool given;
    switch (c) {
      case ' ': case ',': continue;
      case '<': case '=': big = false; ReadCount(f, i, given); continue;
      case '>': big = true; ReadCount(f, i, given); continue;
      case 'w': wide = true; ReadCount(f, i, given); continue;
      default: break;
    }
    uint64_t count = ReadCount(f, i, given);
    if (count == 0) count = 1;
    // For 'A', the count is the string's length in units, so only one value is read.
    uint64_t reps = c == 'A' ? 1 : count;
    for (uint64_t rep = 0; rep < reps; rep++) {
      const size_t left = size - pos;
      UnpackValue v;
      auto need = [&](uint64_t n) { return n <= left; };
      int isize = 0;
      bool is_signed = false;
      switch (c) {
        case 'A': case 'z': case 'p': case 'P': case 'a': {
          const bool w = wide;
          wide = false;
          const int unit = w ? 2 : 1;
          size_t p = pos;
          uint64_t len;
          if (c == 'A') {
            len = count;
          } else if (c == 'z') {
            len = 0;
            for (;;) {
              // Stops if the next unit to test would reach past the data. Wide units are read in
              // 2-byte steps from p, so a zero pair counts as the terminator only at an even
              // offset from the string's start. For data "ab" followed by a zero byte, len becomes
              // 2.
              if (p + (len + 1) * unit > size) return pos;
              if (GetInt(bytes + p + len * unit, unit, big) == 0) break;
              len++;
            }
          } else {
            const int ls = LengthSize(c);
            if (!need(ls)) return pos;
            len = GetInt(bytes + p, ls, big);
            p += ls;
          }
          // Dividing instead of multiplying keeps a 4-byte prefix near 0xFFFFFFFF from overflowing
          // len * unit. For example, a prefix of 10 with 7 bytes left stops here.
          if (len > (size - p) / unit) return pos;
          if (w) {
            v.kind = UnpackValue::kWide;
            v.wide.resize(static_cast<size_t>(len));
            for (size_t k = 0; k < len; k++) v.wide[k] = static_cast<char16_t>(GetInt(bytes + p + 2 * k, 2, big));
          } else {
            v.kind = UnpackValue::kString;
            v.str.assign(data.data() + p, static_cast<size_t>(len));
          }
          p += static_cast<size_t>(len) * unit;
          // Skips the terminator, which is not part of the returned string.
          if (c == 'z') p += unit;
          pos = p;
          values.push_back(std::move(v));
          continue;
        }
        case 'B':
          if (!need(1)) return pos;
          v.kind = UnpackValue::kBoolean;
          v.boolean = bytes[pos] != 0;
          pos += 1;
          values.push_back(std::move(v));
          continue;
        case 'b': isize = 1; break;
        case 'c': isize = 1; is_signed = true; break;
        case 'h': isize = 2; is_signed = true; break;
        case 'H': isize = 2; break;
        case 'i': case 'l': isize = 4; is_signed = true; break;
        case 'I': case 'L': isize = 4; break;
        case 'f': {
          if (!need(4)) return pos;
          const uint32_t bits = static_cast<uint32_t>(GetInt(bytes + pos, 4, big));
          float fv;
          std::memcpy(&fv, &bits, 4);
          // kind keeps its default kNumber, as it does for 'd' and 'n' below.
          v.number = fv;
          pos += 4;
          values.push_back(std::move(v));
          continue;
        }
        case 'd': case 'n': {
          if (!need(8)) return pos;
          const uint64_t bits = GetInt(bytes + pos, 8, big);
          std::memcpy(&v.number, &bits, 8);
          pos += 8;
          values.push_back(std::move(v));
          continue;
        }
        default: throw PackError(format_arg, BadCode(c));
      }
      // This is the shared tail for the integer codes; the switch above set only the width and
      // signedness.
      if (!need(isize)) return pos;
      uint64_t raw = GetInt(bytes + pos, isize, big);
      pos += isize;
      // Sign-extends by subtracting 2^(isize*8) when the top bit is set. For 'h' with big-endian
      // bytes FF FE, raw is 65534, which gives 65534 - 65536 = -2. isize is at most 4, so the
      // shift fits in int64_t.
      if (is_signed && (raw >> (isize * 8 - 1)) & 1) {
        v.number = static_cast<double>(static_cast<int64_t>(raw) - (int64_t{1} << (isize * 8)));
      } else {
        v.number = static_cast<double>(raw);
      }
      values.push_back(std::move(v));
    }
  }
  return pos;
}

}  // namespace qxlua
