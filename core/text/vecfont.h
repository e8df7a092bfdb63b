#pragma once
// One loaded vector font in the MVC4 format: a table of glyphs sorted by code
// point, each with its ink box, advance and a byte-coded outline program.
//
// File layout (little-endian, offsets from the start of the file):
//   0  "MVC4"
//   4  glyph count N (u16)
//   6  six bytes, not interpreted
//   12 N records of 18 bytes: code point (u32), x min, x max, y min, y max,
//      advance (s16 each, 1/128 font units, y down), program offset (u32)
//   then the glyph programs.
// Program opcodes: 1 new shape; 2 n / 3 n fill style 0 / 1; 4 x y move;
// 5 x y line; 6 cx cy x y quadratic curve; 7 r g b colour; 8 end. Coordinates
// are s16 in 1/128 font units.

#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint8_t {
  kVecOpShape = 1,
  kVecOpFill0 = 2,
  kVecOpFill1 = 3,
  kVecOpMove = 4,
  kVecOpLine = 5,
  kVecOpCurve = 6,
  kVecOpColour = 7,
  kVecOpEnd = 8,
};

constexpr size_t kVecFontHeaderSize = 12;
constexpr size_t kVecFontRecordSize = 18;
// Stored metric and coordinate values are font units times 128.
constexpr float kVecFontUnit = 1.0f / 128.0f;

// Length of the instruction with this opcode, 0 for an unknown opcode.
int VecOpLength(uint8_t opcode);
// The length of a complete program at `program` (ending with opcode 8) that
// lies within `size` bytes, or 0 when it runs out or holds an unknown opcode.
size_t VecProgramLength(const uint8_t* program, size_t size);

class TVecFont {
 public:
  // Takes the file's bytes. Bytes that are not a complete, consistent MVC4
  // image (wrong magic, table or program outside the bytes, codes not
  // ascending, a program without its end) give an empty font, with a log line.
  explicit TVecFont(std::vector<uint8_t> bytes);
  TVecFont(const uint8_t* bytes, size_t size) : TVecFont(std::vector<uint8_t>(bytes, bytes + size)) {}
  TVecFont(const TVecFont&) = delete;
  TVecFont& operator=(const TVecFont&) = delete;

  int32_t GetCount() const { return count_; }
  // Glyph index of a code point, or -1.
  int32_t FindGlyph(uint32_t code) const;
  uint32_t GetCode(int32_t index) const;
  // The glyph's program; null for an index outside 0 to count - 1.
  const uint8_t* GetGlyphProgram(int32_t index) const;
  // Record values in font units; 0 for an index outside the table.
  float GetAdvance(int32_t index) const;
  float GetMinX(int32_t index) const;
  float GetMaxX(int32_t index) const;
  // Vertical squeeze of a glyph whose ink leaves the line; 1 outside the table.
  float GetGlyphScale(int32_t index) const;

  float GetAscent() const { return ascent_; }
  float GetDescent() const { return descent_; }
  // The room above the ascent (top) or below the descent.
  float GetLineMargin(bool top) const;
  // (ascent + descent) / body fraction: the whole line in font units.
  float GetLineHeight() const;

  void SetOptions(bool embolden, float factor) {
    embolden_ = embolden;
    emboldenFactor_ = factor;
  }
  bool GetEmbolden() const { return embolden_; }
  float GetEmboldenFactor() const { return emboldenFactor_; }

  const std::vector<uint8_t>& GetData() const { return data_; }

 private:
  int16_t RecordValue(int32_t index, size_t field) const;
  bool Validate() const;

  std::vector<uint8_t> data_;
  int32_t count_ = 0;
  std::vector<uint32_t> codes_;
  std::vector<float> scales_;
  float ascent_ = 0;
  float descent_ = 0;
  bool embolden_ = false;
  float emboldenFactor_ = 1.0f;
};

// The share of a line's height taken by ascent plus descent.
float GetFontBodyFraction();
