/*
 * Validates an MVC4 font image in one pass over its glyph table, then derives the line metrics the
 * text code lays out with. The constructor checks the magic and lets Validate reject inconsistent
 * bytes by clearing them. It then copies the code points into codes_ for FindGlyph's binary
 * search, and measures ascent from the ink top of 'W' and descent from the deepest ASCII glyph
 * other than '_'. Ascent and descent must be set before the glyph scales, since GetLineMargin
 * reads them. The per-record getters read the 18-byte records in place and return neutral values
 * for indexes outside the table.
 */
#include "core/text/vecfont.h"

#include <algorithm>
#include <cstring>

#include "core/base/byteorder.h"
#include "core/files/log.h"

namespace {

// Line height is body / 0.8, split 15% above the ascent and 5% below the descent: ascent plus
// descent of 8 gives a line of 10, a top margin of 1.5 and a bottom margin of 0.5.
constexpr float kTopMarginShare = 0.15f;
constexpr float kBottomMarginShare = 0.05f;
constexpr float kBodyFraction = 1.0f - kTopMarginShare - kBottomMarginShare;

// Byte offsets of the s16 fields and the u32 program offset within an 18-byte record; the u32 code
// point sits at offset 0.
enum : size_t { kMinX = 4, kMaxX = 6, kMinY = 8, kMaxY = 10, kAdvance = 12, kOffset = 14 };

}  // namespace

// Lengths count the opcode byte: a move is the opcode plus two s16 values, 5 bytes; a curve
// carries four values, 9 bytes.
int VecOpLength(uint8_t opcode) {
  switch (opcode) {
    case kVecOpShape:
    case kVecOpEnd:
      return 1;
    case kVecOpFill0:
    case kVecOpFill1:
      return 2;
    case kVecOpColour:
      return 4;
    case kVecOpMove:
    case kVecOpLine:
      return 5;
    case kVecOpCurve:
      return 9;
    default:
      return 0;
  }
}

// For the bytes 4 x x y y 8 with size 6, the move advances to offset 5 and the end opcode returns
// 6; a move starting four bytes before the limit returns 0 instead of reading past it.
size_t VecProgramLength(const uint8_t* program, size_t size) {
  size_t at = 0;
  while (at < size) {
    const int length = VecOpLength(program[at]);
    if (length == 0 || size - at < size_t(length)) return 0;
    if (program[at] == kVecOpEnd) return at + 1;
    at += size_t(length);
  }
  return 0;
}

float GetFontBodyFraction() { return kBodyFraction; }

TVecFont::TVecFont(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {
  // Wrong magic returns before anything is set, so count_ stays 0 and every lookup misses.
  if (data_.size() < 4 || std::memcmp(data_.data(), "MVC4", 4) != 0) return;
  if (!Validate()) {
    data_.clear();
    return;
  }
  // The count is read only after Validate, so every record the loops below touch lies within
  // data_.
  count_ = ReadU16LE(data_.data() + 4);
  codes_.resize(size_t(count_));
  for (int32_t i = 0; i < count_; ++i) codes_[size_t(i)] = ReadU32LE(data_.data() + kVecFontHeaderSize + size_t(i) * kVecFontRecordSize);

  // Y grows downward, so the ink top is the negated y minimum: a stored y min of -1024 is 8 font
  // units above the baseline.
  auto inkTop = [this](int32_t i) { return -float(RecordValue(i, kMinY)) * kVecFontUnit; };
  const int32_t w = FindGlyph('W');
  if (w >= 0) {
    ascent_ = inkTop(w);
  } else {
    // Without a 'W' the tallest capital, else the tallest glyph, stands in.
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
      if (int32_t i = FindGlyph(c); i >= 0) ascent_ = std::max(ascent_, inkTop(i));
    if (ascent_ == 0)
      for (int32_t i = 0; i < count_; ++i) ascent_ = std::max(ascent_, inkTop(i));
  }
  // '_' is skipped so its low bar does not deepen the line.
  for (uint32_t c = 0; c < 128; ++c) {
    if (c == '_') continue;
    if (int32_t i = FindGlyph(c); i >= 0) descent_ = std::max(descent_, float(RecordValue(i, kMaxY)) * kVecFontUnit);
  }

  const float topRoom = ascent_ + GetLineMargin(true);
  const float bottomRoom = descent_ + GetLineMargin(false);
  // Glyphs whose ink passes the line's top or bottom room get a squeeze to fit: with ascent 8 and
  // descent 2 the top room is 8 + 1.875 = 9.875, and a glyph rising 12 units gets 1 / (12 /
  // 9.875), about 0.82.
  scales_.assign(size_t(count_), 1.0f);
  for (int32_t i = 0; i < count_; ++i) {
    const float h = topRoom > 0 ? inkTop(i) / topRoom : 0;
    const float d = bottomRoom > 0 ? float(RecordValue(i, kMaxY)) * kVecFontUnit / bottomRoom : 0;
    if (h > 1 || d > 1) scales_[size_t(i)] = 1.0f / std::max(h, d);
  }
}

bool TVecFont::Validate() const {
  const size_t size = data_.size();
  const char* problem = nullptr;
  size_t bad = 0;
  if (size < kVecFontHeaderSize) {
    problem = "header cut short";
  } else {
    const size_t count = ReadU16LE(data_.data() + 4);
    if (size - kVecFontHeaderSize < count * kVecFontRecordSize) {
      problem = "glyph table runs past the end";
    } else {
      // Strictly ascending codes reject duplicates too, which FindGlyph's binary search relies on;
      // bad holds the index of the record that failed.
      for (size_t i = 0; i < count && !problem; ++i) {
        const uint8_t* record = data_.data() + kVecFontHeaderSize + i * kVecFontRecordSize;
        const uint32_t offset = ReadU32LE(record + kOffset);
        bad = i;
        if (i > 0 && ReadU32LE(record) <= ReadU32LE(record - kVecFontRecordSize))
          problem = "code points not ascending";
        else if (offset >= size)
          problem = "program offset past the end";
        else if (VecProgramLength(data_.data() + offset, size - offset) == 0)
          problem = "program without a valid end";
      }
    }
  }
  if (problem) LogPrintf("ERROR: Font data rejected: %s (glyph %zu)", problem, bad);
  return problem == nullptr;
}

// The u16 is reinterpreted as signed; there is no range check here, so callers test the index
// first.
int16_t TVecFont::RecordValue(int32_t index, size_t field) const {
  const uint8_t* p = data_.data() + kVecFontHeaderSize + size_t(index) * kVecFontRecordSize + field;
  return int16_t(ReadU16LE(p));
}

int32_t TVecFont::FindGlyph(uint32_t code) const {
  // An empty table gives hi = -1, and the loop returns -1 at once.
  int32_t lo = 0, hi = count_ - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const uint32_t c = codes_[size_t(mid)];
    if (c == code) return mid;
    if (code < c)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

uint32_t TVecFont::GetCode(int32_t index) const {
  return index >= 0 && index < count_ ? codes_[size_t(index)] : 0;
}

const uint8_t* TVecFont::GetGlyphProgram(int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  const uint8_t* record = data_.data() + kVecFontHeaderSize + size_t(index) * kVecFontRecordSize;
  // Validate already proved this offset lies in the data and that a complete program starts there.
  return data_.data() + ReadU32LE(record + kOffset);
}

float TVecFont::GetAdvance(int32_t index) const {
  return index >= 0 && index < count_ ? float(RecordValue(index, kAdvance)) * kVecFontUnit : 0.0f;
}
float TVecFont::GetMinX(int32_t index) const {
  return index >= 0 && index < count_ ? float(RecordValue(index, kMinX)) * kVecFontUnit : 0.0f;
}
float TVecFont::GetMaxX(int32_t index) const {
  return index >= 0 && index < count_ ? float(RecordValue(index, kMaxX)) * kVecFontUnit : 0.0f;
}
float TVecFont::GetGlyphScale(int32_t index) const {
  return index >= 0 && index < count_ ? scales_[size_t(index)] : 1.0f;
}

float TVecFont::GetLineMargin(bool top) const {
  return (top ? kTopMarginShare : kBottomMarginShare) * (ascent_ + descent_) / kBodyFraction;
}

float TVecFont::GetLineHeight() const { return (ascent_ + descent_) / kBodyFraction; }
