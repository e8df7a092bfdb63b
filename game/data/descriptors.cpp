/*
 * Parses the ";" text and item descriptors. Rectangles are stored as corners, with the sums
 * clamped to int32. Colour channels are clamped to bytes. ParseTextDescriptor writes the caller's
 * rect first and then copies it into the text record, and ParseItemDescriptor loads the texture
 * named by the first piece.
 */
#include "game/data/descriptors.h"

#include <algorithm>
#include <cstdlib>

#include "core/graphics/texture.h"
#include "game/util/stringutil.h"
#include "game/data/xmldocs.h"

namespace {

int32_t AddClamped(int32_t a, int32_t b) {
  // The sum is computed in 64 bits, so x + w past the int32 range saturates instead of
  // overflowing; 2147483000 + 1000 gives INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Font sizes in points; larger ones would only make huge glyphs.
constexpr TIntRange kFontSizes{-1000, 1000};

}  // namespace

int ParseRectText(const char* text, TPixelRect& rect, int needed) {
  int32_t v[4] = {0, 0, 0, 0};
  const int read = ParseIntListText(text, v, 4, nullptr, "rectangle");
  // read > 0 stops a text with no numbers from zeroing the rectangle, even when needed is 0. With
  // needed 1, "5" gives (5, 0, 5, 0).
  if (read > 0 && read >= needed) rect = TPixelRect(v[0], v[1], AddClamped(v[0], v[2]), AddClamped(v[1], v[3]));
  return read;
}

int ParseColorText(const char* text, TRgbaColor& color, int needed) {
  int32_t v[4] = {0, 0, 0, 0};
  const int read = ParseIntListText(text, v, 4, nullptr, "colour", datanumber::kBytes);
  if (read > 0 && read >= needed) color.SetFromBytes(ClampByte(v[0]), ClampByte(v[1]), ClampByte(v[2]), ClampByte(v[3]));
  return read;
}

const std::string& DescriptorPiece(const std::vector<std::string>& pieces, size_t index) {
  static const std::string kEmpty;
  return index < pieces.size() ? pieces[index] : kEmpty;
}

void ParseTextDescriptor(const TSharedString& descriptor, int32_t alignFlags, TPixelRect& rect,
                         TextDescriptor_t& out) {
  std::vector<TSharedString> pieces;
  SplitString(descriptor.CStr(), ';', pieces);
  out.alignFlags = alignFlags;
  // The rectangle is parsed into the caller's rect before it is copied, so when piece 2 is
  // missing, out.rect carries the rect that was passed in.
  if (pieces.size() > 2) ParseRectText(pieces[2].CStr(), rect);
  if (pieces.size() > 3) ParseColorText(pieces[3].CStr(), out.color);
  out.rect = rect;
  if (pieces.size() > 0) out.font = pieces[0];
  // A size that ParseIntText refuses against kFontSizes is replaced by 0 rather than kept.
  if (pieces.size() > 1 && !ParseIntText(pieces[1].CStr(), out.fontSize, nullptr, "font size", kFontSizes))
    out.fontSize = 0;
}

void ParseItemDescriptor(const TSharedString& descriptor, std::shared_ptr<TTexture>& texture, TPixelRect& rect) {
  std::vector<TSharedString> pieces;
  // When the split yields no pieces, both texture and rect keep their values.
  if (SplitString(descriptor.CStr(), ';', pieces) == 0) return;
  texture = TTexture::Get(pieces[0], 0);
  if (pieces.size() > 1) ParseRectText(pieces[1].CStr(), rect);
}
