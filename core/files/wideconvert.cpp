/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Decode reads a UTF-8 sequence into a
 * code point, and Utf8ToWide writes it as one unit or as a surrogate pair. WideToUtf8 joins pairs
 * back together before Encode writes the bytes.
 */
#include "core/files/wideconvert.h"

#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; never reads past `n`.
char32_t Decode(const unsigned char* s, size_t n, size_t& i) {
  const unsigned char lead = s[i++];
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp, min;
  // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF, and stray continuation bytes 0x80 to 0xBF, reach the
  // else branch and use up one byte each.
  if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
    min = 0x10000;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
    min = 0x80;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // On a bad continuation byte the bytes read so far are used up but the bad one is not, so it
    // is read again as a lead.
    if (i >= n || (s[i] & 0xC0) != 0x80) return kReplacement;
    cp = cp << 6 | (s[i++] & 0x3F);
  }
  // Overlong forms, values past 0x10FFFF and surrogates are refused; e.g. E0 80 80 decodes to 0,
  // below 0x800, and gives one U+FFFD for three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string Utf8ToWide(const char* text, size_t length) {
  std::u16string out;
  if (!text) return out;
  // Every byte gives at most one unit, since only four-byte sequences give two, so length bounds
  // the size.
  out.reserve(length);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    char32_t cp = Decode(s, length, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::u16string Utf8ToWide(const TSharedString& text) {
  return Utf8ToWide(text.CStr(), static_cast<size_t>(text.Length()));
}

TSharedString WideToUtf8(const std::u16string& text) {
  std::string out;
  // Three bytes per unit covers the worst case, because a pair gives four bytes for two units.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = kReplacement;
    }
    Encode(u, out);
  }
  return TSharedString(out.data(), static_cast<int>(out.size()));
}

TSharedString WideToUtf8(const char16_t* text) {
  if (!text) return TSharedString();
  size_t n = 0;
  while (text[n]) ++n;
  return WideToUtf8(std::u16string(text, n));
}
