// figuregen: pictures for the demo's dress-matching game, drawn from numbers.
// Every picture shares one frame, so a figure and its pieces drawn at the
// same place line up.
//
//   figuregen OUT.png WxH figure                 the figure in plain underwear
//   figuregen OUT.png WxH hat|top|bottom|shoes --color RRGGBB
//                                                one piece alone, on transparent
//   figuregen OUT.png WxH photo --color RRGGBB   the figure dressed all in that colour,
//                                                in a white photo frame
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One pixel in r, g, b, a byte order; WritePng hands rows of these straight to libpng as RGBA, so
// this field order is the file's byte order.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The pixels start zeroed, which means fully transparent.
struct Canvas {
  int w, h;
  std::vector<Rgba> px;
  Canvas(int w, int h) : w(w), h(h), px(size_t(w) * size_t(h)) {}
  // Source-over blending in straight alpha: cover is multiplied by the colour's alpha, the new
  // alpha is cover + pa(1-cover), and each channel is the alpha-weighted mix divided by that
  // alpha. Half cover of opaque white on a transparent pixel gives alpha 128 and pure white, not
  // grey.
  void Blend(int x, int y, Rgba c, float cover) {
    if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
    cover = std::min(cover, 1.0f) * float(c.a) / 255.0f;
    Rgba& p = px[size_t(y) * size_t(w) + size_t(x)];
    const float pa = float(p.a) / 255.0f;
    const float oa = cover + pa * (1 - cover);
    // Reached when the colour's alpha is 0 on a transparent pixel; the pixel is left as it is.
    if (oa <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) { return uint8_t(std::lround((s * cover + d * pa * (1 - cover)) / oa)); };
    p = {mix(c.r, p.r), mix(c.g, p.g), mix(c.b, p.b), uint8_t(std::lround(oa * 255))};
  }
  // Coordinates in a 200 x 540 design frame, scaled to the picture.
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    // Maps the 200 x 540 design frame onto the picture, so a 100 x 270 picture halves every
    // coordinate; the radius uses the smaller factor.
    const float sx = float(w) / 200.0f, sy = float(h) / 540.0f;
    x0 *= sx, x1 *= sx, y0 *= sy, y1 *= sy, radius *= std::min(sx, sy);
    // Scans the scaled box padded by a pixel; Blend drops pixels off the canvas.
    for (int y = int(y0) - 1; y <= int(y1) + 1; ++y)
      for (int x = int(x0) - 1; x <= int(x1) + 1; ++x) {
        // Clamping the pixel centre into the box shrunk by the radius gives the nearest inner-box
        // point. The distance from it minus the radius is how far the pixel lies outside the
        // rounded edge, and 0.5 minus that is the coverage, which Blend caps at 1.
        const float cx = std::clamp(x + 0.5f, x0 + radius, x1 - radius);
        const float cy = std::clamp(y + 0.5f, y0 + radius, y1 - radius);
        Blend(x, y, c, 0.5f - (std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius));
      }
  }
};

// Parses hex RRGGBB, always opaque; text that isn't hex gives 0, which is opaque black.
Rgba Hex(const std::string& s) {
  const unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

// Channels are multiplied by f, clamped to 0..255 and truncated, with alpha kept; 200 × 1.3 = 260
// clamps to 255.
Rgba Shade(Rgba c, float f) {
  auto s = [f](uint8_t v) { return uint8_t(std::clamp(v * f, 0.0f, 255.0f)); };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

// Later shapes cover earlier ones: limbs, torso and legs, then the underwear band over the hips,
// then the face over the head.
void Body(Canvas& c) {
  const Rgba skin{236, 196, 160, 255}, under{225, 225, 230, 255};
  c.RoundRect(72, 57, 128, 113, 28, skin);                       // head
  c.RoundRect(88, 108, 112, 122, 4, skin);                       // neck
  c.RoundRect(30, 125, 50, 265, 10, skin);                       // arms
  c.RoundRect(150, 125, 170, 265, 10, skin);
  c.RoundRect(58, 118, 142, 270, 16, skin);                      // torso
  c.RoundRect(66, 268, 96, 485, 12, skin);                       // legs
  c.RoundRect(104, 268, 134, 485, 12, skin);
  c.RoundRect(60, 240, 140, 300, 10, under);
  c.RoundRect(88, 78, 94, 84, 3, {60, 40, 30, 255});             // eyes
  c.RoundRect(106, 78, 112, 84, 3, {60, 40, 30, 255});
  c.RoundRect(90, 96, 110, 100, 2, {170, 80, 70, 255});          // mouth
}

// The brim is wider and darker than the crown and sits over its bottom edge; a lighter band
// crosses the crown at 44..52.
void Hat(Canvas& c, Rgba k) {
  c.RoundRect(66, 14, 134, 64, 10, k);
  c.RoundRect(50, 54, 150, 68, 6, Shade(k, 0.8f));
  c.RoundRect(66, 44, 134, 52, 2, Shade(k, 1.3f));
}

void Top(Canvas& c, Rgba k) {
  c.RoundRect(54, 116, 146, 280, 16, k);
  c.RoundRect(26, 122, 54, 215, 10, k);
  c.RoundRect(146, 122, 174, 215, 10, k);
  // Three darker buttons down the centre, at 150, 185 and 220.
  for (float y : {150.0f, 185.0f, 220.0f}) c.RoundRect(96, y, 104, y + 8, 4, Shade(k, 0.6f));
}

// Trousers in a 0.75 shade, with a waistband from 262 to 310 that the top, ending at 280, overlaps
// when drawn after it.
void Bottom(Canvas& c, Rgba k) {
  const Rgba d = Shade(k, 0.75f);
  c.RoundRect(58, 262, 142, 310, 8, d);
  c.RoundRect(62, 290, 98, 482, 10, d);
  c.RoundRect(102, 290, 138, 482, 10, d);
}

void Shoes(Canvas& c, Rgba k) {
  const Rgba d = Shade(k, 0.55f);
  c.RoundRect(48, 476, 100, 512, 12, d);
  c.RoundRect(100, 476, 152, 512, 12, d);
}

// On a libpng error the setjmp branch frees the structs and closes the file before returning
// false.
bool WritePng(const std::string& path, Canvas& c) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32_t(c.w), uint32_t(c.h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < c.h; ++y) png_write_row(png, reinterpret_cast<png_bytep>(&c.px[size_t(y) * size_t(c.w)]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

int Usage() {
  std::fprintf(stderr, "usage: figuregen OUT.png WxH figure|hat|top|bottom|shoes|photo [--color RRGGBB]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  int w = 0, h = 0;
  // The size must parse as WxH, with both sides 1..4096.
  if (std::sscanf(argv[2], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return Usage();
  const std::string kind = argv[3];
  Rgba colour = Hex("B0B0B0");
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    // Any other argument, or --color with no value after it, is a usage error.
    if (a == "--color" && i + 1 < argc) colour = Hex(argv[++i]);
    else return Usage();
  }
  Canvas c(w, h);
  if (kind == "figure") {
    Body(c);
  } else if (kind == "hat") {
    Hat(c, colour);
  } else if (kind == "top") {
    Top(c, colour);
  } else if (kind == "bottom") {
    Bottom(c, colour);
  } else if (kind == "shoes") {
    Shoes(c, colour);
  } else if (kind == "photo") {
    // An off-white card over the whole design frame and a backdrop inset by 8, then the figure.
    // The pieces are drawn so each covers the last: shoes over the trouser hems, the top over the
    // waistband, and the hat last.
    c.RoundRect(0, 0, 200, 540, 8, {250, 248, 240, 255});
    c.RoundRect(8, 8, 192, 532, 4, {205, 222, 235, 255});
    Body(c);
    Bottom(c, colour);
    Shoes(c, colour);
    Top(c, colour);
    Hat(c, colour);
  } else {
    return Usage();
  }
  if (!WritePng(argv[1], c)) {
    std::fprintf(stderr, "figuregen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
