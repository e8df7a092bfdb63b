// A floating-point RGBA canvas for the demo's generated pictures, with the few
// drawing operations the art kinds share and PNG/JPEG output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TColor {
  float r = 0, g = 0, b = 0, a = 1;
};

// "RRGGBB" or "RRGGBBAA"; false on anything else.
bool ParseHexColor(const std::string& text, TColor& out);
TColor Mix(const TColor& a, const TColor& b, float t);
TColor Scaled(const TColor& c, float factor);  // brightness, alpha kept

class TCanvas {
 public:
  TCanvas(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  TColor& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  const TColor& At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  // Source-over with the colour's alpha times coverage (0..1).
  void Blend(int x, int y, const TColor& c, float coverage);
  // Copies another canvas in with source-over at an offset.
  void Paste(const TCanvas& other, int dx, int dy);
  // Writes .png (RGBA, or RGB when opaque is set), .jp2 (likewise) or .jpg
  // by the name's end.
  bool Save(const std::string& path, bool opaque) const;

 private:
  int width_, height_;
  std::vector<TColor> pixels_;
};

// A coverage mask (0..1 per pixel) the glyph and text kinds build their
// fill, outline and shadow from.
struct TMask {
  int width = 0, height = 0;
  std::vector<float> value;
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return value[size_t(y) * size_t(width) + size_t(x)];
  }
};
TMask Dilate(const TMask& mask, float radius);
TMask Blur(const TMask& mask, int radius);

// A sticker look: soft shadow, outline, then the fill shaded from light at
// the top to darker at the bottom.
void DrawSticker(TCanvas& canvas, const TMask& coverage, int dx, int dy, const TColor& fill,
                 const TColor& outline, float outlineWidth);
