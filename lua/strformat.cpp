/*
 * Implements string.format's directives on top of a FormatArgs source. FormatString scans the
 * format and copies plain bytes. For each '%' directive it rebuilds a small C format from the
 * flags, width and precision it read, then picks a conversion. Integers, and 'f' or 'g' numbers
 * that have only a width, take a to_chars fast path through AppendPadded; everything else goes
 * through snprintf in AppendPrintf. The extra directives 'B', 'Q' and 'b' write words, escaped
 * literals and raw little-endian bytes. Malformed directives throw FormatError.
 */
#include "lua/strformat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qxlua {

namespace {

constexpr char kFlags[] = "-+ #0";
// The longest form built is '%', five flags, two width digits, '.', two precision digits, the
// conversion and a NUL, which is 13 bytes, well inside this size.
constexpr size_t kMaxSpec = 32;  // "%" + flags + width + "." + precision + conversion

void AppendPrintf(std::pmr::string& out, const char* form, auto value) {
  char small[512];
  // The first call both formats and measures; a result of 512 bytes or more is formatted a second
  // time into a heap buffer sized from the count snprintf returned.
  const int n = std::snprintf(small, sizeof small, form, value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, std::strlen(small));  // as C formats it: "%c" of 0 adds nothing
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), form, value);
  out.append(big.data(), std::strlen(big.data()));
}

// Appends what `write` puts into a small buffer, right-aligned in `width`
// spaces (the printf result without flags); false when it does not fit.
template <typename Write>
bool AppendPadded(std::pmr::string& out, int width, Write write) {
  char buf[64];
  // A result longer than the 64-byte buffer makes to_chars fail, and the caller then falls back to
  // snprintf.
  const std::to_chars_result r = write(buf, buf + sizeof buf);
  if (r.ec != std::errc()) return false;
  const size_t len = static_cast<size_t>(r.ptr - buf);
  // The width only pads when it exceeds the digits written: width 5 with "42" adds three spaces,
  // and width 1 adds none.
  if (static_cast<size_t>(width) > len) out.append(static_cast<size_t>(width) - len, ' ');
  out.append(buf, len);
  return true;
}

bool IsPrintable(unsigned c) { return c >= 32 && c < 127; }

const char* ControlEscape(unsigned c) {
  switch (c) {
    case 7: return "\\a";
    case 8: return "\\b";
    case 9: return "\\t";
    case 10: return "\\n";
    case 11: return "\\v";
    case 12: return "\\f";
    case 13: return "\\r";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

template <typename T>
void AppendRaw(std::pmr::string& out, T v) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  // Stored little-endian whatever the host.
  if constexpr (std::endian::native == std::endian::big) {
    // On a big-endian host the bytes are copied in reverse. For example, uint16 0x0102 becomes 02
    // 01 on every host.
    for (size_t i = sizeof(T); i-- > 0;) out.push_back(bytes[i]);
  } else {
    out.append(bytes, sizeof(T));
  }
}

// NaN converts unchanged. Doubles beyond the bound in either direction become an infinity of that
// sign instead of going through an out-of-range double-to-float conversion, which the language
// leaves undefined.
float ToFloat(double d) {
  if (std::isnan(d)) return static_cast<float>(d);
  if (d > 3.4028234663852886e38) return INFINITY;
  if (d < -3.4028234663852886e38) return -INFINITY;
  return static_cast<float>(d);
}

void AppendBinary(std::pmr::string& out, char kind, FormatArgs& args, int arg) {
  // Every kind reads the argument as a number first, so an unknown kind letter still demands a
  // number but appends nothing.
  const double d = args.Number(arg);
  switch (kind) {
    case 'F': AppendRaw(out, d); break;
    case 'f': AppendRaw(out, ToFloat(d)); break;
    // The integer kinds keep the low bits of the truncated value: -1 written as 'w' gives the
    // bytes FF FF.
    case 'd': AppendRaw(out, static_cast<uint32_t>(args.Integer(arg))); break;
    case 'w': AppendRaw(out, static_cast<uint16_t>(args.Integer(arg))); break;
    case 'b': AppendRaw(out, static_cast<uint8_t>(args.Integer(arg))); break;
    default: break;
  }
}

}  // namespace

void AppendQuoted(std::pmr::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    // Bell through carriage return, the quote and the backslash get their C escapes. Other bytes
    // below 32 or from 127 up become two lowercase hex digits, so byte 200 becomes \xc8.
    if (const char* esc = ControlEscape(c)) {
      out.append(esc);
    } else if (!IsPrintable(c)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out.append(buf);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

void AppendQuotedWide(std::pmr::string& out, std::u16string_view s) {
  out.append("L\"");
  for (char16_t u : s) {
    // Units of 256 and up are never looked up as escapes and always take four hex digits: U+263A
    // becomes \x263a.
    const char* esc = u < 256 ? ControlEscape(u) : nullptr;
    if (esc) {
      out.append(esc);
    } else if (u >= 256 || !IsPrintable(u)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%04x", static_cast<unsigned>(u));
      out.append(buf);
    } else {
      out.push_back(static_cast<char>(u));
    }
  }
  out.push_back('"');
}

std::pmr::string FormatString(std::string_view fmt, FormatArgs& args, std::pmr::memory_resource* memory) {
  std::pmr::string out(memory);
  // The format is argument 1. arg is incremented before each directive, so the first directive
  // reads argument 2.
  int arg = 1;
  size_t i = 0;
  const size_t n = fmt.size();
  while (i < n) {
    const char c = fmt[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < n && fmt[i] == '%') {
      out.push_back('%');
      i++;
      continue;
    }
    // Collect "%" flags width . precision into a C format.
    char form[kMaxSpec];
    size_t fl = 0;
    form[fl++] = '%';
    size_t start = i;
    while (i < n && fmt[i] != '\0' && std::strchr(kFlags, fmt[i])) i++;
    // This counts flag characters, not distinct flags: "%--5d" passes, and six flags in a row
    // throw.
    if (i - start > sizeof(kFlags) - 1) throw FormatError("invalid format (repeated flags)");
    const bool flags = i > start;
    // Width and precision are at most two digits each.
    auto digits = [&](void) {
      int v = 0;
      if (i < n && std::isdigit(static_cast<unsigned char>(fmt[i]))) v = fmt[i++] - '0';
      if (i < n && std::isdigit(static_cast<unsigned char>(fmt[i]))) v = v * 10 + (fmt[i++] - '0');
      return v;
    };
    const int width = digits();
    bool precision = false;
    int prec = -1;
    if (i < n && fmt[i] == '.') {
      precision = true;
      i++;
      prec = digits();
    }
    // A third digit after the width or precision is rejected here rather than being read as the
    // conversion.
    if (i < n && std::isdigit(static_cast<unsigned char>(fmt[i])))
      throw FormatError("invalid format (width or precision too long)");
    std::memcpy(form + fl, fmt.data() + start, i - start);
    fl += i - start;
    // A '%' at the very end of the format gets conversion '\0', which reaches the default case and
    // throws.
    const char conv = i < n ? fmt[i++] : '\0';
    form[fl] = conv;
    form[fl + 1] = '\0';
    arg++;
    switch (conv) {
      case 'c':
        AppendPrintf(out, form, static_cast<int>(static_cast<unsigned char>(args.Integer(arg))));
        break;
      case 'd':
      case 'i': {
        const int v = static_cast<int>(static_cast<int32_t>(args.Integer(arg)));
        // Only a width may use the fast path. For example, "%5d" of 42 gives "   42", while "%05d"
        // goes through printf.
        if (flags || precision || !AppendPadded(out, width, [&](char* b, char* e) { return std::to_chars(b, e, v); }))
          AppendPrintf(out, form, v);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        // Values are truncated to 32 bits, so "%x" of -1 prints ffffffff.
        AppendPrintf(out, form, static_cast<unsigned>(static_cast<uint32_t>(args.Integer(arg))));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        const double v = args.Number(arg);
        // to_chars with a precision formats as printf does in the C locale.
        const std::chars_format cf = conv == 'f' ? std::chars_format::fixed : std::chars_format::general;
        const int p = precision ? prec : 6;
        // Non-finite values always go to printf, so the spelling of inf and nan comes from the C
        // library; 'e', 'E' and 'G' always do too.
        if (flags || (conv != 'f' && conv != 'g') || !std::isfinite(v) ||
            !AppendPadded(out, width, [&](char* b, char* e) { return std::to_chars(b, e, v, cf, p); }))
          AppendPrintf(out, form, v);
        break;
      }
      case 'q': {
        const std::string_view s = args.String(arg);
        out.push_back('"');
        for (char ch : s) {
          switch (ch) {
            // A newline is written as a backslash followed by a real newline, and a NUL as the
            // three-digit escape \000.
            case '"': case '\\': case '\n': out.push_back('\\'); out.push_back(ch); break;
            case '\r': out.append("\\r"); break;
            case '\0': out.append("\\000"); break;
            default: out.push_back(ch); break;
          }
        }
        out.push_back('"');
        break;
      }
      case 's': {
        const std::string_view s = args.String(arg);
        // Without a precision, a string of 100 bytes or more is appended whole, ignoring any width
        // or flags.
        if (!precision && s.size() >= 100) {
          out.append(s);  // long strings go in whole, embedded zeros included
        } else if (!flags && !precision && width == 0) {
          // When there is no NUL, find returns npos, so min keeps the whole string.
          out.append(s.substr(0, std::min(s.size(), s.find('\0'))));  // as "%s" reads it
        } else {
          // The copy gives printf a NUL-terminated string; printf then stops at the first embedded
          // zero.
          const std::string text(s.data(), s.size());
          AppendPrintf(out, form, text.c_str());
        }
        break;
      }
      case 'B':
        out.append(args.Boolean(arg) ? "true" : "false");
        break;
      case 'Q':
        if (args.IsWide(arg)) {
          AppendQuotedWide(out, args.Wide(arg));
        } else {
          AppendQuoted(out, args.String(arg));
        }
        break;
      case 'b': {
        // The letter after 'b' picks the binary kind; at the end of the format the kind is '\0'
        // and nothing is written.
        const char kind = i < n ? fmt[i++] : '\0';
        AppendBinary(out, kind, args, arg);
        break;
      }
      default:
        throw FormatError("invalid option to `format'");
    }
  }
  return out;
}

}  // namespace qxlua
