/*
 * Encodes and decodes single UTF-8 sequences and scans text for lead bytes. A sequence's length
 * comes only from its lead byte, and decoding checks only bit 7 of each following byte.
 */
#include "core/base/utf8.h"

#include "core/base/sharedstring.h"

int Utf8SequenceLength(unsigned char lead) {
  if (lead == 0) return 0;
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

int Utf8EncodeChar(uint32_t cp, char* out) {
  if (cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF) return 0;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp <= 0xFFFF) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

uint32_t Utf8DecodeChar(const char* bytes) {
  static const uint32_t kOffsets[5] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const int n = Utf8SequenceLength(p[0]);
  if (n == 0) return 0;
  if (n == 1) return (p[0] & 0x80) ? 0 : p[0];
  uint32_t value = p[0];
  for (int i = 1; i < n; ++i) {
    // A NUL fails this test, so decoding stops at the end of the text.
    if (!(p[i] & 0x80)) return 0;
    value = value * 64 + p[i];
  }
  // Accumulates six bits per byte with the marker bits included, then subtracts them once: C3 A9
  // gives 195*64 + 169 = 12649, and 12649 - 0x3080 (12416) = 233.
  return value - kOffsets[n];
}

bool HasNoUtf8LeadBytes(const char* text) {
  if (!text) return true;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= 0xC0) return false;
  return true;
}

bool HasNoUtf8LeadBytes(const TSharedString& text) { return HasNoUtf8LeadBytes(text.CStr()); }
