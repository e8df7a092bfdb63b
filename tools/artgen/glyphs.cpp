/*
 * Turns code points and UTF-8 words into coverage masks with FreeType, for callers that then paint
 * them. RenderGlyphMask tries each font path in turn and fits one glyph's outline box into the
 * target box. RenderTextMask opens only the first font and shrinks its pixel size until the line
 * fits. Both clear the mask to zero first, then draw through Stamp, which merges coverage by
 * maximum.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Each face loads its own FreeType library and frees both in reverse order. Copying is deleted so
// that two objects never free the same handles.
class TFace {
 public:
  explicit TFace(const std::string& path) {
    if (FT_Init_FreeType(&lib_) != 0) { lib_ = nullptr; return; }
    if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~TFace() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;
  FT_Face Get() const { return face_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Malformed lead bytes and sequences cut off by the string's end are skipped one byte at a time.
// For example, C3 A9 has one extra byte, so cp = 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = U+00E9.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) > s.size() - 1) { ++i; continue; }  // bad or cut sequence
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

// Draws the face's current rendered glyph into the mask at pen (x, baseline).
void Stamp(FT_Face face, TMask& mask, int penX, int baseline) {
  // Rows are stepped by the magnitude of the pitch, and pixels outside the mask are clipped.
  // Taking the maximum rather than a sum keeps overlapping glyphs at coverage 1 or below.
  const FT_Bitmap& bm = face->glyph->bitmap;
  const int left = penX + face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = left + int(col), y = top + int(row);
      if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
      float& v = mask.value[size_t(y) * size_t(mask.width) + size_t(x)];
      v = std::max(v, float(bm.buffer[size_t(row) * size_t(std::abs(bm.pitch)) + col]) / 255.0f);
    }
}

}  // namespace

std::vector<std::string> FontCandidates(const std::string& preferred) {
  std::vector<std::string> fonts;
  // An empty preferred path is left out, so the list always holds at least the four DejaVu paths.
  if (!preferred.empty()) fonts.push_back(preferred);
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
    fonts.push_back(std::string(kDejaVu) + name);
  return fonts;
}

bool RenderGlyphMask(uint32_t codePoint, int width, int height, float margin,
                     const std::vector<std::string>& fonts, TMask& out) {
  out = TMask{width, height, std::vector<float>(size_t(width) * size_t(height), 0)};
  for (const std::string& path : fonts) {
    TFace face(path);
    // Fonts that cannot be opened or lack the code point pass to the next candidate.
    if (!face.Get() || FT_Get_Char_Index(face.Get(), codePoint) == 0) continue;
    const FT_UInt index = FT_Get_Char_Index(face.Get(), codePoint);
    // The glyph is first loaded at 256 pixels only to measure its outline box in 26.6 units. For a
    // 40x40 box with a margin of 4 and a 200x180 box, scale = min(32/200, 32/180) = 0.16, so the
    // glyph is drawn at 40 pixels.
    const int probe = 256;
    FT_Set_Pixel_Sizes(face.Get(), 0, probe);
    if (FT_Load_Glyph(face.Get(), index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    FT_BBox box;
    FT_Outline_Get_CBox(&face.Get()->glyph->outline, &box);
    const float bw = float(box.xMax - box.xMin) / 64.0f, bh = float(box.yMax - box.yMin) / 64.0f;
    if (bw <= 0 || bh <= 0) continue;
    const float scale = std::min((float(width) - 2 * margin) / bw, (float(height) - 2 * margin) / bh);
    const int pixels = std::max(4, int(float(probe) * scale));
    FT_Set_Pixel_Sizes(face.Get(), 0, FT_UInt(pixels));
    if (FT_Load_Glyph(face.Get(), index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    // The box is measured again at the final size, because the glyph does not scale exactly
    // linearly.
    FT_Outline_Get_CBox(&face.Get()->glyph->outline, &box);
    if (FT_Render_Glyph(face.Get()->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    const float gw = float(box.xMax - box.xMin) / 64.0f, gh = float(box.yMax - box.yMin) / 64.0f;
    // The pen and baseline shift the outline box's left and top edges so that the box sits
    // centred.
    const int penX = int(std::lround((float(width) - gw) / 2 - float(box.xMin) / 64.0f));
    const int baseline = int(std::lround((float(height) - gh) / 2 + float(box.yMax) / 64.0f));
    Stamp(face.Get(), out, penX, baseline);
    return true;
  }
  std::fprintf(stderr, "artgen: no font has the character U+%04X\n", codePoint);
  return false;
}

bool RenderTextMask(const std::string& utf8, int width, int height, int pixelSize,
                    const std::vector<std::string>& fonts, TMask& out) {
  out = TMask{width, height, std::vector<float>(size_t(width) * size_t(height), 0)};
  const std::vector<uint32_t> text = DecodeUtf8(utf8);
  if (text.empty()) {
    std::fprintf(stderr, "artgen: empty text\n");
    return false;
  }
  // Only the first font is used, so the list must not be empty.
  TFace face(fonts.front());
  if (!face.Get()) {
    std::fprintf(stderr, "artgen: cannot open font %s\n", fonts.front().c_str());
    return false;
  }
  int size = std::max(4, pixelSize);
  for (;;) {
    FT_Set_Pixel_Sizes(face.Get(), 0, FT_UInt(size));
    int advance = 0;
    // Characters that fail to load add no width here and are skipped again when stamping.
    for (uint32_t cp : text)
      if (FT_Load_Char(face.Get(), cp, FT_LOAD_DEFAULT) == 0) advance += int(face.Get()->glyph->advance.x >> 6);
    const int ascent = int(face.Get()->size->metrics.ascender >> 6);
    const int descent = int(-face.Get()->size->metrics.descender >> 6);
    const bool fits = advance <= width - 4 && ascent + descent <= height - 2;
    // Each pass shrinks the size by a tenth, down to a floor of 6, for example 40, 36, 32 and so
    // on. At 6 pixels the text is drawn even if it overflows, so the loop always ends.
    if (fits || size <= 6) {
      int pen = (width - advance) / 2;
      const int baseline = (height - (ascent + descent)) / 2 + ascent;
      for (uint32_t cp : text) {
        if (FT_Load_Char(face.Get(), cp, FT_LOAD_RENDER) != 0) continue;
        Stamp(face.Get(), out, pen, baseline);
        pen += int(face.Get()->glyph->advance.x >> 6);
      }
      return true;
    }
    size = std::max(6, size * 9 / 10);
  }
}
