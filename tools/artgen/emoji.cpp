/*
 * Draws a colour emoji from a bitmap font, or an already painted canvas, into a box on a TCanvas,
 * with an optional turn, mirror, rim, silhouette and light tint. Both entry points turn their
 * source into a premultiplied TPremul and pass it to DrawPicture. DrawPicture turns the picture,
 * crops it to its visible pixels, scales it to fit within the margin and outline, and centres it.
 * It then paints the rim and the picture through Blend. Font faces are opened once per path and
 * kept for the life of the process. Failures print to stderr and return false.
 */
#include "emoji.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

const char* const kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

namespace {

// Colours with premultiplied alpha, so that resampling does not darken edges.
struct TPremul {
  // Four floats per pixel, stored row by row.
  int width = 0, height = 0;
  std::vector<float> px;  // r, g, b, a per pixel
  float* At(int x, int y) { return &px[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const float* At(int x, int y) const { return &px[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  // Reads outside the picture count as transparent, which lets the rim search look past the
  // picture's edges.
  float Alpha(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : At(x, y)[3];
  }
};

// All zeros, meaning fully transparent.
TPremul Blank(int w, int h) { return {w, h, std::vector<float>(size_t(w) * size_t(h) * 4, 0)}; }

// One face per font file for the life of the process: a scene draws many pictures.
class TEmojiFace {
 public:
  // The first lookup for a path creates its slot. If the face fails to open, the slot keeps an
  // object whose face is null, so later calls for that path return null without trying again.
  static FT_Face Get(const std::string& path) {
    static std::map<std::string, std::unique_ptr<TEmojiFace>> faces;
    auto& slot = faces[path];
    if (!slot) slot.reset(new TEmojiFace(path));
    return slot->face_;
  }
  // Runs when the static map is destroyed at process exit.
  ~TEmojiFace() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }

 private:
  explicit TEmojiFace(const std::string& path) {
    if (FT_Init_FreeType(&lib_) != 0) return;
    if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    // The largest strike gives the most detail to scale down from.
    int best = -1;
    for (int i = 0; i < face_->num_fixed_sizes; ++i)
      if (best < 0 || face_->available_sizes[i].y_ppem > face_->available_sizes[best].y_ppem) best = i;
    // Only fonts with colour tables whose largest strike can be selected are kept.
    if (!FT_HAS_COLOR(face_) || best < 0 || FT_Select_Size(face_, best) != 0) {
      FT_Done_Face(face_);
      face_ = nullptr;
    }
  }
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

bool LoadBitmap(uint32_t codePoint, const std::string& font, TPremul& out) {
  FT_Face face = TEmojiFace::Get(font);
  if (!face) {
    std::fprintf(stderr, "artgen: %s is not a colour bitmap font (is fonts-noto-color-emoji installed?)\n",
                 font.c_str());
    return false;
  }
  // Index 0 means the font has no glyph for this code point. Only a BGRA colour bitmap is
  // accepted.
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0 ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) {
    std::fprintf(stderr, "artgen: %s has no colour picture for U+%04X\n", font.c_str(), codePoint);
    return false;
  }
  const FT_Bitmap& bm = face->glyph->bitmap;
  out = Blank(int(bm.width), int(bm.rows));
  for (int y = 0; y < out.height; ++y) {
    // Rows are stepped by the bitmap's pitch rather than by width*4.
    const unsigned char* row = bm.buffer + long(y) * long(bm.pitch);
    for (int x = 0; x < out.width; ++x) {
      const unsigned char* bgra = row + x * 4;  // already premultiplied
      float* p = out.At(x, y);
      // Swaps the font's BGRA byte order into RGB.
      p[0] = float(bgra[2]) / 255.0f, p[1] = float(bgra[1]) / 255.0f, p[2] = float(bgra[0]) / 255.0f;
      p[3] = float(bgra[3]) / 255.0f;
    }
  }
  return true;
}

// Pixel centres lie at +0.5, so x = 1.5 lands exactly on pixel 1. Neighbours outside the picture
// add nothing, so edges fade to transparent. That works only because the colours are
// premultiplied.
void Bilinear(const TPremul& src, float x, float y, float* out) {
  x -= 0.5f, y -= 0.5f;
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const float fx = x - float(ix), fy = y - float(iy);
  for (int k = 0; k < 4; ++k) out[k] = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int sx = ix + dx, sy = iy + dy;
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      const float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
      const float* p = src.At(sx, sy);
      for (int k = 0; k < 4; ++k) out[k] += p[k] * w;
    }
}

// Turned about its middle onto a square that holds every corner; mirrored first.
TPremul Turned(const TPremul& src, float degrees, bool mirror) {
  const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
  // The diagonal plus 2 fits the picture at any angle. A 100x50 picture gets a side of 112+2 =
  // 114.
  const int side = int(std::ceil(std::hypot(float(src.width), float(src.height)))) + 2;
  TPremul out = Blank(side, side);
  const float cx = float(src.width) / 2, cy = float(src.height) / 2, oc = float(side) / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = float(x) + 0.5f - oc, dy = float(y) + 0.5f - oc;
      // Maps each output pixel back into the source through the inverse turn. Mirroring in source
      // space afterwards flips the picture before it is turned.
      float sx = c * dx + s * dy, sy = -s * dx + c * dy;  // back through the turn
      if (mirror) sx = -sx;
      Bilinear(src, cx + sx, cy + sy, out.At(x, y));
    }
  return out;
}

// Keeps the bounding box of pixels with alpha above 0.02. A picture with none of them is returned
// as it is.
TPremul Cropped(const TPremul& src) {
  int x0 = src.width, y0 = src.height, x1 = -1, y1 = -1;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      if (src.At(x, y)[3] > 0.02f) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return src;
  TPremul out = Blank(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = 0; y < out.height; ++y)
    std::copy_n(src.At(x0, y0 + y), size_t(out.width) * 4, out.At(0, y));
  return out;
}

// Scaled to w x h: an area average when shrinking, bilinear when growing.
TPremul Resized(const TPremul& src, int w, int h) {
  TPremul out = Blank(w, h);
  // Source pixels per output pixel. Going from 136 to 68 gives 2, so each output pixel averages a
  // 2x2 block.
  const float sx = float(src.width) / float(w), sy = float(src.height) / float(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* o = out.At(x, y);
      // Bilinear only when neither axis shrinks. If either axis shrinks, the area average also
      // handles the other axis.
      if (sx <= 1 && sy <= 1) {
        Bilinear(src, (float(x) + 0.5f) * sx, (float(y) + 0.5f) * sy, o);
        continue;
      }
      const float fx0 = float(x) * sx, fx1 = fx0 + sx, fy0 = float(y) * sy, fy1 = fy0 + sy;
      float sum = 0;
      for (int iy = int(fy0); iy < std::min(src.height, int(std::ceil(fy1))); ++iy) {
        // The overlap of this source row with the window. Together with the column overlap, it
        // makes the weight of each partly covered source pixel.
        const float wy = std::min(fy1, float(iy + 1)) - std::max(fy0, float(iy));
        for (int ix = int(fx0); ix < std::min(src.width, int(std::ceil(fx1))); ++ix) {
          const float wgt = wy * (std::min(fx1, float(ix + 1)) - std::max(fx0, float(ix)));
          if (wgt <= 0) continue;
          const float* p = src.At(ix, iy);
          for (int k = 0; k < 4; ++k) o[k] += p[k] * wgt;
          sum += wgt;
        }
      }
      // Dividing by the covered area undoes the window's size.
      if (sum > 0)
        for (int k = 0; k < 4; ++k) o[k] /= sum;
    }
  return out;
}

}  // namespace

// The picture fitted, turned, outlined and tinted into the canvas region.
bool DrawPicture(TCanvas& canvas, int x0, int y0, int w, int h, TPremul picture, const TEmojiStyle& style) {
  // Turning comes before cropping, so the crop removes the empty corners the turn leaves.
  if (style.turnDegrees != 0 || style.mirror) picture = Turned(picture, style.turnDegrees, style.mirror);
  picture = Cropped(picture);
  const float room = std::max(0.0f, style.margin + style.outline);
  // Uses the tighter axis so the aspect ratio is kept. It may scale up as well as down. Example: a
  // 200x100 box with room 10 and a 160x160 picture gives min(180/160, 80/160) = 0.5, so 80x80 at
  // x0+60, y0+10.
  const float scale = std::min((float(w) - 2 * room) / float(picture.width), (float(h) - 2 * room) / float(picture.height));
  if (scale <= 0) {
    std::fprintf(stderr, "artgen: a %dx%d box leaves no room for a picture\n", w, h);
    return false;
  }
  const int pw = std::max(1, int(std::lround(float(picture.width) * scale)));
  const int ph = std::max(1, int(std::lround(float(picture.height) * scale)));
  picture = Resized(picture, pw, ph);
  const int left = x0 + (w - pw) / 2, top = y0 + (h - ph) / 2;

  if (style.outline > 0) {
    // A rim behind the picture: its coverage grown by the outline's width.
    const int r = int(std::ceil(style.outline));
    // Reaches outline pixels past every side of the picture. Each pixel takes the strongest alpha
    // within the disc, with the same soft edge as Dilate.
    for (int y = -r; y < ph + r; ++y)
      for (int x = -r; x < pw + r; ++x) {
        float cover = 0;
        for (int dy = -r; dy <= r && cover < 1; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const float d = std::hypot(float(dx), float(dy));
            if (d > style.outline + 0.5f) continue;
            cover = std::max(cover, picture.Alpha(x + dx, y + dy) * std::clamp(style.outline + 0.5f - d, 0.0f, 1.0f));
          }
        const int cx = left + x, cy = top + y;
        // Besides staying inside the canvas, this skips pixels the rim does not reach.
        if (cover > 0 && cx >= 0 && cy >= 0 && cx < canvas.Width() && cy < canvas.Height())
          canvas.Blend(cx, cy, style.outlineColour, cover);
      }
  }
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const float* p = picture.At(x, y);
      const int cx = left + x, cy = top + y;
      if (p[3] <= 0 || cx < 0 || cy < 0 || cx >= canvas.Width() || cy >= canvas.Height()) continue;
      // Divides out alpha because Blend takes straight colour. The p[3] check above rules out a
      // division by zero.
      TColor c{p[0] / p[3], p[1] / p[3], p[2] / p[3], 1};
      if (style.silhouette) {
        // A flat colour with alpha forced to 1, so only the picture's own alpha shapes it.
        c = style.silhouetteColour;
        c.a = 1;
      } else if (style.light.a > 0) {
        // The light colours the picture and takes some of its brightness, so
        // that things sit in the scene instead of shining out of it.
        const float t = std::clamp(style.light.a, 0.0f, 1.0f);
        // The grey weights are 0.3, 0.59 and 0.11. At full light alpha the colour keeps 65% of its
        // saturation and is multiplied by the light colour. A white pixel under (1, 0.8, 0.6)
        // becomes (1, 0.8, 0.6).
        const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b, keep = 1 - 0.35f * t;
        c.r = (grey + (c.r - grey) * keep) * (1 - t + t * style.light.r);
        c.g = (grey + (c.g - grey) * keep) * (1 - t + t * style.light.g);
        c.b = (grey + (c.b - grey) * keep) * (1 - t + t * style.light.b);
      }
      canvas.Blend(cx, cy, c, std::min(1.0f, p[3]));
    }
  return true;
}

bool DrawEmoji(TCanvas& canvas, int x0, int y0, int w, int h, uint32_t codePoint, const std::string& font,
               const TEmojiStyle& style) {
  TPremul picture;
  // A failed load returns before the canvas is touched.
  if (!LoadBitmap(codePoint, font, picture)) return false;
  return DrawPicture(canvas, x0, y0, w, h, std::move(picture), style);
}

bool DrawPainted(TCanvas& canvas, int x0, int y0, int w, int h, const TCanvas& painted, const TEmojiStyle& style) {
  TPremul picture = Blank(painted.Width(), painted.Height());
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const TColor& c = painted.At(x, y);
      float* p = picture.At(x, y);
      // Premultiplies the canvas's straight colours so they resample the same way as the font's
      // bitmap.
      p[0] = c.r * c.a, p[1] = c.g * c.a, p[2] = c.b * c.a, p[3] = c.a;
    }
  return DrawPicture(canvas, x0, y0, w, h, std::move(picture), style);
}
