/*
 * Parses one markup tag at a time and keeps the formatting state that tags change. That state is a
 * fixed-depth stack of font entries, a stack of alignments, the bold, italic and underline flags,
 * the current link and the outline. ParseTag normalises the text between '<' and '>', matches it
 * by prefix and updates the state. It also fills a TMarkupTag with the effects the caller applies
 * itself: line end, padding, cursor, tab and alignment change. Pushes beyond kStackSize are
 * counted instead of stored, and pops use up that count first. Only the first problem since Reset
 * is kept.
 */
#include "core/text/markupstate.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxTagLength = 128;

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Drops blanks outside quotes and lower-cases all but quoted values; a blank
// inside a value ends its exemption (the rest of it is lower-cased too).
std::string NormaliseTag(const char* begin, const char* end) {
  std::string out;
  char quote = 0;
  bool keepCase = false;
  // Output stops at 128 characters, which can cut a quoted value short. FindAttribute then takes
  // the value up to the end.
  for (const char* p = begin; p < end && out.size() < kMaxTagLength; ++p) {
    char c = *p;
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else if (c == ' ') {
        keepCase = false;
      }
    } else if (IsQuote(c)) {
      quote = c;
      keepCase = true;
      out += c;
      continue;
    } else if (c == ' ' || c == '\t') {
      continue;
    }
    // For example, FONT Face='My Face' becomes fontface='My face'. The blank between words is
    // dropped, and the blank inside the quotes ends the case exemption.
    if (!(quote && keepCase) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
  }
  return out;
}

// The quoted value of name="..." anywhere outside quotes in the tag.
bool FindAttribute(const std::string& tag, const char* name, std::string& value) {
  const size_t nameLength = std::strlen(name);
  char quote = 0;
  for (size_t i = 0; i < tag.size(); ++i) {
    char c = tag[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (IsQuote(c)) {
      quote = c;
      continue;
    }
    if (tag.compare(i, nameLength, name) == 0 && i + nameLength + 1 < tag.size() && tag[i + nameLength] == '=' &&
        IsQuote(tag[i + nameLength + 1])) {
      const char open = tag[i + nameLength + 1];
      const size_t start = i + nameLength + 2;
      size_t close = tag.find(open, start);
      if (close == std::string::npos) close = tag.size();  // cut by the length limit
      value = tag.substr(start, close - start);
      return true;
    }
  }
  return false;
}

bool ParseInt(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // Text after the digits is ignored, so "12px" gives 12. The result is clamped to ±100000.
  if (end == text.c_str()) return false;
  if (v > 100000) v = 100000;
  if (v < -100000) v = -100000;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // Unlike ParseInt, a NaN or out-of-range value fails instead of being clamped.
  if (end == text.c_str() || !(v == v) || v > 100000.0f || v < -100000.0f) return false;
  value = v;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Accepts RRGGBB or RRGGBBAA, with an optional '#', and alpha defaults to 255; "#FF8000" gives
// 255, 128, 0, 255. The colour is written only on full success, so a bad string leaves it
// unchanged.
bool ParseMarkupColour(const char* text, TRgbaColor& colour) {
  if (!text) return false;
  if (*text == '#') ++text;
  const size_t digits = std::strlen(text);
  if (digits != 6 && digits != 8) return false;
  unsigned bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < digits; i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = static_cast<unsigned>(hi * 16 + lo);
  }
  colour.SetFromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

// Every stack slot is cleared, the given font is placed at the bottom, and the bottom alignment is
// block with left in the slots above.
void TMarkupState::Reset(const TSharedString& face, int32_t size, const TRgbaColor& colour) {
  for (TMarkupFontEntry& entry : mFonts) entry = TMarkupFontEntry();
  mFonts[0].face = face;
  mFonts[0].size = size;
  mFonts[0].colour = colour;
  mFontDepth = 0;
  mFontOverflow = 0;
  for (int32_t& a : mAlignments) a = kAlignLeft;
  mAlignments[0] = kAlignBlock;
  mAlignDepth = 0;
  mAlignOverflow = 0;
  bold = italic = underline = false;
  linkId = TSharedString();
  linkColour = TRgbaColor();
  outlineSize = 0;
  outlineColour = TRgbaColor();
  problem = TSharedString();
}

void TMarkupState::NoteProblem(const char* what, const std::string& tag) {
  if (problem.IsEmpty()) problem = TSharedString::Printf("%s <%s>", what, tag.c_str());
}

void TMarkupState::SetFontDepth(int32_t depth) {
  // The depth is clamped to 0..kStackSize-1, and any pushes counted past the top are forgotten.
  if (depth < 0) depth = 0;
  if (depth >= kStackSize) depth = kStackSize - 1;
  mFontDepth = depth;
  mFontOverflow = 0;
}

void TMarkupState::PushFont() {
  // At the top a push is only counted, so its matching pop undoes nothing real. For example, at
  // depth kStackSize-1, two pushes and then three pops leave depth kStackSize-2.
  if (mFontDepth + 1 >= kStackSize) {
    ++mFontOverflow;
    return;
  }
  // The new top starts as a copy of the current font, so a tag changes only the attributes it
  // names.
  mFonts[mFontDepth + 1] = mFonts[mFontDepth];
  ++mFontDepth;
}

void TMarkupState::PopFont() {
  if (mFontOverflow > 0) {
    --mFontOverflow;
  } else if (mFontDepth > 0) {
    --mFontDepth;
  }
}

void TMarkupState::PushAlignment(int32_t alignment) {
  if (mAlignDepth + 1 >= kStackSize) {
    ++mAlignOverflow;
    return;
  }
  mAlignments[++mAlignDepth] = alignment;
}

void TMarkupState::PopAlignment() {
  if (mAlignOverflow > 0) {
    --mAlignOverflow;
  } else if (mAlignDepth > 0) {
    --mAlignDepth;
  }
}

bool TMarkupState::ParseTag(const TSharedString& text, int32_t pos, TMarkupTag& tag) {
  const int32_t length = text.Length();
  // A position outside the text fails here. The other overload rejects a missing or out-of-range
  // '>'.
  if (pos < 0 || pos >= length) return false;
  return ParseTag(text.CStr(), length, pos, text.FindChar('>', 0, pos + 1), tag);
}

bool TMarkupState::ParseTag(const char* bytes, int32_t length, int32_t pos, int32_t close, TMarkupTag& tag) {
  if (pos < 0 || pos >= length || bytes[pos] != '<') return false;
  if (close <= pos || close >= length) return false;

  const std::string name = NormaliseTag(bytes + pos + 1, bytes + close);
  tag = TMarkupTag();
  // The length runs from '<' through '>', so <br> gives 4; the caller skips this many bytes.
  tag.length = close - pos + 1;
  std::string value;

  // Matched by prefix, first entry wins: "b" also catches unknown tags
  // beginning with 'b' (after "br").
  if (StartsWith(name, "br")) {
    tag.lineEnd = true;
    if (FindAttribute(name, "pad", value) && !ParseInt(value, tag.pad)) NoteProblem("bad value in", name);
  } else if (StartsWith(name, "/p")) {
    tag.lineEnd = true;
  } else if (StartsWith(name, "a")) {
    linkId = FindAttribute(name, "id", value) ? TSharedString(value.c_str()) : TSharedString();
    // The link takes the current font colour unless a valid colour is given, because a bad colour
    // leaves it untouched.
    linkColour = GetFont().colour;
    if (FindAttribute(name, "color", value) && !ParseMarkupColour(value.c_str(), linkColour)) {
      NoteProblem("bad value in", name);
    }
  } else if (StartsWith(name, "/a")) {
    linkId = TSharedString();
    linkColour = GetFont().colour;
  } else if (StartsWith(name, "b")) {
    bold = true;
  } else if (StartsWith(name, "/b")) {
    bold = false;
  } else if (StartsWith(name, "i")) {
    italic = true;
  } else if (StartsWith(name, "/i")) {
    italic = false;
  } else if (StartsWith(name, "u")) {
    underline = true;
  } else if (StartsWith(name, "/u")) {
    underline = false;
  } else if (StartsWith(name, "cursor")) {
    tag.cursor = true;
  } else if (StartsWith(name, "center")) {
    // The problem is noted before the push, and the push itself then only counts the overflow.
    if (mAlignDepth + 1 >= kStackSize) NoteProblem("too deeply nested", name);
    PushAlignment(kAlignCentre);
    tag.alignChanged = true;
  } else if (StartsWith(name, "/center") || StartsWith(name, "/left") || StartsWith(name, "/right")) {
    // Any of the three closers pops the top alignment, whatever kind it is.
    PopAlignment();
    tag.alignChanged = true;
  } else if (StartsWith(name, "left")) {
    if (mAlignDepth + 1 >= kStackSize) NoteProblem("too deeply nested", name);
    PushAlignment(kAlignLeft);
    tag.alignChanged = true;
  } else if (StartsWith(name, "right")) {
    if (mAlignDepth + 1 >= kStackSize) NoteProblem("too deeply nested", name);
    PushAlignment(kAlignRight);
    tag.alignChanged = true;
  } else if (StartsWith(name, "font")) {
    PushFont();
    // On overflow the tag's attributes are dropped, but the count keeps the matching /font
    // balanced.
    if (mFontOverflow == 0) {
      TMarkupFontEntry& entry = mFonts[mFontDepth];
      if (FindAttribute(name, "size", value) && !ParseInt(value, entry.size)) NoteProblem("bad value in", name);
      if (FindAttribute(name, "color", value) && !ParseMarkupColour(value.c_str(), entry.colour)) {
        NoteProblem("bad value in", name);
      }
      if (FindAttribute(name, "face", value)) entry.face = TSharedString(value.c_str());
    } else {
      NoteProblem("too deeply nested", name);
    }
  } else if (StartsWith(name, "/font")) {
    PopFont();
  } else if (StartsWith(name, "outline")) {
    // When not given, the outline size is 2 and its colour is the default colour.
    outlineSize = 2;
    if (FindAttribute(name, "size", value) && !ParseFloat(value, outlineSize)) NoteProblem("bad value in", name);
    outlineColour = TRgbaColor();
    if (FindAttribute(name, "color", value) && !ParseMarkupColour(value.c_str(), outlineColour)) {
      NoteProblem("bad value in", name);
    }
  } else if (StartsWith(name, "/outline")) {
    outlineSize = 0;
    outlineColour = TRgbaColor();
  } else if (StartsWith(name, "tab")) {
    int32_t position = 0;
    if (FindAttribute(name, "pos", value)) {
      if (ParseInt(value, position)) {
        // The position is scaled by 4, so pos="10" gives 40. A bad value leaves tab as the reset
        // tag had it.
        tag.tab = position * 4;
      } else {
        NoteProblem("bad value in", name);
      }
    }
  } else {
    // An unknown tag still returns true, with its length set, so the caller skips it.
    NoteProblem("unknown tag", name);
  }
  return true;
}
