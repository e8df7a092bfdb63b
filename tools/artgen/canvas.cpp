/*
 * Saves a TCanvas of float RGBA pixels as PNG, JPEG or JPEG-2000, picking the format by the file
 * name's ending. It also holds the colour helpers, source-over blending and the mask operations
 * that DrawSticker uses for a shadow, an outline and a shaded fill. Pixels stay as floats until a
 * save, where ToByte turns each channel into a byte. Blend is the one write path for Paste and
 * DrawSticker, and it drops coordinates off the canvas, so callers may draw partly outside it.
 */
#include "canvas.h"

#include <png.h>
#include <jpeglib.h>
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Clamps to 0..1, then rounds to the nearest byte: 0.5 gives 127.5, which lround rounds away from
// zero to 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool WritePngRows(png_structp png, png_infop info, const TCanvas& canvas, bool opaque, FILE* f) {
  // libpng jumps back here when any later call fails, so the function returns false instead of
  // continuing.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(canvas.Width()), png_uint_32(canvas.Height()), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row holds 3 bytes per pixel when opaque and 4 with alpha, matching the colour type set
  // just above.
  const int channels = opaque ? 3 : 4;
  std::vector<png_byte> row(size_t(canvas.Width()) * size_t(channels));
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const TColor& c = canvas.At(x, y);
      png_byte* p = &row[size_t(x) * size_t(channels)];
      p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
      if (!opaque) p[3] = ToByte(c.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

// The file is closed even when writing failed, and the result is true only if both the write and
// the close succeeded.
bool SavePng(const TCanvas& canvas, const std::string& path, bool opaque) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && WritePngRows(png, info, canvas, opaque, f);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

// Always writes three RGB components at quality 88, so the canvas's alpha is dropped.
bool SaveJpeg(const TCanvas& canvas, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(canvas.Width());
  cinfo.image_height = JDIMENSION(canvas.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 88, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(canvas.Width()) * 3);
  // Each jpeg_write_scanlines call advances next_scanline by one, so this loop feeds rows top to
  // bottom until the image height is reached.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < canvas.Width(); ++x) {
      const TColor& c = canvas.At(x, y);
      row[size_t(x) * 3] = ToByte(c.r), row[size_t(x) * 3 + 1] = ToByte(c.g), row[size_t(x) * 3 + 2] = ToByte(c.b);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

// A JP2 file, lossless, RGB or RGBA: the demo's JPEG-2000 pictures.
bool SaveJpeg2000(const TCanvas& canvas, const std::string& path, bool opaque) {
  // One 8-bit component per channel, with dx and dy set to 1 so that no component is subsampled.
  const int comps = opaque ? 3 : 4;
  std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(comps));
  for (opj_image_cmptparm_t& p : params) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(canvas.Width());
    p.h = OPJ_UINT32(canvas.Height());
    p.prec = 8;
  }
  opj_image_t* image = opj_image_create(OPJ_UINT32(comps), params.data(), OPJ_CLRSPC_SRGB);
  if (!image) return false;
  // Sets the image's extent to the canvas size.
  image->x1 = OPJ_UINT32(canvas.Width());
  image->y1 = OPJ_UINT32(canvas.Height());
  if (!opaque) image->comps[3].alpha = 1;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const TColor& c = canvas.At(x, y);
      // Components are stored as separate planes, so the same index i addresses this pixel in each
      // of them.
      const size_t i = size_t(y) * size_t(canvas.Width()) + size_t(x);
      const uint8_t v[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
      for (int k = 0; k < comps; ++k) image->comps[k].data[i] = v[k];
    }
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  // A single quality layer with rate 0 puts no limit on the size, which keeps the file lossless as
  // the comment above states.
  cp.tcp_numlayers = 1;
  cp.tcp_rates[0] = 0;
  cp.cp_disto_alloc = 1;
  // Adds levels while 2 to the power of the count still fits in the shorter side, up to 6. A 64x40
  // canvas stops at 6, a 3x3 one gets 2, and a 1x1 one keeps 1.
  int resolutions = 1;
  while (resolutions < 6 && (1 << resolutions) <= std::min(canvas.Width(), canvas.Height())) ++resolutions;
  cp.numresolution = resolutions;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  bool ok = opj_setup_encoder(codec, &cp, image);
  opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
  ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
  // The stream is freed before the codec and the image. Each of these cleanups runs on failure
  // too.
  if (stream) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok;
}

}  // namespace

// Digits are checked before strtoul, so it always parses the whole string. On failure out is left
// untouched. Example: "ff800040" shifts to 0xff8000, which gives r 1, g 128/255, b 0 and a
// 0x40/255, about 0.25.
bool ParseHexColor(const std::string& text, TColor& out) {
  if (text.size() != 6 && text.size() != 8) return false;
  if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
  const bool withAlpha = text.size() == 8;
  const unsigned long rgb = withAlpha ? v >> 8 : v;
  out.r = float((rgb >> 16) & 0xFF) / 255.0f;
  out.g = float((rgb >> 8) & 0xFF) / 255.0f;
  out.b = float(rgb & 0xFF) / 255.0f;
  out.a = withAlpha ? float(v & 0xFF) / 255.0f : 1.0f;
  return true;
}

TColor Mix(const TColor& a, const TColor& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Caps each channel at 1 but sets no floor, so a negative factor gives negative channels.
TColor Scaled(const TColor& c, float factor) {
  return {std::min(1.0f, c.r * factor), std::min(1.0f, c.g * factor), std::min(1.0f, c.b * factor), c.a};
}

// Every pixel starts as fully transparent black.
TCanvas::TCanvas(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), TColor{0, 0, 0, 0}) {}

// Source-over on straight (not premultiplied) colours, with the destination weighted by its own
// alpha. Over a transparent pixel the result is exactly c with alpha sa. Half coverage of an
// opaque colour over opaque white gives alpha 1 and r = c.r*0.5 + 0.5.
void TCanvas::Blend(int x, int y, const TColor& c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (sa <= 0) return;
  TColor& d = At(x, y);
  const float outA = sa + d.a * (1 - sa);
  if (outA <= 0) return;
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / outA;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / outA;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / outA;
  d.a = outA;
}

// Each source pixel blends at full coverage, so its own alpha decides how much shows. Parts that
// land outside this canvas are dropped by Blend.
void TCanvas::Paste(const TCanvas& other, int dx, int dy) {
  for (int y = 0; y < other.Height(); ++y)
    for (int x = 0; x < other.Width(); ++x) Blend(x + dx, y + dy, other.At(x, y), 1.0f);
}

// The suffix test is case-sensitive, so ".JPG" or any other name is written as PNG. JPEG ignores
// opaque.
bool TCanvas::Save(const std::string& path, bool opaque) const {
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return SaveJpeg(*this, path);
  if (EndsWith(path, ".jp2")) return SaveJpeg2000(*this, path, opaque);
  return SavePng(*this, path, opaque);
}

// Each pixel takes the largest neighbour value within the radius, weighted by a one-pixel soft
// edge. With radius 2, a neighbour at distance 2 counts half, one at 2.5 counts nothing, and those
// within 1.5 count fully. The row loop stops once the value reaches 1.
TMask Dilate(const TMask& mask, float radius) {
  TMask out{mask.width, mask.height, std::vector<float>(mask.value.size(), 0)};
  const int r = int(std::ceil(radius));
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      float best = 0;
      for (int oy = -r; oy <= r && best < 1; ++oy)
        for (int ox = -r; ox <= r; ++ox) {
          const float d = std::sqrt(float(ox * ox + oy * oy));
          if (d > radius + 0.5f) continue;
          const float edge = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
          best = std::max(best, mask.At(x + ox, y + oy) * edge);
        }
      out.value[size_t(y) * size_t(mask.width) + size_t(x)] = best;
    }
  return out;
}

// A separable box blur: a horizontal pass into tmp, then a vertical pass. Reads outside the mask
// are 0 and the sum is always divided by the full 2*radius+1 taps, so values fade near the
// borders. Radius 0 returns a copy.
TMask Blur(const TMask& mask, int radius) {
  TMask tmp = mask, out = mask;
  const float n = float(2 * radius + 1);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      float s = 0;
      for (int o = -radius; o <= radius; ++o) s += mask.At(x + o, y);
      tmp.value[size_t(y) * size_t(mask.width) + size_t(x)] = s / n;
    }
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      float s = 0;
      for (int o = -radius; o <= radius; ++o) s += tmp.At(x, y + o);
      out.value[size_t(y) * size_t(mask.width) + size_t(x)] = s / n;
    }
  return out;
}

void DrawSticker(TCanvas& canvas, const TMask& coverage, int dx, int dy, const TColor& fill,
                 const TColor& outline, float outlineWidth) {
  const TMask outlined = outlineWidth > 0 ? Dilate(coverage, outlineWidth) : coverage;
  const TMask shadow = Blur(outlined, 2);
  // Finds the rows that are mostly covered. For an empty mask, top stays at height and span falls
  // to 1, so t clamps to 0 and every row gets the top shade.
  int top = coverage.height, bottom = 0;
  for (int y = 0; y < coverage.height; ++y)
    for (int x = 0; x < coverage.width; ++x)
      if (coverage.At(x, y) > 0.5f) top = std::min(top, y), bottom = std::max(bottom, y);
  const float span = float(std::max(1, bottom - top));
  const TColor shade{0, 0, 0, 0.35f};
  // The shadow is the blurred outlined shape, drawn first and offset by 2 pixels right and down,
  // so the outline and the fill cover it.
  for (int y = 0; y < coverage.height; ++y)
    for (int x = 0; x < coverage.width; ++x) canvas.Blend(x + dx + 2, y + dy + 2, shade, shadow.At(x, y));
  for (int y = 0; y < coverage.height; ++y)
    for (int x = 0; x < coverage.width; ++x) canvas.Blend(x + dx, y + dy, outline, outlined.At(x, y));
  for (int y = 0; y < coverage.height; ++y) {
    const float t = std::clamp((float(y) - float(top)) / span, 0.0f, 1.0f);
    // The brightness factor falls from 1.25 on the top covered row to 0.8 on the bottom one.
    const TColor c = Scaled(fill, 1.25f - 0.45f * t);
    for (int x = 0; x < coverage.width; ++x) canvas.Blend(x + dx, y + dy, c, coverage.At(x, y));
  }
}
